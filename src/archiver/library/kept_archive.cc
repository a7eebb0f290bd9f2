#include "archiver/library/kept_archive.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archiver/library/archive_view.h"
#include "archiver/library/zip_directory.h"
#include "platform/platform.h"

namespace archiver {
namespace {

// What is kept of one archive.
struct Kept {
  std::string path;
  platform::FileStamp stamp;
  std::optional<ZipDirectory> directory;  // a plain archive's records
  zip_t* whole = nullptr;                 // any other archive, as libzip read it
  ArchiveFile* whole_file = nullptr;      // owned by the source of `whole`
  // Where each entry of `whole` has its local header, when its directory was
  // read here too (a plain archive of which libzip was shown everything).
  std::vector<std::uint32_t> whole_offsets;

  Kept(std::string path_in, const platform::FileStamp& stamp_in)
      : path(std::move(path_in)), stamp(stamp_in) {}
  ~Kept() {
    if (whole != nullptr) zip_discard(whole);
  }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
};

struct State {
  std::unique_ptr<Kept> kept;
  zip_t* call = nullptr;  // this call's view of a plain archive
  ArchiveFile* call_file = nullptr;      // its source, owned by `call`
  std::vector<std::uint32_t> call_records;  // the view's records in the directory

  ~State() { EndCall(); }
  void EndCall() {
    if (call != nullptr) zip_discard(call);  // closes its file too
    call = nullptr;
    call_file = nullptr;
    std::vector<std::uint32_t>().swap(call_records);
    if (kept && kept->whole_file != nullptr) kept->whole_file->CloseFile();
  }
};

State& TheState() {
  static State state;
  return state;
}

// What is kept of the archive at `path` in the state `stamp`, read now when
// it is not kept yet; null with a libzip error code when the file cannot be
// read.
std::unique_ptr<Kept> ReadKept(const std::string& path, const platform::FileStamp& stamp,
                               int* error) {
  auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyNothing);
  if (!file) {
    *error = ZIP_ER_OPEN;
    return nullptr;
  }
  if (file->Size() != static_cast<std::int64_t>(stamp.size)) {
    *error = ZIP_ER_CHANGED;
    return nullptr;
  }
  auto kept = std::make_unique<Kept>(path, stamp);
  kept->directory = ReadZipDirectory(*file, stamp.size);
  return kept;
}

}  // namespace

zip_t* OpenKeptArchive(const std::string& path, const EntryWildcards& wildcards, int* error) {
  State& state = TheState();
  state.EndCall();
  platform::FileStamp stamp;
  if (!platform::StampOf(path, &stamp)) {
    state.kept.reset();
    *error = ZIP_ER_OPEN;
    return nullptr;
  }
  if (!state.kept || state.kept->path != path || !(state.kept->stamp == stamp)) {
    state.kept.reset();  // the old one goes first: only one is ever held
    state.kept = ReadKept(path, stamp, error);
    if (!state.kept) return nullptr;
  }
  Kept& kept = *state.kept;
  if (kept.whole != nullptr) return kept.whole;

  if (kept.directory) {
    auto view = DirectoryView(
        *kept.directory, [&](std::string_view name) { return wildcards.MaySelect(name); },
        nullptr, &state.call_records);
    if (view) {
      auto* file = new ArchiveFile(path, stamp);
      file->ShowView(kept.directory->offset, std::move(*view));
      int view_error = 0;
      state.call = ArchiveFile::Open(file, &view_error);
      if (state.call != nullptr) {
        state.call_file = file;
        return state.call;
      }
    }
    std::vector<std::uint32_t>().swap(state.call_records);
  }
  // Not plain, or libzip refused the view: the whole archive, read and judged
  // by libzip alone. Of the records read here only their offsets stay, and
  // they go before libzip reads its own copy.
  if (kept.directory) {
    kept.whole_offsets = LocalHeaderOffsets(*kept.directory);
    kept.directory.reset();
  }
  auto* file = new ArchiveFile(path, stamp);
  kept.whole = ArchiveFile::Open(file, error);
  if (kept.whole == nullptr) {
    state.kept.reset();
    return nullptr;
  }
  kept.whole_file = file;
  return kept.whole;
}

bool KeptEntryOrigin(zip_uint64_t index, std::uint64_t* header_offset,
                     platform::FileStamp* archive_stamp) {
  State& state = TheState();
  if (!state.kept) return false;
  const Kept& kept = *state.kept;
  if (kept.whole != nullptr) {
    if (index >= kept.whole_offsets.size() || kept.whole_offsets[index] == 0xFFFFFFFF ||
        kept.whole_file == nullptr || !kept.whole_file->OpenedStamp(archive_stamp)) {
      return false;
    }
    *header_offset = kept.whole_offsets[index];
    return true;
  }
  if (state.call == nullptr || state.call_file == nullptr || !kept.directory ||
      index >= state.call_records.size() || !state.call_file->OpenedStamp(archive_stamp)) {
    return false;
  }
  const std::optional<std::uint64_t> offset =
      LocalHeaderOffset(*kept.directory, state.call_records[index]);
  if (!offset) return false;
  *header_offset = *offset;
  return true;
}

void CloseKeptArchiveFile() { TheState().EndCall(); }

void ReleaseKeptArchive() {
  State& state = TheState();
  state.EndCall();
  state.kept.reset();
}

}  // namespace archiver
