// Files, folders and searches through the wide-character Windows API. Paths
// arrive as GBK texts and are converted with code page 936, so names with
// Chinese characters work whatever the system's ANSI code page is.
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {

using win32::Narrow;
using win32::Widen;
using win32::WidePath;

bool IsSeparator(wchar_t character) { return character == L'\\' || character == L'/'; }

// Symbolic links and junctions are the reparse points that point elsewhere;
// other reparse points (placeholders, deduplicated files) are ordinary entries.
bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

bool IsLink(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(data.dwReserved0);
}

FoundEntry ToFoundEntry(const WIN32_FIND_DATAW& data) {
  FoundEntry entry;
  entry.name = Narrow(data.cFileName);
  entry.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.is_link = IsLink(data);
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

class Win32DirectorySearch final : public DirectorySearch {
 public:
  explicit Win32DirectorySearch(HANDLE handle) : handle_(handle) {}
  ~Win32DirectorySearch() override { FindClose(handle_); }
  Win32DirectorySearch(const Win32DirectorySearch&) = delete;
  Win32DirectorySearch& operator=(const Win32DirectorySearch&) = delete;

  bool Next(FoundEntry* entry) override {
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(handle_, &data)) return false;
    *entry = ToFoundEntry(data);
    return true;
  }

 private:
  HANDLE handle_;
};

class Win32File final : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override { CloseHandle(handle_); }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  std::int64_t Read(void* buffer, std::size_t size) override {
    // ReadFile takes 32-bit counts; larger reads come back short, as reads may.
    const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!ReadFile(handle_, buffer, wanted, &done, nullptr)) return -1;
    return done;
  }

  bool Write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
      DWORD done = 0;
      if (!WriteFile(handle_, bytes, chunk, &done, nullptr) || done == 0) return false;
      bytes += done;
      size -= done;
    }
    return true;
  }

  bool Seek(std::int64_t offset) override {
    LARGE_INTEGER position;
    position.QuadPart = offset;
    return offset >= 0 && SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN);
  }

  std::int64_t Size() override {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
  }

  bool Stamp(FileStamp* stamp) override { return win32::StampOfHandle(handle_, stamp); }

 private:
  HANDLE handle_;
};

// The reparse tag of the entry at a path that has no wildcards.
DWORD ReparseTagOf(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileW(path.c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  FindClose(handle);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? data.dwReserved0 : 0;
}

// Length of the part of a path that is not a folder to create: "C:", "C:\",
// "\\server\share\" or a leading "\".
std::size_t RootLength(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // UNC: skip the server and the share names.
    std::size_t at = 2;
    for (int component = 0; component < 2 && at < path.size(); ++component) {
      while (at < path.size() && !IsSeparator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string NativePath(const Text& path) {
  // libzip's zip_open takes UTF-8 names on Windows and opens them with the
  // wide API; the file system itself matches names case-insensitively.
  return win32::WideToUtf8(Widen(path));
}

EntryKind Inspect(const Text& path) {
  if (path.empty()) return EntryKind::kMissing;
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kMissing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A final separator makes the system look through the link; ask about the
    // link itself.
    std::wstring bare = wide;
    while (bare.size() > RootLength(bare) && IsSeparator(bare.back())) bare.pop_back();
    if (IsLinkTag(ReparseTagOf(bare))) return EntryKind::kLink;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kDirectory : EntryKind::kFile;
}

std::unique_ptr<DirectorySearch> FindFirst(const Text& pattern, FoundEntry* first) {
  if (pattern.empty()) return nullptr;
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileW(WidePath(pattern).c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  *first = ToFoundEntry(data);
  return std::make_unique<Win32DirectorySearch>(handle);
}

std::unique_ptr<File> OpenForReading(const Text& path, ReadSharing sharing) {
  if (path.empty()) return nullptr;
  const DWORD share = sharing == ReadSharing::kDenyWriters
                          ? FILE_SHARE_READ
                          : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32File>(handle);
}

std::unique_ptr<File> CreateForWriting(const Text& path) {
  if (path.empty()) return nullptr;
  // Writing through a link would empty the file it points to, perhaps outside
  // the folder the caller works in.
  if (Inspect(path) == EntryKind::kLink) return nullptr;
  HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32File>(handle);
}

bool CopyFileReplacing(const Text& from, const Text& to) {
  if (from.empty() || to.empty()) return false;
  return CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), FALSE) != 0;
}

bool MoveWithoutReplacing(const Text& from, const Text& to) {
  if (from.empty() || to.empty()) return false;
  return MoveFileW(WidePath(from).c_str(), WidePath(to).c_str()) != 0;
}

bool MoveReplacing(const Text& from, const Text& to) {
  if (from.empty() || to.empty()) return false;
  const std::wstring target = WidePath(to);
  // Windows refuses to replace a read-only file; said before trying, as not
  // every file system the program meets (Wine's) refuses it.
  const DWORD target_attributes = GetFileAttributesW(target.c_str());
  if (target_attributes != INVALID_FILE_ATTRIBUTES &&
      (target_attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
          FILE_ATTRIBUTE_READONLY) {
    SetLastError(ERROR_FILE_READ_ONLY);
    return false;
  }
  if (MoveFileExW(WidePath(from).c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // "Access denied" also stands for a target another program holds open
  // without delete sharing: tell the two apart, as the user's remedy differs.
  const DWORD error = GetLastError();
  if (error != ERROR_ACCESS_DENIED) return false;
  HANDLE probe = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD probe_error = GetLastError();
    SetLastError(probe_error == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION
                                                         : ERROR_ACCESS_DENIED);
    return false;
  }
  CloseHandle(probe);
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

Failure LastFailure() {
  switch (GetLastError()) {
    case ERROR_SUCCESS:
      return Failure::kNone;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_CANT_RESOLVE_FILENAME:
      return Failure::kNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return Failure::kInUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return Failure::kAccessDenied;
    case ERROR_FILE_READ_ONLY:
    case ERROR_WRITE_PROTECT:
      return Failure::kReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Failure::kDiskFull;
    default:
      return Failure::kOther;
  }
}

bool DeleteFile(const Text& path) {
  if (path.empty()) return false;
  const std::wstring wide = WidePath(path);
  if (DeleteFileW(wide.c_str())) return true;
  const DWORD error = GetLastError();
  // A link to a folder is removed as a folder; its target stays untouched.
  if (Inspect(path) == EntryKind::kLink && IsDirectory(wide)) {
    return RemoveDirectoryW(wide.c_str()) != 0;
  }
  // Windows refuses to delete a read-only file as "access denied".
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const bool read_only =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  SetLastError(error == ERROR_ACCESS_DENIED && read_only ? ERROR_FILE_READ_ONLY : error);
  return false;
}

bool RemoveDirectory(const Text& path) {
  if (path.empty()) return false;
  return RemoveDirectoryW(WidePath(path).c_str()) != 0;
}

bool CreateDirectory(const Text& path) {
  if (path.empty()) return false;
  return CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0;
}

bool CreateDirectoryPath(const Text& path) {
  const std::wstring wide = WidePath(path);
  // Only the levels before the last separator are folders to make.
  std::size_t end = wide.size();
  while (end > 0 && !IsSeparator(wide[end - 1])) --end;
  std::size_t at = RootLength(wide);
  if (end <= at) return true;
  bool made_all = true;
  while (at < end) {
    while (at < end && IsSeparator(wide[at])) ++at;
    std::size_t next = at;
    while (next < end && !IsSeparator(wide[next])) ++next;
    if (next == at) break;
    const std::wstring level = wide.substr(0, next);
    if (!IsDirectory(level) && !CreateDirectoryW(level.c_str(), nullptr) && !IsDirectory(level)) {
      made_all = false;
      break;
    }
    at = next;
  }
  return made_all;
}

}  // namespace platform
