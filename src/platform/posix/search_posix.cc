// FindFirstFileA/FindNextFileA over a POSIX folder: the last component of the
// pattern may hold "*" and "?", matched as Windows matches them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/gbk.h"
#include "base/wildcards.h"
#include "platform/posix/posix_internal.h"

namespace platform {
namespace {

using gbk::IsLeadByte;

class PosixSearch : public DirectorySearch {
 public:
  PosixSearch(DIR* directory, wildcards::SearchMask mask)
      : directory_(directory), mask_(std::move(mask)) {}
  ~PosixSearch() override { closedir(directory_); }
  PosixSearch(const PosixSearch&) = delete;
  PosixSearch& operator=(const PosixSearch&) = delete;

  bool Next(FoundEntry* found) override {
    while (const dirent* entry = readdir(directory_)) {
      // A name GBK cannot hold shows with '?' in its place; such a name
      // matches only a wildcard, never a literal character.
      const Text name = Utf8ToGbk(entry->d_name);
      if (!mask_.Matches(name)) continue;
      struct stat info;
      if (fstatat(dirfd(directory_), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      found->name = name;
      found->is_link = S_ISLNK(info.st_mode);
      if (found->is_link) {
        struct stat target;
        const bool resolved = fstatat(dirfd(directory_), entry->d_name, &target, 0) == 0;
        found->is_directory = resolved && S_ISDIR(target.st_mode);
        found->size =
            resolved && S_ISREG(target.st_mode) ? static_cast<std::uint64_t>(target.st_size) : 0;
      } else {
        found->is_directory = S_ISDIR(info.st_mode);
        found->size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
      }
      return true;
    }
    return false;
  }

 private:
  DIR* directory_;
  wildcards::SearchMask mask_;
};

// Index just past the last separator, found in character steps (a trail
// byte 0x5C is no separator); 0 when there is none.
std::size_t MaskStart(const Text& pattern) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (IsLeadByte(pattern[i])) {
      ++i;
    } else if (pattern[i] == '\\' || pattern[i] == '/') {
      start = i + 1;
    }
  }
  // "E:name" names an entry in the drive's root.
  if (start == 0 && pattern.size() >= 2 && pattern[1] == ':' &&
      ((pattern[0] >= 'a' && pattern[0] <= 'z') || (pattern[0] >= 'A' && pattern[0] <= 'Z'))) {
    start = 2;
  }
  return start;
}

bool IsValidMask(const Text& mask) {
  if (mask.empty()) return false;  // a pattern ending in a separator finds nothing
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (IsLeadByte(mask[i])) {
      ++i;
    } else if (static_cast<unsigned char>(mask[i]) < 0x20 ||
               std::strchr("\"<>|:", mask[i]) != nullptr) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<DirectorySearch> FindFirst(const Text& pattern, FoundEntry* first) {
  const std::size_t mask_start = MaskStart(pattern);
  const Text folder = pattern.substr(0, mask_start);
  const Text mask = pattern.substr(mask_start);
  if (!IsValidMask(mask)) return nullptr;
  std::string native_folder = ".";
  if (!folder.empty()) {
    const std::optional<posix::NativeName> name = posix::Resolve(folder);
    if (!name) return nullptr;
    native_folder = name->Full();
  }
  DIR* directory = opendir(native_folder.c_str());
  if (directory == nullptr) return nullptr;
  auto search = std::make_unique<PosixSearch>(directory, wildcards::SearchMask(mask));
  if (!search->Next(first)) return nullptr;
  return search;
}

}  // namespace platform
