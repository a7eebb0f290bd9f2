/*
 * Serves an archive file to libzip as a read-only source that opens the file lazily and checks it
 * against a stamp. Open hands an ArchiveFile to libzip. While libzip reads the directory, reads
 * from view_offset_ on may be answered from a view string instead of the file. Once the archive is
 * open, the view is dropped and the file is closed. Each later read reopens the file through
 * EnsureOpen, which refuses a file whose size no longer matches the stamp.
 */
#include "archiver/library/archive_view.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace archiver {

ArchiveFile::ArchiveFile(std::string path, const platform::FileStamp& stamp)
    : path_(std::move(path)), stamp_(stamp) {
  zip_error_init(&error_);
}

ArchiveFile::~ArchiveFile() { zip_error_fini(&error_); }

void ArchiveFile::ShowView(std::uint64_t offset, std::string view) {
  viewing_ = true;
  view_offset_ = offset;
  view_ = std::move(view);
}

void ArchiveFile::CloseFile() {
  file_.reset();
  read_ahead_.Reset();
  opened_stamped_ = false;
}

// opened_stamped_ stays false until EnsureOpen has opened the file since the last CloseFile; it is
// also false when the platform gave no stamp.
bool ArchiveFile::OpenedStamp(platform::FileStamp* stamp) const {
  if (!opened_stamped_) return false;
  *stamp = opened_stamp_;
  return true;
}

zip_t* ArchiveFile::Open(ArchiveFile* file, int* error) {
  zip_error_t source_error;
  zip_error_init(&source_error);
  zip_source_t* source = zip_source_function_create(Callback, file, &source_error);
  if (source == nullptr) {
    // The source never took the file, so it is deleted here.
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
  // libzip has read the directory; from now on it reads entries, which the
  // file holds as it is.
  file->viewing_ = false;
  file->view_ = std::string();
  file->CloseFile();  // opened again by the first read of an entry
  return archive;
}

zip_int64_t ArchiveFile::Callback(void* userdata, void* data, zip_uint64_t length,
                                  zip_source_cmd_t command) {
  auto* self = static_cast<ArchiveFile*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      // Each OPEN rewinds to 0. Without a view the file is opened now, so a missing or resized
      // file fails the open itself.
      self->position_ = 0;
      // A view holds all libzip reads while opening; the file waits.
      return self->viewing_ || self->EnsureOpen() ? 0 : -1;
    case ZIP_SOURCE_READ:
      return self->Read(data, length);
    case ZIP_SOURCE_CLOSE:
      // CLOSE leaves the file open; only CloseFile releases it.
      return 0;
    case ZIP_SOURCE_SEEK: {
      // Seeks from the end measure against Size(): the view's end while viewing, and the stamped
      // size otherwise.
      const zip_int64_t offset =
          zip_source_seek_compute_offset(self->position_, self->Size(), data, length, &self->error_);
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
      // The size comes from the stamp or the view, so STAT needs no open file.
      stat->size = self->Size();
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

zip_int64_t ArchiveFile::Fail(int code) {
  zip_error_set(&error_, code, 0);
  return -1;
}

std::uint64_t ArchiveFile::Size() const {
  return viewing_ ? view_offset_ + view_.size() : stamp_.size;
}

// Opens the file again after a close; it must still be the file whose state
// was taken.
bool ArchiveFile::EnsureOpen() {
  if (file_) return true;
  file_ = platform::OpenForReading(path_, platform::ReadSharing::kDenyNothing);
  if (!file_) {
    Fail(ZIP_ER_OPEN);
    return false;
  }
  // A size other than the stamped one is reported as ZIP_ER_CHANGED, and nothing is read from that
  // file.
  if (file_->Size() != static_cast<std::int64_t>(stamp_.size)) {
    file_.reset();
    Fail(ZIP_ER_CHANGED);
    return false;
  }
  read_ahead_.Reset();
  opened_stamped_ = file_->Stamp(&opened_stamp_);
  return true;
}

zip_int64_t ArchiveFile::Read(void* data, zip_uint64_t length) {
  if (viewing_) {
    if (position_ >= view_offset_) {
      const std::uint64_t at = position_ - view_offset_;
      // Past the view's end the read returns 0, the end of the data.
      if (at >= view_.size()) return 0;
      const std::uint64_t n = std::min<std::uint64_t>(length, view_.size() - at);
      std::memcpy(data, view_.data() + at, static_cast<std::size_t>(n));
      position_ += n;
      return static_cast<zip_int64_t>(n);
    }
    // A read that starts before the view is cut at view_offset_. For example, with the view at
    // 1000, a read of 50 at 990 gets 10 file bytes, and the next read comes from the view.
    length = std::min<std::uint64_t>(length, view_offset_ - position_);  // the file's own bytes
  }
  if (!EnsureOpen()) return -1;
  const std::int64_t got = read_ahead_.Read(*file_, position_, data, length);
  if (got < 0) return Fail(ZIP_ER_READ);
  position_ += static_cast<std::uint64_t>(got);
  return got;
}

}  // namespace archiver
