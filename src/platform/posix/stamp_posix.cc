// File stamps on POSIX: size, modification time, inode and status-change time.
#include <sys/stat.h>

#include "platform/posix/posix_internal.h"

namespace platform {

// Succeeds only for a regular file at a path without a trailing separator; stat follows symbolic
// links, so a link reports its target. Both times are nanoseconds since 1970.
bool StampOf(const Text& path, FileStamp* stamp) {
  const std::optional<posix::NativeName> name = posix::Resolve(path);
  if (!name || name->trailing_separator) return false;
  struct stat info;
  if (stat(name->Full().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  constexpr std::int64_t kNano = 1'000'000'000;
  stamp->size = static_cast<std::uint64_t>(info.st_size);
  // For example, 5 s and 250 ns gives 5'000'000'250.
  stamp->modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNano + info.st_mtim.tv_nsec;
  // The device number goes into the upper bits and the inode is XORed in below it.
  stamp->identity =
      static_cast<std::uint64_t>(info.st_ino) ^ (static_cast<std::uint64_t>(info.st_dev) << 32);
  stamp->changed = static_cast<std::int64_t>(info.st_ctim.tv_sec) * kNano + info.st_ctim.tv_nsec;
  return true;
}

std::int64_t ModifiedSeconds(const FileStamp& stamp) {
  constexpr std::int64_t kNano = 1'000'000'000;
  // Whole seconds, rounded down also before 1970.
  return stamp.modified / kNano - (stamp.modified % kNano < 0 ? 1 : 0);
}

}  // namespace platform
