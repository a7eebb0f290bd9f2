// Files and folders on POSIX with the results of the Windows calls they stand
// for. Links are never followed where a write or a removal could escape the
// folder it was meant for.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "platform/posix/posix_internal.h"

namespace platform {
namespace {

using posix::NativeName;
using posix::Resolve;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}

  std::int64_t Read(void* buffer, std::size_t size) override {
    while (true) {
      const ssize_t got = read(fd_.get(), buffer, size);
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

  bool Write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t written = write(fd_.get(), bytes, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  bool Seek(std::int64_t offset) override {
    return lseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET) >= 0;
  }

  std::int64_t Size() override {
    struct stat info;
    return fstat(fd_.get(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
  }

  bool Stamp(FileStamp* stamp) override {
    struct stat info;
    if (fstat(fd_.get(), &info) != 0) return false;
    constexpr std::int64_t kNano = 1'000'000'000;
    stamp->size = static_cast<std::uint64_t>(info.st_size);
    stamp->modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNano + info.st_mtim.tv_nsec;
    stamp->volume = static_cast<std::uint64_t>(info.st_dev);
    stamp->identity = static_cast<std::uint64_t>(info.st_ino);
    stamp->changed =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * kNano + info.st_ctim.tv_nsec;
    return true;
  }

 private:
  FileDescriptor fd_;
};

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO at the path from
// blocking the open; anything but a regular file is refused, as Windows
// refuses to open a folder as a file. The flag may stay: reads and writes of
// a regular file never block on it, and two calls less count when thousands
// of small files are read.
int OpenRegularForReading(const std::string& native) {
  FileDescriptor fd(open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return -1;
  struct stat info;
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return fd.Release();
}

// The path a file operation uses: a trailing separator stays, so that the
// system refuses "file\" as Windows does.
std::string FilePath(const NativeName& name) {
  std::string native = name.Full();
  if (name.trailing_separator && native.back() != '/') native += '/';
  return native;
}

bool CopyContents(int from, int to) {
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    std::size_t left = static_cast<std::size_t>(got);
    const char* next = buffer;
    while (left > 0) {
      const ssize_t written = write(to, next, left);
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      next += written;
      left -= static_cast<std::size_t>(written);
    }
  }
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the target of a copy for writing without following a link at it: a
// link there is replaced by the new file. `exclusive` refuses an existing
// target. Refuses anything but a regular file, and the source itself.
int OpenCopyTarget(const std::string& native, mode_t mode, const struct stat& source,
                   bool exclusive, bool* created) {
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  FileDescriptor fd(open(native.c_str(), flags | (exclusive ? O_EXCL : 0), mode));
  if (!fd.valid() && errno == ELOOP && !exclusive) {
    if (unlink(native.c_str()) != 0) return -1;
    fd.Reset(open(native.c_str(), flags | O_EXCL, mode));
  }
  if (!fd.valid()) return -1;
  *created = exclusive;
  struct stat info;
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || SameEntry(info, source)) return -1;
  if (ftruncate(fd.get(), 0) != 0) return -1;
  const int status = fcntl(fd.get(), F_GETFL);
  if (status < 0 || fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return -1;
  return fd.Release();
}

// Copies a regular file; the target gets the source's permission bits when
// it is created and the source's modification time, as CopyFileA keeps it.
// With `exclusive` an existing target is refused, and a target the copy
// created is removed again when the copy fails.
bool CopyRegularFile(const std::string& from, const std::string& to, bool exclusive) {
  FileDescriptor source(OpenRegularForReading(from));
  if (!source.valid()) return false;
  struct stat source_info;
  if (fstat(source.get(), &source_info) != 0) return false;
  bool created = false;
  FileDescriptor target(
      OpenCopyTarget(to, source_info.st_mode & 07777, source_info, exclusive, &created));
  bool copied = target.valid() && CopyContents(source.get(), target.get());
  if (copied) {
    const timespec times[2] = {source_info.st_atim, source_info.st_mtim};
    futimens(target.get(), times);
    copied = close(target.Release()) == 0;
  }
  if (!copied && created) unlink(to.c_str());
  return copied;
}

// Tells the thread's folder listings about a rename; a folder that moves
// takes the listings below it along, so they are all forgotten.
void NoteMoved(const std::string& from, const std::string& to, bool folder) {
  if (folder) {
    posix::NoteTreeChanged();
    return;
  }
  posix::NoteRemoved(from);
  posix::NoteCreated(to);
}

bool IsDirectory(const std::string& native) {
  struct stat info;
  return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Renames without replacing. renameat2(RENAME_NOREPLACE) checks and renames
// in one step; where the file system lacks it, a hard link does the same for
// files, and folders fall back to a check just before the rename.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    if (errno != EXDEV) return false;
    // Another file system: a file is copied and the source removed; a folder
    // may move only within its drive.
    struct stat info;
    if (lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return CopyRegularFile(from, to, true) && unlink(from.c_str()) == 0;
  }
  struct stat info;
  if (lstat(from.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    if (link(from.c_str(), to.c_str()) != 0) return false;
    return unlink(from.c_str()) == 0;
  }
  if (lstat(to.c_str(), &info) == 0 || errno != ENOENT) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

// The line as compared: without its line end, without blanks and tabs around.
std::string TrimLine(const std::string& line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (end > begin && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return line.substr(begin, end - begin);
}

// Case-insensitive for ASCII letters, in GBK character steps.
bool SameIniName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    char x = a[k];
    char y = b[k];
    if (gbk::IsLeadByte(x)) {
      if (x != y || k + 1 >= a.size() || a[k + 1] != b[k + 1]) return false;
      ++k;
      continue;
    }
    x = gbk::FoldAscii(x);
    y = gbk::FoldAscii(y);
    if (x != y) return false;
  }
  return true;
}

// The section a header line names, or nullopt for a line that is no header.
std::optional<std::string> SectionOf(const std::string& line) {
  const std::string trimmed = TrimLine(line);
  if (trimmed.empty() || trimmed[0] != '[') return std::nullopt;
  const std::size_t close = trimmed.find(']');
  return TrimLine(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key of a "key=value" line, or nullopt.
std::optional<std::string> KeyOf(const std::string& line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return TrimLine(line.substr(0, equals));
}

std::string LineEnd(const std::string& line) {
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return "\r\n";
  if (!line.empty() && line.back() == '\n') return "\n";
  return "";
}

std::optional<std::string> ReadAll(const std::string& native) {
  FileDescriptor fd(OpenRegularForReading(native));
  if (!fd.valid()) return std::nullopt;
  std::string content;
  char buffer[1 << 14];
  while (true) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return content;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::unique_ptr<File> OpenForReading(const Text& path, ReadSharing /*sharing*/) {
  // POSIX has no mandatory share modes; other processes may always read.
  const std::optional<NativeName> name = Resolve(path);
  if (!name || name->trailing_separator) return nullptr;
  const int fd = OpenRegularForReading(name->Full());
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<File> CreateForWriting(const Text& path) {
  const std::optional<NativeName> name = Resolve(path);
  if (!name || name->trailing_separator || name->leaf.empty()) return nullptr;
  // O_NOFOLLOW: a link at the path is refused, so no write lands outside the
  // folder the path names.
  FileDescriptor fd(open(name->Full().c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.valid()) return nullptr;
  struct stat info;
  posix::NoteCreated(name->Full());
  // O_NONBLOCK stays, as for reading: a regular file ignores it.
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return std::make_unique<PosixFile>(fd.Release());
}

bool CopyFileReplacing(const Text& from, const Text& to) {
  const std::optional<NativeName> source = Resolve(from);
  const std::optional<NativeName> target = Resolve(to);
  if (!source || !target || source->trailing_separator || target->trailing_separator ||
      target->leaf.empty()) {
    return false;
  }
  if (!CopyRegularFile(source->Full(), target->Full(), false)) return false;
  posix::NoteCreated(target->Full());
  return true;
}

bool MoveWithoutReplacing(const Text& from, const Text& to) {
  const std::optional<NativeName> source = Resolve(from);
  const std::optional<NativeName> target = Resolve(to);
  if (!source || !target || source->leaf.empty() || target->leaf.empty()) return false;
  struct stat info;
  if (lstat(source->Full().c_str(), &info) != 0) return false;
  if ((source->trailing_separator || target->trailing_separator) && !S_ISDIR(info.st_mode)) {
    return false;
  }
  const bool folder = S_ISDIR(info.st_mode);
  if (target->Full() == source->Full()) {
    // The same entry: only its letter case may change, as on Windows.
    if (target->given == source->leaf) return true;
    if (rename(source->Full().c_str(), target->FullAsGiven().c_str()) != 0) return false;
    NoteMoved(source->Full(), target->FullAsGiven(), folder);
    return true;
  }
  // The target resolves case-insensitively: an entry that differs from the
  // new name only in letter case already counts as existing.
  if (lstat(target->Full().c_str(), &info) == 0 || errno != ENOENT) return false;
  if (!RenameNoReplace(source->Full(), target->FullAsGiven())) return false;
  NoteMoved(source->Full(), target->FullAsGiven(), folder);
  return true;
}

bool MoveReplacing(const Text& from, const Text& to) {
  const std::optional<NativeName> source = Resolve(from);
  const std::optional<NativeName> target = Resolve(to);
  if (!source || !target || source->leaf.empty() || target->leaf.empty()) return false;
  struct stat info;
  const bool folder = lstat(source->Full().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  // The new file keeps the old one's permission bits: a pack the user made
  // read-only stays so after an update.
  struct stat replaced;
  if (!folder && stat(target->Full().c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    chmod(source->Full().c_str(), replaced.st_mode & 07777);
  }
  if (rename(source->Full().c_str(), target->Full().c_str()) != 0) return false;
  NoteMoved(source->Full(), target->Full(), folder);
  return true;
}

bool DeleteFile(const Text& path) {
  const std::optional<NativeName> name = Resolve(path);
  if (!name || name->leaf.empty()) return false;
  // unlink removes a link itself and refuses a folder.
  if (unlink(FilePath(*name).c_str()) != 0) return false;
  posix::NoteRemoved(name->Full());
  return true;
}

bool RemoveDirectory(const Text& path) {
  const std::optional<NativeName> name = Resolve(path);
  if (!name || name->leaf.empty()) return false;
  const std::string native = name->Full();
  struct stat info;
  if (lstat(native.c_str(), &info) != 0) return false;
  if (S_ISLNK(info.st_mode)) {
    // A link to a folder goes as a link; its target is not touched.
    if (!IsDirectory(native) || unlink(native.c_str()) != 0) return false;
  } else if (rmdir(native.c_str()) != 0) {
    return false;
  }
  posix::NoteTreeChanged();
  return true;
}

bool CreateDirectory(const Text& path) {
  const std::optional<NativeName> name = Resolve(path);
  if (!name || name->leaf.empty()) return false;
  struct stat info;
  // An entry that differs only in letter case counts as existing.
  if (lstat(name->Full().c_str(), &info) == 0) return false;
  if (mkdir(name->FullAsGiven().c_str(), 0777) != 0) return false;
  posix::NoteFolderCreated(name->FullAsGiven());
  return true;
}

bool CreateDirectoryPath(const Text& path) {
  // Every level up to the last separator; what follows it is a file name.
  std::size_t end = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (gbk::IsLeadByte(path[i])) {
      ++i;
    } else if (path[i] == '\\' || path[i] == '/') {
      end = i + 1;
    }
  }
  if (end == 0) return true;
  // Create level by level, each resolved against what exists by then.
  for (std::size_t i = 0; i < end; ++i) {
    if (gbk::IsLeadByte(path[i])) {
      ++i;
      continue;
    }
    if (path[i] != '\\' && path[i] != '/') continue;
    const Text level = path.substr(0, i + 1);
    const std::optional<NativeName> name = Resolve(level);
    if (!name) return false;
    if (name->leaf.empty()) continue;  // a root, or "." and ".."
    if (IsDirectory(name->Full())) continue;
    if (mkdir(name->FullAsGiven().c_str(), 0777) == 0) {
      posix::NoteFolderCreated(name->FullAsGiven());
    } else if (!(errno == EEXIST && IsDirectory(name->Full()))) {
      return false;
    }
  }
  return true;
}

bool WriteIniValue(const Text& path, const Text& section, const Text& key, const Text& value) {
  if (section.empty() || key.empty()) return false;
  const std::optional<NativeName> name = Resolve(path);
  if (!name || name->trailing_separator || name->leaf.empty()) return false;
  std::string content;
  struct stat info;
  if (lstat(name->Full().c_str(), &info) == 0) {
    std::optional<std::string> existing = ReadAll(name->Full());
    if (!existing) return false;
    content = std::move(*existing);
  }

  std::vector<std::string> lines;  // each with its own line end
  for (std::size_t start = 0; start < content.size();) {
    const std::size_t newline = content.find('\n', start);
    const std::size_t end = newline == std::string::npos ? content.size() : newline + 1;
    lines.push_back(content.substr(start, end - start));
    start = end;
  }

  const std::string new_line = key + "=" + value;
  std::optional<std::size_t> section_line;
  std::optional<std::size_t> insert_after;  // last line of the section that is not blank
  bool replaced = false;
  for (std::size_t k = 0; k < lines.size() && !replaced; ++k) {
    if (const std::optional<std::string> header = SectionOf(lines[k])) {
      if (section_line) break;  // the next section begins
      if (SameIniName(*header, section)) {
        section_line = k;
        insert_after = k;
      }
      continue;
    }
    if (!section_line) continue;
    if (!TrimLine(lines[k]).empty()) insert_after = k;
    if (const std::optional<std::string> line_key = KeyOf(lines[k]);
        line_key && SameIniName(*line_key, key)) {
      lines[k] = new_line + LineEnd(lines[k]);
      replaced = true;
    }
  }
  if (!replaced) {
    std::vector<std::string> added;
    if (!section_line) added.push_back("[" + section + "]\r\n");
    added.push_back(new_line + "\r\n");
    const std::size_t at = section_line ? *insert_after + 1 : lines.size();
    if (at > 0 && LineEnd(lines[at - 1]).empty()) lines[at - 1] += "\r\n";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  }

  std::string updated;
  for (const std::string& line : lines) updated += line;
  std::unique_ptr<File> file = CreateForWriting(path);
  return file && file->Write(updated.data(), updated.size());
}

Failure LastFailure() {
  switch (errno) {
    case 0:
      return Failure::kNone;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return Failure::kNotFound;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return Failure::kInUse;
    case EACCES:
    case EPERM:
      return Failure::kAccessDenied;
    case EROFS:
      return Failure::kReadOnly;
    case ENOSPC:
    case EDQUOT:
      return Failure::kDiskFull;
    default:
      return Failure::kOther;
  }
}

}  // namespace platform
