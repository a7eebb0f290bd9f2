// FindFirstFileA/FindNextFileA over a POSIX folder: the last component of the
// pattern may hold "*" and "?", matched as Windows matches them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "platform/posix/posix_internal.h"

namespace platform {
namespace {

using gbk::FoldAscii;
using gbk::IsLeadByte;

// One character of a GBK text: one byte, or a lead byte and its trail byte.
struct Character {
  char first = 0;
  char second = 0;
  bool wide = false;

  bool Is(char c) const { return !wide && first == c; }
  bool Matches(const Character& other) const {
    if (wide || other.wide)
      return wide == other.wide && first == other.first && second == other.second;
    return FoldAscii(first) == FoldAscii(other.first);  // ASCII letters match either case
  }
};

std::vector<Character> Characters(const Text& text) {
  std::vector<Character> characters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    Character character{text[i], 0, false};
    if (IsLeadByte(text[i]) && i + 1 < text.size()) {
      character.second = text[++i];
      character.wide = true;
    }
    characters.push_back(character);
  }
  return characters;
}

// Whether the rest of the mask from `at` is "." followed only by stars: such a
// rest also matches the end of a name, so "*.*" and "name.*" take names
// without a dot.
bool IsDotStarTail(const std::vector<Character>& mask, std::size_t at) {
  if (at >= mask.size() || !mask[at].Is('.') || at + 1 == mask.size()) return false;
  for (std::size_t k = at + 1; k < mask.size(); ++k) {
    if (!mask[k].Is('*')) return false;
  }
  return true;
}

bool MatchFrom(const std::vector<Character>& mask, std::size_t m,
               const std::vector<Character>& name, std::size_t n) {
  while (m < mask.size()) {
    if (mask[m].Is('*')) {
      while (m < mask.size() && mask[m].Is('*')) ++m;
      if (m == mask.size()) return true;
      for (std::size_t k = n; k <= name.size(); ++k) {
        if (MatchFrom(mask, m, name, k)) return true;
      }
      return false;
    }
    if (n == name.size()) return IsDotStarTail(mask, m);
    if (!mask[m].Is('?') && !mask[m].Matches(name[n])) return false;
    ++m;
    ++n;
  }
  return n == name.size();
}

class PosixSearch : public DirectorySearch {
 public:
  PosixSearch(DIR* directory, std::vector<Character> mask)
      : directory_(directory), mask_(std::move(mask)) {}
  ~PosixSearch() override { closedir(directory_); }
  PosixSearch(const PosixSearch&) = delete;
  PosixSearch& operator=(const PosixSearch&) = delete;

  bool Next(FoundEntry* found) override {
    while (const dirent* entry = readdir(directory_)) {
      // A name GBK cannot hold shows with '?' in its place; such a name
      // matches only a wildcard, never a literal character.
      const Text name = Utf8ToGbk(entry->d_name);
      if (!MatchFrom(mask_, 0, Characters(name), 0)) continue;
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
  std::vector<Character> mask_;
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
  auto search = std::make_unique<PosixSearch>(directory, Characters(mask));
  if (!search->Next(first)) return nullptr;
  return search;
}

}  // namespace platform
