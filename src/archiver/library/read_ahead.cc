/*
 * Serves reads at any offset. A request shorter than the buffer is answered from one 256 KB
 * window, which is refilled starting at the requested offset whenever the request falls outside
 * it; a longer request is read directly. ReadAt tracks where the file stands, so it seeks only
 * when a read starts somewhere else, and it forgets that position after a failed read.
 */
#include "archiver/library/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace archiver {

std::int64_t ReadAhead::Read(platform::File& file, std::uint64_t offset, void* data,
                             std::uint64_t length) {
  // A request of kSize or more could not fit the window, so it is read straight into `data` and
  // the current window stays usable.
  if (length >= kSize) return ReadAt(file, offset, static_cast<char*>(data), length);
  const bool inside = buffered_ > 0 && offset >= start_ && offset + length <= start_ + buffered_;
  if (!inside) {
    if (!buffer_) buffer_ = std::make_unique<char[]>(kSize);
    // The window is emptied before the refill, so a failed refill leaves no stale bytes that a
    // later read could be served from.
    buffered_ = 0;
    const std::int64_t got = ReadAt(file, offset, buffer_.get(), kSize);
    if (got < 0) return -1;
    start_ = offset;
    buffered_ = static_cast<std::uint64_t>(got);
  }
  // After a refill start_ equals offset, so this is reached only when the refill got no bytes,
  // that is, when offset is at or past the end of the file.
  if (offset >= start_ + buffered_) return 0;  // at or past the end
  // Fewer bytes than asked only at the file's end: e.g. a refill at 1400 that gets 100 bytes, with
  // length 200, returns 100.
  const std::uint64_t n = std::min(length, start_ + buffered_ - offset);
  std::memcpy(data, buffer_.get() + (offset - start_), n);
  return static_cast<std::int64_t>(n);
}

void ReadAhead::Reset() {
  buffer_.reset();
  buffered_ = 0;
  position_known_ = false;
}

std::int64_t ReadAhead::ReadAt(platform::File& file, std::uint64_t offset, char* bytes,
                               std::uint64_t length) {
  if (!position_known_ || file_position_ != offset) {
    if (!file.Seek(static_cast<std::int64_t>(offset))) return -1;
    file_position_ = offset;
    position_known_ = true;
  }
  std::uint64_t got = 0;
  while (got < length) {
    const std::int64_t n = file.Read(bytes + got, static_cast<std::size_t>(length - got));
    if (n < 0) {
      // After a failed read the file's position is uncertain, so the next read seeks again.
      position_known_ = false;
      return -1;
    }
    // Zero bytes means the end of the file: the short count is returned, not an error.
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  file_position_ += got;
  return static_cast<std::int64_t>(got);
}

}  // namespace archiver
