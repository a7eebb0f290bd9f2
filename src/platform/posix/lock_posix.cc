// Lock files with flock: the lock belongs to the open file description, so
// two opens exclude each other even within one process, and the kernel drops
// it when the process ends in any way.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "platform/posix/posix_internal.h"

namespace platform {
namespace {

class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { close(fd_); }
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileLock> TryLockFile(const Text& path, bool* held_elsewhere) {
  *held_elsewhere = false;
  const std::optional<posix::NativeName> name = posix::Resolve(path);
  if (!name || name->trailing_separator || name->leaf.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // A link at the path is refused: the lock file is ours, never a user's file.
  int fd =
      open(name->Full().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  // A lock file another user made may be ours to read only; flock locks
  // through such a handle all the same.
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int refused = errno;
    fd = open(name->Full().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) errno = errno == ENOENT ? refused : errno;
  }
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    *held_elsewhere = error == EWOULDBLOCK;
    close(fd);
    errno = error;
    return nullptr;
  }
  return std::make_unique<PosixFileLock>(fd);
}

}  // namespace platform
