/*
 * Converts entry names between libzip's encodings and GBK texts, and turns libzip, errno and
 * platform failures into Cause values for reports. EntryNameAsGbk compares libzip's raw and strict
 * readings of a name to tell a UTF-8 name from stored GBK bytes, and NameForStoring goes the other
 * way. CauseOf checks libzip's own code first and falls back to the system error it carries.
 * LastFailureErrno turns the platform's last failure back into an errno for libzip. OpenForReading
 * checks that the file is there before zip_open, so a missing archive is reported as not found.
 */
#include "archiver/library/zip_names.h"

#include <errno.h>

#include <string_view>

#include "archiver/library/gbk_path.h"
#include "platform/platform.h"

namespace archiver {

// An empty result stands for a name libzip cannot give. ASCII names are returned untouched, since
// they read the same in GBK and UTF-8.
std::string EntryNameAsGbk(zip_t* archive, zip_uint64_t index) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (raw == nullptr) return {};
  const std::string_view raw_name(raw);
  if (IsAscii(raw_name)) return std::string(raw_name);
  // Asked for strict encoding, libzip hands back the stored bytes only for
  // names it knows to be UTF-8, and converts every other name from CP437.
  const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
  // Equal raw and strict names mean libzip took the name as UTF-8, so it is converted. Otherwise
  // the raw bytes are kept as GBK rather than libzip's CP437 reading.
  if (strict != nullptr && raw_name == strict) return platform::Utf8ToGbk(std::string(raw_name));
  return std::string(raw_name);
}

StoredName NameForStoring(const std::string& gbk_name) {
  if (IsAscii(gbk_name)) return {gbk_name, ZIP_FL_ENC_GUESS};
  return {platform::GbkToUtf8(gbk_name), ZIP_FL_ENC_UTF_8};
}

namespace {

// Several errno values fold into one Cause. Anything unmatched goes to the Windows-error check
// below: for example, 10032 gives 32, a sharing violation, and so kInUse.
Cause CauseOfErrno(int system) {
  switch (system) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Cause::kDiskFull;
    case EACCES:
    case EPERM:
      return Cause::kAccessDenied;
    case EROFS:
      return Cause::kReadOnly;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return Cause::kInUse;
    case ENOENT:
      return Cause::kNotFound;
    case ENOMEM:
      return Cause::kOutOfMemory;
    default:
      break;
  }
  // libzip's Windows file source passes on the Windows errors it has no errno
  // for as 10000 + the error: sharing and lock violations, a full disk.
  constexpr int kWindowsErrorBase = 10000;
  switch (system - kWindowsErrorBase) {
    case 32:  // ERROR_SHARING_VIOLATION
    case 33:  // ERROR_LOCK_VIOLATION
      return Cause::kInUse;
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
      return Cause::kDiskFull;
    default:
      return Cause::kOther;
  }
}

}  // namespace

// All format errors count as kDamaged. Codes not listed here still get a cause when libzip's error
// type says it carries an errno.
Cause CauseOf(const zip_error_t* error) {
  switch (error->zip_err) {
    case ZIP_ER_CANCELLED:
      return Cause::kInterrupted;
    case ZIP_ER_MEMORY:
      return Cause::kOutOfMemory;
    case ZIP_ER_NOENT:
      return Cause::kNotFound;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPRESSED_DATA:
      return Cause::kDamaged;
    case ZIP_ER_RDONLY:
      return Cause::kReadOnly;
    default:
      break;
  }
  if (zip_error_system_type(error) == ZIP_ET_SYS) return CauseOfErrno(error->sys_err);
  return Cause::kOther;
}

Cause ArchiveCause(zip_t* archive) { return CauseOf(zip_get_error(archive)); }

Cause LastFailureCause() {
  switch (platform::LastFailure()) {
    case platform::Failure::kNotFound:
      return Cause::kNotFound;
    case platform::Failure::kInUse:
      return Cause::kInUse;
    case platform::Failure::kAccessDenied:
      return Cause::kAccessDenied;
    case platform::Failure::kReadOnly:
      return Cause::kReadOnly;
    case platform::Failure::kDiskFull:
      return Cause::kDiskFull;
    case platform::Failure::kNone:
    case platform::Failure::kOther:
      break;
  }
  return Cause::kOther;
}

// The inverse of the errno mapping: every cause without an errno of its own, kOther included,
// becomes EIO.
int LastFailureErrno() {
  switch (LastFailureCause()) {
    case Cause::kNotFound:
      return ENOENT;
    case Cause::kInUse:
      return EBUSY;
    case Cause::kAccessDenied:
      return EACCES;
    case Cause::kReadOnly:
      return EROFS;
    case Cause::kDiskFull:
      return ENOSPC;
    default:
      return EIO;
  }
}

// The error is finalized here, so the caller must not use it afterwards.
void ReportZipError(Report& report, const std::string& what, zip_error_t* error) {
  report.Error(CauseOf(error), what + " (" + zip_error_strerror(error) + ")");
  zip_error_fini(error);
}

std::string ArchiveError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

bool ArchiveIsThere(const std::string& path, Report& report) {
  // A link to an archive is read through; one that leads nowhere, or to a
  // folder, is no archive.
  platform::FileStamp stamp;
  if (platform::StampOf(path, &stamp)) return true;
  report.Error(Cause::kNotFound, "Cannot find the archive: " + path);
  return false;
}

// Null when opening fails, with the failure already reported. open_error is wrapped in a
// zip_error_t, so its message and cause come out as for any other libzip error.
ZipArchive OpenForReading(const std::string& path, Report& report) {
  if (!ArchiveIsThere(path, report)) return nullptr;
  int open_error = 0;
  ZipArchive archive(zip_open(platform::NativePath(path).c_str(), ZIP_RDONLY, &open_error));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    ReportZipError(report, "Cannot open the file as a zip archive: " + path, &error);
  }
  return archive;
}

}  // namespace archiver
