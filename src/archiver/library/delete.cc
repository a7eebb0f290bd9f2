// d: removes the entries the wildcards select. libzip writes the rest into a
// partial file beside the old archive (archive_source.h) and renames it over
// the old one only when it is complete, so a failure or a cancel leaves the old archive as it
// was; the entries that stay are copied byte for byte. An archive left with no
// entries is removed, as common archivers do.
#include <zip.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/library/archive_source.h"
#include "archiver/library/commands.h"
#include "archiver/library/entry_selection.h"
#include "archiver/library/kept_archive.h"
#include "archiver/library/zip_names.h"
#include "platform/platform.h"

namespace archiver {
namespace {


struct DeleteProgress {
  Progress* progress;
  std::uint64_t total;
};

void OnZipProgress(zip_t*, double fraction, void* userdata) {
  auto* state = static_cast<DeleteProgress*>(userdata);
  state->progress->Update(static_cast<std::uint64_t>(fraction * static_cast<double>(state->total)),
                          {});
}

int OnZipCancel(zip_t*, void* userdata) {
  return static_cast<DeleteProgress*>(userdata)->progress->cancelled() ? 1 : 0;
}

// True only when the archive opens through a directory view and none of its
// entries is selected; anything else is left to the whole archive.
bool NothingSelected(const CommandLine& line) {
  const EntryWildcards wildcards(line.names);
  int open_error = 0;
  zip_t* const archive = OpenKeptArchive(line.archive, wildcards, &open_error);
  bool any = archive == nullptr;
  if (archive != nullptr) {
    VisitSelectedEntries(archive, wildcards, line.recursive,
                         [&](zip_uint64_t, std::string_view) { any = true; });
  }
  CloseKeptArchiveFile();
  return !any;
}

}  // namespace

int RunDelete(const CommandLine& line, Progress& progress, Report& report) {
  report.Heading("Updating archive: " + line.archive);
  if (!ArchiveIsThere(line.archive, report)) return kFatalError;
  // Whether anything is selected at all, seen as an extraction sees the
  // archive (libzip reads only the records the wildcards may select): when
  // nothing is, the archive is not rewritten, and is not read whole either.
  if (NothingSelected(line)) {
    if (!progress.Start(0)) {
      report.Error(Cause::kInterrupted, "Operation cancelled; the archive is unchanged");
      return kCancelled;
    }
    report.Count("Folders: 0");
    report.Count("Files: 0");
    return kOk;
  }
  // The archive is rewritten: what is kept of it goes first.
  ReleaseKeptArchive();
  // Written through the library's own archive source, as an addition is: the
  // new archive under the library's partial name beside the old one.
  ZipArchive archive;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = CreateArchiveSource(line.archive, &error, &progress);
  if (source != nullptr) {
    archive.reset(zip_open_from_source(source, 0, &error));
    if (!archive) zip_source_free(source);
  }
  if (!archive) {
    ReportZipError(report, "Cannot open the file as a zip archive: " + line.archive, &error);
    return kFatalError;
  }
  zip_error_fini(&error);

  const std::vector<SelectedName> selected =
      SelectEntries(archive.get(), line.names, line.recursive);
  std::size_t files = 0;
  std::size_t folders = 0;
  for (const SelectedName& entry : selected) {
    if (zip_delete(archive.get(), entry.index) != 0) {
      report.Error(ArchiveCause(archive.get()), "Cannot delete " + entry.name + ": " + ArchiveError(archive.get()) +
                   "; the archive is unchanged");
      return kFatalError;
    }
    report.Item("Deleting  " + entry.name);
    ++(entry.is_directory ? folders : files);
  }

  // What stays is copied: that is the work the progress measures.
  DeleteProgress state{&progress, 0};
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_COMP_SIZE)) {
      state.total += stat.comp_size;
    }
  }
  if (!progress.Start(state.total)) {
    report.Error(Cause::kInterrupted, "Operation cancelled; the archive is unchanged");
    return kCancelled;
  }
  if (!selected.empty()) {
    zip_register_progress_callback_with_state(archive.get(), 0.001, OnZipProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(archive.get(), OnZipCancel, nullptr, &state);
    // With no entry left, libzip removes the archive file instead of writing it.
    if (zip_close(archive.get()) != 0) {
      if (progress.cancelled()) {
        report.Error(Cause::kInterrupted, "Operation cancelled; the archive is unchanged");
        return kCancelled;
      }
      report.Error(ArchiveCause(archive.get()), "Cannot write the archive: " + ArchiveError(archive.get()) +
                   "; the archive is unchanged");
      return kFatalError;
    }
    archive.release();  // zip_close freed it
  }
  report.Count("Folders: " + std::to_string(folders));
  report.Count("Files: " + std::to_string(files));
  return kOk;
}

}  // namespace archiver
