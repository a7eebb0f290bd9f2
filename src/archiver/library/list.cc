// l: names the entries the wildcards select (every entry without one), one
// per line as stored, GBK; folders end with their separator.
#include <zip.h>

#include <memory>
#include <string>
#include <string_view>

#include "archiver/library/commands.h"
#include "archiver/library/entry_selection.h"
#include "archiver/library/gbk_path.h"
#include "archiver/library/kept_archive.h"
#include "archiver/library/zip_names.h"
#include "platform/platform.h"

namespace archiver {

int RunList(const CommandLine& line, Progress& progress, Report& report) {
  report.Heading("Listing archive: " + line.archive);
  if (!ArchiveIsThere(line.archive, report)) return kFatalError;
  // Read as an extraction reads it: libzip sees only the records the
  // wildcards may select, and the directory stays for the next call.
  const EntryWildcards wildcards(line.names);
  int open_error = 0;
  zip_t* const archive = OpenKeptArchive(line.archive, wildcards, &open_error);
  struct FileCloser {
    ~FileCloser() { CloseKeptArchiveFile(); }
  } closer;
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    ReportZipError(report, "Cannot open the file as a zip archive: " + line.archive, &error);
    return kFatalError;
  }
  if (!progress.Start(0)) {
    report.Error(Cause::kInterrupted, "Operation cancelled");
    return kCancelled;
  }
  std::size_t files = 0;
  std::size_t folders = 0;
  std::uint64_t size = 0;
  VisitSelectedEntries(archive, wildcards, line.recursive,
                       [&](zip_uint64_t index, std::string_view name) {
                         report.Item(std::string(name));
                         if (EndsWithSeparator(name)) {
                           ++folders;
                           return;
                         }
                         ++files;
                         zip_stat_t stat;
                         if (zip_stat_index(archive, index, 0, &stat) == 0 &&
                             (stat.valid & ZIP_STAT_SIZE)) {
                           size += stat.size;
                         }
                       });
  report.Count("Folders: " + std::to_string(folders));
  report.Count("Files: " + std::to_string(files));
  report.Count("Size: " + std::to_string(size));
  return kOk;
}

}  // namespace archiver
