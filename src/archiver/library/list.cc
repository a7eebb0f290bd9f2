// l: names the entries the wildcards select (every entry without one), one
// per line as stored, GBK; folders end with their separator.
#include <zip.h>

#include <memory>
#include <string>

#include "archiver/library/commands.h"
#include "archiver/library/entry_selection.h"
#include "archiver/library/zip_names.h"
#include "platform/platform.h"

namespace archiver {

int RunList(const CommandLine& line, Progress& progress, Report& report) {
  report.Heading("Listing archive: " + line.archive);
  const ZipArchive archive = OpenForReading(line.archive, report);
  if (!archive) return kFatalError;
  if (!progress.Start(0)) {
    report.Error(Cause::kInterrupted, "Operation cancelled");
    return kCancelled;
  }
  std::size_t files = 0;
  std::size_t folders = 0;
  std::uint64_t size = 0;
  for (const SelectedName& entry : SelectEntries(archive.get(), line.names, line.recursive)) {
    report.Item(entry.name);
    if (entry.is_directory) {
      ++folders;
      continue;
    }
    ++files;
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), entry.index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
      size += stat.size;
    }
  }
  report.Count("Folders: " + std::to_string(folders));
  report.Count("Files: " + std::to_string(files));
  report.Count("Size: " + std::to_string(size));
  return kOk;
}

}  // namespace archiver
