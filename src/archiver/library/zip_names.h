// Entry names between libzip and our GBK texts, and what every command needs
// of libzip besides: dropping an archive, opening one, its errors.
#pragma once

#include <zip.h>

#include <memory>
#include <string>

#include "archiver/archiver_api.h"
#include "archiver/library/report.h"

namespace archiver {

// The name of an entry as a GBK text. Names flagged UTF-8 (or carrying an
// Info-ZIP Unicode path field) are converted; all others are taken as GBK
// bytes, which is how Chinese Windows tools write them.
std::string EntryNameAsGbk(zip_t* archive, zip_uint64_t index);

struct StoredName {
  std::string bytes;
  zip_flags_t flags;
};

// The bytes and libzip flags under which a GBK name is written. ASCII names
// go as they are. Any other name goes as UTF-8 with the UTF-8 flag: 7-Zip,
// Info-ZIP unzip, Windows and this library all read that back right on every
// system, while raw GBK bytes would be read as CP437 (or the local code page)
// by everything but a Chinese Windows.
StoredName NameForStoring(const std::string& gbk_name);

// Drops an archive without writing anything.
struct ZipDiscarder {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscarder>;

// libzip's reason for the archive's last failure.
std::string ArchiveError(zip_t* archive);

// Whether an archive a command reads or updates is there as a file; reports
// it when it is not.
bool ArchiveIsThere(const std::string& path, Report& report);

// Opens an existing archive for reading; null, with the reason reported, when
// the file is missing or is no zip archive.
ZipArchive OpenForReading(const std::string& path, Report& report);

// Reports `what` failed with libzip's reason in brackets, and releases the
// error. `damaged` is the cause of a format error, as the command sees it.
void ReportZipError(Report& report, const std::string& what, zip_error_t* error);

// The cause of a libzip error: its own code, or the system error it carries.
Cause CauseOf(const zip_error_t* error);
Cause ArchiveCause(zip_t* archive);
// The cause of the seam's last failure (platform::LastFailure), and the errno
// value that stands for it in a libzip error.
Cause LastFailureCause();
int LastFailureErrno();

}  // namespace archiver
