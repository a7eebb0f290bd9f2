/*
 * Wraps the platform layer's file calls for the portable code: whole-file reads and writes, copy,
 * rename, and a recursive delete that refuses roots and removes links without following them.
 * FindFiles and CloseFind walk one directory search held in a FindHandle, giving one file name per
 * call. OpenFile, ReadLine, IsAtEnd and CloseFile share a FileHandle's buffer, start offset and
 * end flag, with Fill topping the buffer up. Most entry points refuse an empty path before the
 * platform is called.
 */
#include "app/files.h"

#include "platform/platform.h"

namespace skinpack {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the path names the root of a drive or of the file system (after
// "." and ".." are applied): "E:", "E:\", "\", "/", "/tmp/..". Deleting such
// a tree is always refused.
bool NamesRoot(const Text& path) {
  std::size_t i = 0;
  bool rooted = false;
  // A drive letter and colon count as rooted even without a separator after them, so "E:foo\.."
  // gives depth 1 then 0 and names the root.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    i = 2;
    rooted = true;
  } else if (!path.empty() && IsSeparator(path[0])) {
    rooted = true;
  }
  if (!rooted) return false;
  int depth = 0;
  Text component;
  // ".." climbs one level but never below the root, while "." and the empty components left by
  // doubled separators change nothing; "/a/../.." gives depth 1, 0, 0.
  auto finish = [&depth, &component] {
    if (component == "..") {
      if (depth > 0) --depth;
    } else if (!component.empty() && component != ".") {
      ++depth;
    }
    component.clear();
  };
  for (; i < path.size(); ++i) {
    // A byte of 0x80 or more is taken together with the byte after it, so a second byte equal to
    // '\\' or '/' does not split the component.
    if (static_cast<unsigned char>(path[i]) >= 0x80 && i + 1 < path.size()) {
      component.append(path, i, 2);
      ++i;
    } else if (IsSeparator(path[i])) {
      finish();
    } else {
      component += path[i];
    }
  }
  finish();
  return depth == 0;
}

// Empties a folder depth first, hidden names starting with "." included (a
// file left behind would end up in the next pack). A link is removed as a
// link: the tree it points into is never entered.
void EmptyFolder(const Text& folder) {
  platform::FoundEntry entry;
  std::unique_ptr<platform::DirectorySearch> search = platform::FindFirst(folder + "\\*.*", &entry);
  if (!search) return;
  do {
    // Skipped so that the walk never enters the folder itself again or climbs to its parent.
    if (entry.name == "." || entry.name == "..") continue;
    const Text child = folder + "\\" + entry.name;
    if (entry.is_link) {
      if (entry.is_directory) {
        platform::RemoveDirectory(child);
      } else {
        platform::DeleteFile(child);
      }
    } else if (entry.is_directory) {
      EmptyFolder(child);
      platform::RemoveDirectory(child);
    } else {
      platform::DeleteFile(child);
    }
  } while (search->Next(&entry));
}

}  // namespace

FindHandle::FindHandle() = default;
FindHandle::~FindHandle() = default;
FindHandle::FindHandle(FindHandle&&) noexcept = default;
FindHandle& FindHandle::operator=(FindHandle&&) noexcept = default;

FileHandle::FileHandle() = default;
FileHandle::~FileHandle() = default;
FileHandle::FileHandle(FileHandle&&) noexcept = default;
FileHandle& FileHandle::operator=(FileHandle&&) noexcept = default;

// True when a search for the path finds any entry, so a folder counts as existing too.
bool FileExists(const Text& path) {
  if (path.empty()) return false;
  platform::FoundEntry entry;
  return platform::FindFirst(path, &entry) != nullptr;
}

// An empty result stands for an empty file and for every failure alike (empty path, open refused,
// read error).
Bytes ReadWholeFile(const Text& path) {
  if (path.empty()) return {};
  std::unique_ptr<platform::File> file =
      platform::OpenForReading(path, platform::ReadSharing::kDenyWriters);
  if (!file) return {};
  Bytes content;
  const std::int64_t size = file->Size();
  if (size > 0) content.reserve(static_cast<std::size_t>(size));
  std::uint8_t buffer[1 << 16];
  std::int64_t got;
  while ((got = file->Read(buffer, sizeof buffer)) > 0) {
    content.insert(content.end(), buffer, buffer + got);
  }
  if (got < 0) return {};
  return content;
}

// Parts are written in order, and null or empty parts are skipped. With every part empty the file
// is still created, and the result is true. The first failed write returns false, and the file is
// not removed.
bool WriteWholeFile(const Text& path, std::initializer_list<const Bytes*> parts) {
  if (path.empty()) return false;
  std::unique_ptr<platform::File> file = platform::CreateForWriting(path);
  if (!file) return false;
  for (const Bytes* part : parts) {
    if (part == nullptr || part->empty()) continue;
    if (!file->Write(part->data(), part->size())) return false;
  }
  return true;
}

bool WriteWholeFile(const Text& path, const Bytes& bytes) { return WriteWholeFile(path, {&bytes}); }

bool CopyFileTo(const Text& source, const Text& target) {
  if (source.empty() || target.empty()) return false;
  return platform::CopyFileReplacing(source, target);
}

bool RenameFile(const Text& old_path, const Text& new_path) {
  if (old_path.empty() || new_path.empty()) return false;
  return platform::MoveWithoutReplacing(old_path, new_path);
}

bool DeleteDirectoryTree(const Text& folder) {
  // Leading spaces go before the root check, so " C:\" is refused like "C:\".
  std::size_t first = 0;
  while (first < folder.size() && folder[first] == ' ') ++first;
  Text path = folder.substr(first);
  if (path.empty() || NamesRoot(path)) return false;
  while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  switch (platform::Inspect(path)) {
    case platform::EntryKind::kDirectory:
      EmptyFolder(path);
      return platform::RemoveDirectory(path);
    case platform::EntryKind::kLink:
      // A link in place of the folder goes as a link; what it points to stays.
      return platform::RemoveDirectory(path);
    case platform::EntryKind::kFile:
    case platform::EntryKind::kMissing:
      break;
  }
  return false;
}

// A non-empty pattern starts a new search, which replaces the handle's old one. An empty pattern
// continues the old one. Once nothing is left, the handle is reset, so later empty-pattern calls
// keep returning the empty text.
Text FindFiles(const Text& pattern, FindHandle& handle) {
  platform::FoundEntry entry;
  bool have_entry = false;
  if (!pattern.empty()) {
    handle.search = platform::FindFirst(pattern, &entry);
    have_entry = handle.search != nullptr;
  } else if (handle.search) {
    have_entry = handle.search->Next(&entry);
  }
  // Folders (and links to folders) are passed over.
  while (have_entry && entry.is_directory) have_entry = handle.search->Next(&entry);
  if (!have_entry) {
    handle.search.reset();
    return {};
  }
  return entry.name;
}

void CloseFind(FindHandle& handle) { handle.search.reset(); }

FileHandle OpenFile(const Text& path) {
  FileHandle handle;
  if (!path.empty()) {
    handle.file = platform::OpenForReading(path, platform::ReadSharing::kDenyNothing);
  }
  return handle;
}

namespace {

// Makes at least `wanted` unread bytes available in the handle's buffer when
// the file still holds them; false when fewer are left.
bool Fill(FileHandle& handle, std::size_t wanted) {
  // The buffer is dropped only when it has been fully consumed; otherwise new chunks go after the
  // unread tail, so a line or byte pair can span reads.
  if (handle.buffer_start > 0 && handle.buffer_start == handle.buffer.size()) {
    handle.buffer.clear();
    handle.buffer_start = 0;
  }
  while (handle.buffer.size() - handle.buffer_start < wanted) {
    char chunk[1 << 14];
    const std::int64_t got = handle.file->Read(chunk, sizeof chunk);
    if (got <= 0) return false;
    handle.buffer.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

// Returns the line without its "\n" and one trailing "\r". A 0 or 0x1A byte ends the readable text
// and sets at_end. After the end, calls return the empty text, which looks like a blank line, so
// callers ask IsAtEnd.
Text ReadLine(FileHandle& handle) {
  if (!handle.file || handle.at_end) return {};
  Text line;
  std::size_t i = handle.buffer_start;  // scan position in the buffer
  while (true) {
    if (i >= handle.buffer.size()) {
      // Keep the scanned part as the line; read on.
      line.append(handle.buffer, handle.buffer_start, i - handle.buffer_start);
      handle.buffer_start = i;
      if (!Fill(handle, 1)) break;
      i = handle.buffer_start;
    }
    const auto byte = static_cast<unsigned char>(handle.buffer[i]);
    if (byte == '\n') {
      line.append(handle.buffer, handle.buffer_start, i - handle.buffer_start);
      handle.buffer_start = i + 1;
      break;
    }
    if (byte == 0 || byte == 0x1A) {
      // The end of the file's readable text.
      line.append(handle.buffer, handle.buffer_start, i - handle.buffer_start);
      handle.buffer_start = i;
      handle.at_end = true;
      break;
    }
    if (byte >= 0x80) {
      // A lead byte takes the next byte along, whatever it is.
      if (i + 1 >= handle.buffer.size()) {
        line.append(handle.buffer, handle.buffer_start, i - handle.buffer_start);
        handle.buffer_start = i;
        if (!Fill(handle, 2)) {
          // No second byte exists. With i at the buffer's end, the top of the loop keeps the lone
          // lead byte in the line, and the failed Fill ends it.
          i = handle.buffer.size();
          continue;
        }
        i = handle.buffer_start;
      }
      // Steps over the lead byte and the byte after it, so a second byte equal to '\n' never ends
      // the line.
      i += 2;
      continue;
    }
    ++i;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Looks at the next byte without consuming it, though it may read into the buffer. End of file, a
// read error, or a next byte of 0 or 0x1A all count as the end.
bool IsAtEnd(FileHandle& handle) {
  if (!handle.file || handle.at_end) return true;
  if (!Fill(handle, 1)) return true;
  const auto byte = static_cast<unsigned char>(handle.buffer[handle.buffer_start]);
  return byte == 0 || byte == 0x1A;
}

void CloseFile(FileHandle& handle) {
  handle.file.reset();
  handle.buffer.clear();
  handle.buffer_start = 0;
  handle.at_end = false;
}

bool WriteIniValue(const Text& path, const Text& section, const Text& key, const Text& value) {
  if (path.empty()) return false;
  return platform::WriteIniValue(path, section, key, value);
}

std::int32_t UptimeMs() { return platform::UptimeMs(); }

Text RunDirectory() { return platform::ProgramDirectory(); }

}  // namespace skinpack
