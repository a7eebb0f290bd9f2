/*
 * Lets libzip read and rewrite an archive file through the platform layer. libzip drives an
 * ArchiveSource only through commands sent to its callback. Reads go through a read-ahead reader
 * that is opened on OPEN. A write first creates a partial file under a fresh random name and
 * gathers libzip's small writes into blocks of up to 1 MiB. On commit it flushes the blocks,
 * closes the partial file, asks the `whole` check and the progress, then renames the partial file
 * over the archive. Any failure or rollback deletes the partial file, and the object deletes
 * itself when libzip sends FREE.
 */
#include "archiver/library/archive_source.h"

#include <errno.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>

#include "archiver/archiver_api.h"
#include "archiver/library/read_ahead.h"
#include "archiver/library/zip_names.h"
#include "platform/platform.h"

namespace archiver {
namespace {

// The read handle and the write handle are kept as separate state, since libzip may still read the
// open archive while it writes the new one.
class ArchiveSource {
 public:
  ArchiveSource(std::string path, Progress* progress, std::function<bool()> whole)
      : path_(std::move(path)), progress_(progress), whole_(std::move(whole)) {
    zip_error_init(&error_);
  }
  ~ArchiveSource() {
    // libzip frees a source whose write was neither committed nor rolled back
    // only when it failed on the way: the partial file goes with it.
    RollBack();
    zip_error_fini(&error_);
  }
  ArchiveSource(const ArchiveSource&) = delete;
  ArchiveSource& operator=(const ArchiveSource&) = delete;

  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    auto* source = static_cast<ArchiveSource*>(userdata);
    // FREE is handled here and not in Handle, because the object no longer exists after it; the
    // destructor rolls back any write still open.
    if (command == ZIP_SOURCE_FREE) {
      delete source;
      return 0;
    }
    return source->Handle(data, length, command);
  }

 private:
  zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        // Listing the write commands is what makes this source writable for libzip.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
            ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
            ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
      case ZIP_SOURCE_STAT: {
        // libzip passes the size of its stat buffer; a smaller buffer cannot take the result.
        if (length < sizeof(zip_stat_t)) return Fail(ZIP_ER_INVAL);
        std::unique_ptr<platform::File> file =
            platform::OpenForReading(path_, platform::ReadSharing::kDenyNothing);
        if (!file) {
          const int system = LastFailureErrno();
          // libzip creates a new archive on exactly this error.
          return Fail(ZIP_ER_READ,
                      platform::Inspect(path_) == platform::EntryKind::kMissing ? ENOENT : system);
        }
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        const std::int64_t size = file->Size();
        // A size the platform cannot report counts as a read failure with EIO.
        if (size < 0) return Fail(ZIP_ER_READ, EIO);
        // Only the size is marked valid, so libzip takes no time, CRC or name from here.
        stat->valid = ZIP_STAT_SIZE;
        stat->size = static_cast<zip_uint64_t>(size);
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN:
        reader_ = platform::OpenForReading(path_, platform::ReadSharing::kDenyNothing);
        if (!reader_) return Fail(ZIP_ER_OPEN, LastFailureErrno());
        read_ahead_.Reset();
        read_offset_ = 0;
        // A negative size is clamped to 0; read_size_ is the end that SEEK measures a seek from
        // the end against.
        read_size_ = static_cast<zip_uint64_t>(std::max<std::int64_t>(reader_->Size(), 0));
        return 0;
      case ZIP_SOURCE_READ: {
        if (!reader_) return Fail(ZIP_ER_INTERNAL);
        // ReadAhead is given the offset with each call, so a seek only moves read_offset_ and
        // never touches the file.
        const std::int64_t got = read_ahead_.Read(*reader_, read_offset_, data, length);
        if (got < 0) return Fail(ZIP_ER_READ, LastFailureErrno());
        read_offset_ += static_cast<zip_uint64_t>(got);
        return got;
      }
      case ZIP_SOURCE_CLOSE:
        reader_.reset();
        read_ahead_.Reset();
        return 0;
      case ZIP_SOURCE_SEEK: {
        if (!reader_) return Fail(ZIP_ER_INTERNAL);
        const zip_int64_t offset =
            zip_source_seek_compute_offset(read_offset_, read_size_, data, length, &error_);
        // zip_source_seek_compute_offset has already set error_ when it rejects the seek, so Fail
        // is not called.
        if (offset < 0) return -1;
        read_offset_ = static_cast<zip_uint64_t>(offset);  // sought by the next read
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(read_offset_);
      case ZIP_SOURCE_BEGIN_WRITE:
        return BeginWrite();
      case ZIP_SOURCE_WRITE: {
        if (!writer_) return Fail(ZIP_ER_INTERNAL);
        if (!BufferWrite(data, static_cast<std::size_t>(length))) {
          return Fail(ZIP_ER_WRITE, LastFailureErrno());
        }
        write_offset_ += length;
        // write_size_ is the furthest byte ever written, not the current offset. For example,
        // writing 100 bytes, seeking back to 10 and writing 4 leaves it at 100, so a seek from the
        // end still finds the true end.
        write_size_ = std::max(write_size_, write_offset_);
        return static_cast<zip_int64_t>(length);
      }
      case ZIP_SOURCE_SEEK_WRITE: {
        if (!writer_) return Fail(ZIP_ER_INTERNAL);
        const zip_int64_t offset =
            zip_source_seek_compute_offset(write_offset_, write_size_, data, length, &error_);
        if (offset < 0) return -1;
        // Sought by the write that follows, often within the pending block.
        write_offset_ = static_cast<zip_uint64_t>(offset);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(write_offset_);
      case ZIP_SOURCE_COMMIT_WRITE:
        return Commit();
      case ZIP_SOURCE_ROLLBACK_WRITE:
        RollBack();
        return 0;
      case ZIP_SOURCE_REMOVE:
        // The last entry went: the archive goes.
        reader_.reset();
        // A file that is already gone counts as removed; only a failed delete of a present file is
        // an error.
        if (platform::Inspect(path_) != platform::EntryKind::kMissing &&
            !platform::DeleteFile(path_)) {
          return Fail(ZIP_ER_REMOVE, LastFailureErrno());
        }
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      default:
        return Fail(ZIP_ER_OPNOTSUPP);
    }
  }

  zip_int64_t BeginWrite() {
    // Up to 16 random names are tried. A name that is already taken is skipped, but a create
    // failure on a free name ends the attempt at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string name = PartialArchiveName(path_);
      if (platform::Inspect(name) != platform::EntryKind::kMissing) continue;
      writer_ = platform::CreateForWriting(name);
      if (!writer_) return Fail(ZIP_ER_TMPOPEN, LastFailureErrno());
      partial_ = name;
      // Every write counter is reset, so a write begun after a rolled-back one starts from an
      // empty file.
      write_offset_ = 0;
      write_size_ = 0;
      pending_.clear();
      pending_start_ = 0;
      file_position_ = 0;
      return 0;
    }
    // When all 16 names were taken, this is reported as a temporary-file failure with EEXIST.
    return Fail(ZIP_ER_TMPOPEN, EEXIST);
  }

  // libzip writes each entry's headers in pieces of a few bytes, and goes back
  // to rewrite the local header once the entry's sizes and CRC are known: the
  // pieces are gathered here, a rewrite within the pending block lands in it,
  // and the file sees large blocks.
  bool BufferWrite(const void* data, std::size_t length) {
    const char* bytes = static_cast<const char*>(data);
    const zip_uint64_t pending_end = pending_start_ + pending_.size();
    // A write joins the pending block only when it starts inside the block or right at its end,
    // and the block still fits in kWriteBlock. For example, with 30 bytes pending from offset 0,
    // 12 bytes written at 14 overwrite bytes 14 to 25, and 5 bytes written at 30 are appended.
    const bool inside = !pending_.empty() && write_offset_ >= pending_start_ &&
                        write_offset_ <= pending_end &&
                        write_offset_ + length - pending_start_ <= kWriteBlock;
    if (!inside) {
      // Otherwise the block is flushed and a new one begins where this write starts. A write of 1
      // MiB or more skips the buffer and goes straight to the file.
      if (!FlushWrites()) return false;
      pending_start_ = write_offset_;
      if (length >= kWriteBlock) {
        if (!SeekFileTo(write_offset_) || !writer_->Write(bytes, length)) return false;
        file_position_ = write_offset_ + length;
        return true;
      }
    }
    const std::size_t at = static_cast<std::size_t>(write_offset_ - pending_start_);
    // over is the part that overwrites bytes already pending, and the rest is appended. After a
    // flush the block is empty, so at and over are 0 and the whole write is appended.
    const std::size_t over = std::min(length, pending_.size() - at);
    pending_.replace(at, over, bytes, over);
    pending_.append(bytes + over, length - over);
    return true;
  }

  bool FlushWrites() {
    if (pending_.empty()) return true;
    // The block is cleared even when the seek or write fails.
    const bool written =
        SeekFileTo(pending_start_) && writer_->Write(pending_.data(), pending_.size());
    file_position_ = pending_start_ + pending_.size();
    pending_.clear();
    return written;
  }

  bool SeekFileTo(zip_uint64_t offset) {
    // Skipping the seek when the file is already at the offset keeps a run of consecutive blocks
    // free of seeks.
    if (file_position_ == offset) return true;
    if (!writer_->Seek(static_cast<std::int64_t>(offset))) return false;
    file_position_ = offset;
    return true;
  }

  zip_int64_t Commit() {
    if (!FlushWrites()) {
      // The errno is taken before RollBack, whose delete could replace it.
      const int system = LastFailureErrno();
      RollBack();
      return Fail(ZIP_ER_WRITE, system);
    }
    // The partial file is closed before the checks below; each check that fails rolls back, which
    // deletes it.
    writer_.reset();
    if (whole_ && !whole_()) {
      RollBack();
      return Fail(ZIP_ER_INTERNAL);
    }
    // A progress that asks to stop at this last call cancels the whole write, and the old archive
    // stays as it was.
    if (progress_ != nullptr && !progress_->Complete()) {
      RollBack();
      return Fail(ZIP_ER_CANCELLED);
    }
    // The old archive is closed first: Windows renames over no open file.
    reader_.reset();
    if (!platform::MoveReplacing(partial_, path_)) {
      const int system = LastFailureErrno();
      RollBack();
      return Fail(ZIP_ER_RENAME, system);
    }
    // Cleared so that the destructor's RollBack does not delete the archive that now holds this
    // file's bytes under path_.
    partial_.clear();
    return 0;
  }

  // Can run more than once: with partial_ empty, a later call deletes nothing.
  void RollBack() {
    pending_.clear();
    writer_.reset();
    if (!partial_.empty()) platform::DeleteFile(partial_);
    partial_.clear();
  }

  zip_int64_t Fail(int code, int system = 0) {
    // The code and errno stay in error_ until libzip fetches them with ZIP_SOURCE_ERROR after
    // seeing -1.
    zip_error_set(&error_, code, system);
    return -1;
  }

  std::string path_;
  Progress* progress_ = nullptr;
  std::function<bool()> whole_;
  zip_error_t error_;
  // 1 MiB is both the largest pending block and the size from which a write bypasses the buffer.
  static constexpr std::size_t kWriteBlock = 1u << 20;
  std::unique_ptr<platform::File> reader_;
  ReadAhead read_ahead_;
  zip_uint64_t read_offset_ = 0;
  // The file's size when OPEN ran, used as the end for read seeks.
  zip_uint64_t read_size_ = 0;
  std::unique_ptr<platform::File> writer_;
  // Name of the partial file while a write is open, and empty otherwise.
  std::string partial_;
  std::string pending_;            // written by libzip, not yet to the file
  zip_uint64_t pending_start_ = 0;  // where pending_ goes in the file
  zip_uint64_t file_position_ = 0;  // the file's own position
  // Where libzip's next write goes, which after a SEEK_WRITE may be before the furthest byte
  // written.
  zip_uint64_t write_offset_ = 0;
  zip_uint64_t write_size_ = 0;
};

}  // namespace

std::string PartialArchiveName(const std::string& path) {
  // One generator serves the whole process. It is seeded once from random_device mixed with the
  // clock, so each call draws a new value.
  static std::mt19937 generator([] {
    std::random_device device;
    return device() ^
           static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }());
  constexpr char kDigits[] = "0123456789abcdef";
  std::string name = path + kPartialMarker;
  std::uint32_t value = generator();
  // Hex digits are taken from the lowest nibble up: a value ending in 0x2AF starts the digits with
  // f, a, 2.
  for (std::size_t i = 0; i < kPartialDigits; ++i) {
    name += kDigits[value & 0xF];
    value >>= 4;
  }
  return name + kPartialSuffix;
}

zip_source_t* CreateArchiveSource(const std::string& path, zip_error_t* error,
                                  Progress* progress, std::function<bool()> whole) {
  auto* source = new ArchiveSource(path, progress, std::move(whole));
  zip_source_t* created = zip_source_function_create(ArchiveSource::Callback, source, error);
  // When creation fails libzip never took the object, so it is deleted here; otherwise libzip
  // frees it through ZIP_SOURCE_FREE.
  if (created == nullptr) delete source;
  return created;
}

}  // namespace archiver
