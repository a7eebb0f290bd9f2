// File primitives with the results of the Windows calls they stand for.
// Paths are GBK texts; a relative path is taken relative to the current
// directory. Failures show only in the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/text.h"

namespace platform {
class DirectorySearch;
class File;
}  // namespace platform

namespace skinpack {

bool FileExists(const Text& path);
Bytes ReadWholeFile(const Text& path);
bool WriteWholeFile(const Text& path, std::initializer_list<const Bytes*> parts);
bool WriteWholeFile(const Text& path, const Bytes& bytes);
bool CopyFileTo(const Text& source, const Text& target);
bool RenameFile(const Text& old_path, const Text& new_path);
bool DeleteDirectoryTree(const Text& folder);

// An open file search, or none.
struct FindHandle {
  std::unique_ptr<platform::DirectorySearch> search;
  FindHandle();
  ~FindHandle();
  FindHandle(FindHandle&&) noexcept;
  FindHandle& operator=(FindHandle&&) noexcept;
};
Text FindFiles(const Text& pattern, FindHandle& handle);
void CloseFind(FindHandle& handle);

// A file open for reading, or none (0 in the old terms).
struct FileHandle {
  std::unique_ptr<platform::File> file;
  bool at_end = false;           // a zero or Ctrl-Z byte ended the readable text
  std::string buffer;            // bytes read ahead from the file
  std::size_t buffer_start = 0;  // the first of them not yet handed out
  FileHandle();
  ~FileHandle();
  FileHandle(FileHandle&&) noexcept;
  FileHandle& operator=(FileHandle&&) noexcept;
  explicit operator bool() const { return file != nullptr; }
};
FileHandle OpenFile(const Text& path);
Text ReadLine(FileHandle& handle);
bool IsAtEnd(FileHandle& handle);
void CloseFile(FileHandle& handle);
bool WriteIniValue(const Text& path, const Text& section, const Text& key, const Text& value);

std::int32_t UptimeMs();
Text RunDirectory();

}  // namespace skinpack
