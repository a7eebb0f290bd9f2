// File stamps on Windows: size, last-write and creation times, and the file's
// identity (volume serial number and file index), so that a file replaced by
// another of the same size and time is told apart.
#include "platform/platform.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_text.h"

namespace platform {

namespace win32 {

bool StampOfHandle(HANDLE handle, FileStamp* stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  auto join = [](DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | static_cast<std::uint64_t>(low);
  };
  stamp->size = join(info.nFileSizeHigh, info.nFileSizeLow);
  stamp->modified = static_cast<std::int64_t>(
      join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  stamp->volume = info.dwVolumeSerialNumber;
  stamp->identity = join(info.nFileIndexHigh, info.nFileIndexLow);
  stamp->changed = static_cast<std::int64_t>(
      join(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime));
  return true;
}

}  // namespace win32

bool StampOf(const Text& path, FileStamp* stamp) {
  if (path.empty()) return false;
  // No access asked: the stamp disturbs no other program's use of the file.
  HANDLE handle = CreateFileW(win32::WidePath(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = win32::StampOfHandle(handle, stamp);
  CloseHandle(handle);
  return known;
}

std::int64_t ModifiedSeconds(const FileStamp& stamp) {
  // FILETIME: 100-ns steps since 1601-01-01 UTC.
  constexpr std::int64_t kStepsPerSecond = 10'000'000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  return stamp.modified / kStepsPerSecond - kSecondsFrom1601To1970;
}

}  // namespace platform
