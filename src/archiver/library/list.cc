// l: names the entries the wildcards select (every entry without one), one
// per line as stored, GBK; folders end with their separator.
#include <zip.h>

#include <memory>
#include <string>

#include "archiver/library/commands.h"
#include "archiver/library/entry_selection.h"
#include "platform/platform.h"

namespace archiver {
namespace {

struct ZipDiscarder {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

int RunList(const CommandLine& line, Progress& progress, Report& report) {
  report.Heading("Listing archive: " + line.archive);
  if (platform::Inspect(line.archive) != platform::EntryKind::kFile) {
    report.Error("Cannot find the archive: " + line.archive);
    return kFatalError;
  }
  int open_error = 0;
  std::unique_ptr<zip_t, ZipDiscarder> archive(
      zip_open(platform::NativePath(line.archive).c_str(), ZIP_RDONLY, &open_error));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    report.Error("Cannot open the file as a zip archive: " + line.archive + " (" +
                 zip_error_strerror(&error) + ")");
    zip_error_fini(&error);
    return kFatalError;
  }
  if (!progress.Start(0)) {
    report.Error("Operation cancelled");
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
