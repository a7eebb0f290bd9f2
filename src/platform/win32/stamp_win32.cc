// File stamps on Windows: size, last-write and creation times.
#include "platform/platform.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_text.h"

namespace platform {

bool StampOf(const Text& path, FileStamp* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() ||
      !GetFileAttributesExW(win32::WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  auto join = [](DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | static_cast<std::uint64_t>(low);
  };
  stamp->size = join(data.nFileSizeHigh, data.nFileSizeLow);
  stamp->modified = static_cast<std::int64_t>(
      join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime));
  stamp->identity = 0;
  stamp->changed = static_cast<std::int64_t>(
      join(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime));
  return true;
}

std::int64_t ModifiedSeconds(const FileStamp& stamp) {
  // FILETIME: 100-ns steps since 1601-01-01 UTC.
  constexpr std::int64_t kStepsPerSecond = 10'000'000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  return stamp.modified / kStepsPerSecond - kSecondsFrom1601To1970;
}

}  // namespace platform
