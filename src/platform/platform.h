// The operating-system seam. Everything the program needs from the OS goes
// through these calls; src/platform/posix/ and src/platform/win32/ each hold
// one implementation, and no other code includes an OS header.
//
// Every path is a GBK text in Windows form: "\" and "/" both separate
// components, a run of separators counts as one, and a path may start with a
// drive letter ("E:\Program Files\..."). A relative path is taken relative to
// the current directory. The POSIX side maps such paths onto the native file
// system (Wine drive mapping, case-insensitive lookup, UTF-8 names) so that
// both sides behave like the Windows calls they stand for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using Text = std::string;  // GBK bytes

// ---- Why a call failed ----------------------------------------------------

// The cause of a failed file call, as the system gave it (errno on POSIX,
// GetLastError on Windows).
enum class Failure {
  kNone,
  kNotFound,      // no such file or folder, or a link that leads nowhere
  kInUse,         // another program holds the file (sharing or lock violation)
  kAccessDenied,  // no permission
  kReadOnly,      // the file, or the file system, is read-only
  kDiskFull,      // no space left (ENOSPC, EDQUOT; ERROR_DISK_FULL)
  kOther,
};
// The cause of the last failed call of this seam on this thread; ask right
// after the call, before any other.
Failure LastFailure();

// ---- Text encoding -------------------------------------------------------

// GBK <-> UTF-8. Characters the target cannot hold become '?', so a converted
// name never matches a different file by accident.
std::string GbkToUtf8(const Text& gbk);
Text Utf8ToGbk(const std::string& utf8);

// ---- Paths and the current directory -----------------------------------

// The path as the C libraries of this OS open it (libzip): UTF-8 on both
// sides, resolved to an existing entry where one matches case-insensitively.
std::string NativePath(const Text& path);

// Folder of the running executable, without a final separator.
Text ProgramDirectory();
Text CurrentDirectory();
bool SetCurrentDirectory(const Text& path);
// The system temp folder (GetTempPathA; $TMPDIR, else /tmp/ on POSIX), ending
// with a backslash; empty when the system call fails.
Text TempDirectory();

// The user's own folder for a program's local files: %LOCALAPPDATA% on
// Windows; $XDG_DATA_HOME, else ~/.local/share, on POSIX. Without a final
// separator; empty when there is none.
Text LocalAppDataDirectory();

// The user's own folder for a program's settings: %APPDATA% on Windows;
// $XDG_CONFIG_HOME, else ~/.config, on POSIX. Without a final separator;
// empty when there is none.
Text SettingsDirectory();

// The roots of the fixed (local hard) drives, "C:\\" and so on, in drive
// order; none on POSIX, where games stand wherever the user put them.
std::vector<Text> FixedDriveRoots();

// ---- Directory entries -----------------------------------------------------

enum class EntryKind { kMissing, kFile, kDirectory, kLink };

// What is at the path, without following a final symbolic link (or junction).
EntryKind Inspect(const Text& path);

struct FoundEntry {
  Text name;  // bare name, GBK
  bool is_directory = false;
  bool is_link = false;  // a symbolic link or junction, never followed
  // Bytes of a file, as the search reports it (FindFirstFileA's size; on
  // POSIX a link's target's), so a listing needs no open per file.
  std::uint64_t size = 0;
};

// An open search over one folder, as FindFirstFileA/FindNextFileA.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;
  // The next matching entry; false when there is none left.
  virtual bool Next(FoundEntry* entry) = 0;
};

// Starts a search: the pattern is a folder and a last component that may hold
// "*" and "?" (Windows matching: case-insensitive, "*.*" matches every name).
// Returns null when nothing matches; otherwise the first match is in *first.
// "." and ".." are yielded as FindFirstFileA yields them, flagged as folders.
std::unique_ptr<DirectorySearch> FindFirst(const Text& pattern, FoundEntry* first);

// ---- Name lookups ------------------------------------------------------------

// While a LookupScope lives, the calls this thread makes remember the listing
// of each folder in which a name had to be looked up in another letter case,
// and keep it up to date with what they create, move and delete, so that
// filling a folder with many files reads it once instead of once per file.
// Entries that other processes add to such a folder meanwhile may go unseen
// by a lookup in another letter case. Scopes nest; the outermost one counts,
// and one thread at a time has one (a scope opened on another thread
// meanwhile remembers nothing).
// Nothing to remember on Windows, whose file system ignores case itself.
class LookupScope {
 public:
  LookupScope();
  ~LookupScope();
  LookupScope(const LookupScope&) = delete;
  LookupScope& operator=(const LookupScope&) = delete;

 private:
  bool outermost_;
};

// ---- Files -----------------------------------------------------------------

struct FileStamp;

class File {
 public:
  virtual ~File() = default;
  // Bytes read into buffer, 0 at the end, -1 on an error.
  virtual std::int64_t Read(void* buffer, std::size_t size) = 0;
  virtual bool Write(const void* data, std::size_t size) = 0;
  virtual bool Seek(std::int64_t offset) = 0;
  virtual std::int64_t Size() = 0;
  // The stamp of the open file itself (struct FileStamp below, with its
  // identity: device and inode on POSIX, volume serial number and file index
  // on Windows); false when the system cannot tell.
  virtual bool Stamp(FileStamp* stamp) = 0;
};

enum class ReadSharing {
  kDenyWriters,  // other processes may read, not write (ReadWholeFile)
  kDenyNothing,  // other processes may do anything (OpenFile)
};

std::unique_ptr<File> OpenForReading(const Text& path, ReadSharing sharing);
// Creates the file or empties an existing one, opened without sharing.
// Folders are never created; a link at the path is not followed.
std::unique_ptr<File> CreateForWriting(const Text& path);

// What tells one state of a file from another without reading it: its size,
// its modification time and, where the system has them, its identity (volume
// and file index) and the time of its last change of any kind (POSIX: inode
// and ctime, which a rename over it or a write that restores the old time
// still changes; Windows: the creation time). Paths' and open files' stamps
// carry the same identity on both systems.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units
  std::uint64_t volume = 0;
  std::uint64_t identity = 0;
  std::int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file (a link's target's); false when there is none.
bool StampOf(const Text& path, FileStamp* stamp);
// A stamp's modification time in whole seconds since 1970-01-01 UTC, the same
// on every system, to be kept in a file and compared later.
std::int64_t ModifiedSeconds(const FileStamp& stamp);

// CopyFileA(from, to, FALSE): replaces an existing target.
bool CopyFileReplacing(const Text& from, const Text& to);
// MoveFileA: fails and changes nothing when the target exists (files and
// folders alike).
bool MoveWithoutReplacing(const Text& from, const Text& to);
// Replaces the target if it exists (used for atomic updates). A link at the
// target is replaced itself, not the file it leads to. On POSIX the new file
// takes the permission bits of the file it replaces, so a read-only file stays
// read-only; on Windows a read-only target is refused (LastFailure: kReadOnly),
// and one another program holds gives kInUse.
bool MoveReplacing(const Text& from, const Text& to);
// DeleteFileA; on a link it removes the link itself.
bool DeleteFile(const Text& path);
// RemoveDirectoryA: only an empty folder (or a link to a folder, as a link).
bool RemoveDirectory(const Text& path);
// CreateDirectoryA: one level.
bool CreateDirectory(const Text& path);
// MakeSureDirectoryPathExists: every missing level up to the last separator.
bool CreateDirectoryPath(const Text& path);

// An exclusive lock on a lock file, held until the object is destroyed; the
// OS drops it when the process dies, so a crash never leaves it taken.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// Opens (creating if needed) the file at path and takes an exclusive lock
// without waiting. A lock file this user may only read (another user made
// it) is locked through a read-only handle. Null when it cannot:
// *held_elsewhere tells whether another holder has it (else the file could
// not be opened or created, and LastFailure says why). Two locks on one file
// exclude each other within one process as well.
std::unique_ptr<FileLock> TryLockFile(const Text& path, bool* held_elsewhere);

// WritePrivateProfileStringA(section, key, value, path).
bool WriteIniValue(const Text& path, const Text& section, const Text& key, const Text& value);

// ---- System ----------------------------------------------------------------

// GetTickCount: milliseconds of a monotonic clock, wrapping, signed 32-bit.
std::int32_t UptimeMs();
int ProcessorCount();
// Whether the entry at the path (not following a final link) belongs to a
// user other than the one running the program; false when it is missing, and
// always on Windows, whose temp folders are each user's own.
bool BelongsToAnotherUser(const Text& path);
// Names the user running the program, for a file name of this user's own: the
// user id on POSIX, the user name on Windows; empty when there is none.
Text UserTag();
// Makes local-time conversions cheap from now on. glibc re-reads the zone
// file on every mktime() while TZ is unset, and libzip converts the time of
// every entry of an archive it opens; on POSIX this names the zone already in
// use in TZ when TZ is unset. Nothing to do on Windows. It changes the
// environment: programs call it first thing, before any thread exists.
void SettleTimeZone();

// ---- Dynamic libraries -----------------------------------------------------

class DynamicLibrary {
 public:
  virtual ~DynamicLibrary() = default;
  // Address of an exported symbol by its undecorated name; null when missing.
  virtual void* Symbol(const char* name) = 0;
};

// Loads a shared library from a path; null when it cannot be loaded.
std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const Text& path);

}  // namespace platform
