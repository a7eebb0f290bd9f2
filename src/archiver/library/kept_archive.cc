#include "archiver/library/kept_archive.h"

#include <cstdint>
#include <memory>
#include <string>

#include "archiver/library/read_ahead.h"
#include "platform/platform.h"

namespace archiver {
namespace {

// libzip's view of the archive file: read through the OS seam, opened on the
// first read after each close.
class ArchiveFile {
 public:
  ArchiveFile(std::string path, const platform::FileStamp& stamp)
      : path_(std::move(path)), stamp_(stamp) {
    zip_error_init(&error_);
  }
  ~ArchiveFile() { zip_error_fini(&error_); }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  const std::string& path() const { return path_; }
  const platform::FileStamp& stamp() const { return stamp_; }
  void CloseFile() {
    file_.reset();
    read_ahead_.Reset();
  }

  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    auto* self = static_cast<ArchiveFile*>(userdata);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        self->position_ = 0;
        return self->EnsureOpen() ? 0 : -1;
      case ZIP_SOURCE_READ:
        return self->Read(data, length);
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t offset = zip_source_seek_compute_offset(
            self->position_, self->stamp_.size, data, length, &self->error_);
        if (offset < 0) return -1;
        self->position_ = static_cast<std::uint64_t>(offset);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(self->position_);
      case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) return self->Fail(ZIP_ER_INVAL);
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE;
        stat->size = self->stamp_.size;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error_, data, length);
      case ZIP_SOURCE_FREE:
        delete self;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        return self->Fail(ZIP_ER_OPNOTSUPP);
    }
  }

 private:
  zip_int64_t Fail(int code) {
    zip_error_set(&error_, code, 0);
    return -1;
  }

  // Opens the file again after a close; it must still be the file the
  // directory was read from.
  bool EnsureOpen() {
    if (file_) return true;
    file_ = platform::OpenForReading(path_, platform::ReadSharing::kDenyNothing);
    if (!file_) {
      Fail(ZIP_ER_OPEN);
      return false;
    }
    if (file_->Size() != static_cast<std::int64_t>(stamp_.size)) {
      file_.reset();
      Fail(ZIP_ER_CHANGED);
      return false;
    }
    read_ahead_.Reset();
    return true;
  }

  zip_int64_t Read(void* data, zip_uint64_t length) {
    if (!EnsureOpen()) return -1;
    const std::int64_t got = read_ahead_.Read(*file_, position_, data, length);
    if (got < 0) return Fail(ZIP_ER_READ);
    position_ += static_cast<std::uint64_t>(got);
    return got;
  }

  std::string path_;
  platform::FileStamp stamp_;
  std::unique_ptr<platform::File> file_;
  std::uint64_t position_ = 0;  // where libzip reads next
  ReadAhead read_ahead_;
  zip_error_t error_;
};

struct Kept {
  zip_t* archive = nullptr;
  ArchiveFile* file = nullptr;  // owned by the archive's source

  ~Kept() { Release(); }
  void Release() {
    if (archive != nullptr) zip_discard(archive);
    archive = nullptr;
    file = nullptr;
  }
};

Kept& TheKept() {
  static Kept kept;
  return kept;
}

}  // namespace

zip_t* OpenKeptArchive(const std::string& path, int* error) {
  Kept& kept = TheKept();
  platform::FileStamp stamp;
  if (!platform::StampOf(path, &stamp)) {
    kept.Release();
    *error = ZIP_ER_OPEN;
    return nullptr;
  }
  if (kept.archive != nullptr && kept.file->path() == path && kept.file->stamp() == stamp) {
    return kept.archive;
  }
  // The old directory goes first: only one is ever held.
  kept.Release();
  auto* file = new ArchiveFile(path, stamp);
  zip_error_t source_error;
  zip_error_init(&source_error);
  zip_source_t* source = zip_source_function_create(ArchiveFile::Callback, file, &source_error);
  if (source == nullptr) {
    delete file;
    *error = zip_error_code_zip(&source_error);
    zip_error_fini(&source_error);
    return nullptr;
  }
  zip_error_fini(&source_error);
  zip_error_t open_error;
  zip_error_init(&open_error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &open_error);
  if (archive == nullptr) {
    *error = zip_error_code_zip(&open_error);
    zip_error_fini(&open_error);
    zip_source_free(source);  // frees the file too
    return nullptr;
  }
  zip_error_fini(&open_error);
  file->CloseFile();  // reopened by the first read of an entry
  kept.archive = archive;
  kept.file = file;
  return archive;
}

void CloseKeptArchiveFile() {
  Kept& kept = TheKept();
  if (kept.file != nullptr) kept.file->CloseFile();
}

void ReleaseKeptArchive() { TheKept().Release(); }

}  // namespace archiver
