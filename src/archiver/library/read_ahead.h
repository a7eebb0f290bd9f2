// Reads of an archive file for libzip, which reads an archive's directory a
// few bytes at a time, entry by entry: small reads come from a read-ahead
// buffer (tens of thousands of system calls become a few dozen), large ones go
// straight to the file, and the file is only sought when a read starts
// elsewhere than where it stands.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace archiver {

class ReadAhead {
 public:
  // Up to `length` bytes at `offset` into `data` (fewer only at the end of the
  // file); -1 when the file cannot be sought or read.
  std::int64_t Read(platform::File& file, std::uint64_t offset, void* data, std::uint64_t length);
  // Forgets the buffer and the file position (another file, or none).
  void Reset();

 private:
  std::int64_t ReadAt(platform::File& file, std::uint64_t offset, char* bytes,
                      std::uint64_t length);

  static constexpr std::uint64_t kSize = 256u << 10;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t start_ = 0;     // file offset of buffer_[0]
  std::uint64_t buffered_ = 0;  // bytes in the buffer
  std::uint64_t file_position_ = 0;
  bool position_known_ = false;
};

}  // namespace archiver
