/*
 * Derives the lock-file paths of a pack and of a work folder by appending ".lock", takes those
 * locks without waiting through the platform's TryLockFile, and removes the partial archives left
 * beside a pack. RemoveLeftoverPackFiles splits the pack path at its last separator and searches
 * the folder with a loose wildcard. It then deletes only the names IsPartialOf accepts: the pack's
 * name with letter case aside, the archiver's marker, exactly kPartialDigits lowercase hex digits,
 * and the suffix.
 */
#include "builder/pack_lock.h"

#include "archiver/archiver_api.h"

namespace skinpack {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Where the folder part of a path ends (after its last separator), stepping
// over double-byte characters whole: a GBK trail byte may be a backslash.
std::size_t NameStart(const Text& path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Any byte from 0x80 up is taken as a lead byte and its next byte is skipped. For
    // "C:\Game\skinbase.zip" the result is 8; with no separator it stays 0 and the whole path is
    // the name.
    if (static_cast<unsigned char>(path[i]) >= 0x80) {
      ++i;
    } else if (IsSeparator(path[i])) {
      start = i + 1;
    }
  }
  return start;
}

// Letter case aside, as the file system matches the pack's name.
bool SameAsciiFolded(const Text& a, const Text& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Only ASCII letters fold; every other byte must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsPartialOf(const Text& name, const Text& pack_name) {
  const Text marker = archiver::kPartialMarker;
  const Text suffix = archiver::kPartialSuffix;
  const std::size_t length =
      pack_name.size() + marker.size() + archiver::kPartialDigits + suffix.size();
  // The exact length is checked first, so the substr, compare and indexing below all stay inside
  // the name.
  if (name.size() != length) return false;
  if (!SameAsciiFolded(name.substr(0, pack_name.size()), pack_name)) return false;
  // Unlike the pack's name, the marker and suffix must match in case.
  if (name.compare(pack_name.size(), marker.size(), marker) != 0) return false;
  const std::size_t digits = pack_name.size() + marker.size();
  for (std::size_t i = digits; i < digits + archiver::kPartialDigits; ++i) {
    if (!IsLowerHex(name[i])) return false;
  }
  return name.compare(digits + archiver::kPartialDigits, suffix.size(), suffix) == 0;
}

}  // namespace

Text PackLockPath(const Text& pack_path) { return pack_path + ".lock"; }

Text WorkFolderLockPath(const Text& work_folder) {
  Text folder = work_folder;
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  return folder + ".lock";
}

std::unique_ptr<platform::FileLock> LockPack(const Text& pack_path, bool* held_elsewhere) {
  return platform::TryLockFile(PackLockPath(pack_path), held_elsewhere);
}

std::unique_ptr<platform::FileLock> LockWorkFolder(const Text& work_folder, bool* held_elsewhere) {
  return platform::TryLockFile(WorkFolderLockPath(work_folder), held_elsewhere);
}

void RemoveLeftoverPackFiles(const Text& pack_path) {
  const std::size_t name_start = NameStart(pack_path);
  const Text folder = pack_path.substr(0, name_start);
  const Text pack_name = pack_path.substr(name_start);
  // A path ending in a separator has no name to match, so nothing is removed.
  if (pack_name.empty()) return;
  platform::FoundEntry entry;
  const std::unique_ptr<platform::DirectorySearch> search = platform::FindFirst(
      JoinTexts(folder, pack_name, Text(archiver::kPartialMarker), Text("*")), &entry);
  if (!search) return;
  // Names first, removals after: the search is not disturbed by them.
  TextList leftovers;
  do {
    // Directories and links are skipped even when their names fit.
    if (!entry.is_directory && !entry.is_link && IsPartialOf(entry.name, pack_name)) {
      leftovers.push_back(folder + entry.name);
    }
  } while (search->Next(&entry));
  // The result of each deletion is ignored, so a file that cannot be deleted simply stays.
  for (const Text& leftover : leftovers) platform::DeleteFile(leftover);
}

}  // namespace skinpack
