// Lock files with LockFileEx: the system drops the lock when the handle is
// closed or the process ends in any way.
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {

class Win32FileLock final : public FileLock {
 public:
  explicit Win32FileLock(HANDLE handle) : handle_(handle) {}
  ~Win32FileLock() override { CloseHandle(handle_); }
  Win32FileLock(const Win32FileLock&) = delete;
  Win32FileLock& operator=(const Win32FileLock&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<FileLock> TryLockFile(const Text& path, bool* held_elsewhere) {
  *held_elsewhere = false;
  if (path.empty()) return nullptr;
  // Shared for reading and writing: a second build must get as far as the
  // lock to learn that another one holds it.
  const std::wstring wide = win32::WidePath(path);
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A lock file another user made (or a read-only one) may be ours to read
  // only; LockFileEx locks through a read handle all the same.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) SetLastError(ERROR_ACCESS_DENIED);
  }
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    const DWORD error = GetLastError();
    *held_elsewhere = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
    CloseHandle(handle);
    SetLastError(error);
    return nullptr;
  }
  return std::make_unique<Win32FileLock>(handle);
}

}  // namespace platform
