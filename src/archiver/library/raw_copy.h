// Files the library wrote itself by extracting an entry, and what `a` may
// copy for them instead of deflating them again. A build extracts a skin's
// files from the game's archives, renames some and packs them all: almost
// every file it packs is, byte for byte, an entry of a game archive that is
// already deflated, and deflating it again is most of the pack's time.
//
// A file is taken for its entry only when all of this holds: it is the same
// file (volume and file index, which a rename keeps), with the size and
// modification time it had when it was written; the CRC-32 of the bytes just
// read from it is the entry's; and the archive is the file it was when the
// entry was read (its stamp), with the entry's local header where it was and
// a stream whose CRC-32 is the one read then. Anything else is deflated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace archiver {


// The entry an extracted file came from.
struct ExtractedEntry {
  std::string archive;               // its path, as the command named it
  platform::FileStamp archive_stamp;  // of the open archive when it was read
  std::uint64_t header_offset = 0;   // of its local header
  std::uint16_t method = 0;          // 8 (Deflate) or 0 (Stored)
  std::uint32_t crc = 0;
  std::uint32_t stream_crc = 0;      // of its stored bytes
  std::uint32_t stream_size = 0;
};

// Remembers that extraction wrote `file` (its stamp taken from the open file
// after the last write) from `entry`. Files or streams of 4 GB or more are
// not remembered.
void RememberExtractedFile(const platform::FileStamp& file, const ExtractedEntry& entry);
// Makes room for `count` more files at once, so that memory does not grow by
// doubling while an extraction writes them.
void ExpectExtractedFiles(std::size_t count);
// Forgets every file: a pack is written, and the next build extracts again.
void ForgetExtractedFiles();
// Whether `a` copies entries at all: yes unless SKINPACK_RAW_COPY is 0 or
// off, which a comparison of the two ways turns off.
bool RawCopyWanted();

// One worker's judge of the files it reads; keeps the last archive it
// copied from open.
class RawCopier {
 public:
  enum class Verdict {
    kDeflate,  // not a remembered file, or not provably unchanged
    kStore,    // an unchanged file of a stored entry: its bytes as they are
    kCopy,     // an unchanged file of a deflated entry: `stream` holds the entry's
  };
  RawCopier();
  ~RawCopier();
  RawCopier(const RawCopier&) = delete;
  RawCopier& operator=(const RawCopier&) = delete;

  // `file`: the open file's stamp, taken after `size` bytes of CRC `crc`
  // were read from it.
  Verdict Judge(const platform::FileStamp& file, std::uint64_t size, std::uint32_t crc,
                std::unique_ptr<std::uint8_t[]>* stream, std::size_t* stream_size);

  // Where the stream of a deflated entry lies, for a file too large to hold.
  struct Plan {
    std::uint64_t size = 0;  // the file's
    std::uint32_t crc = 0;
    std::uint32_t stream_crc = 0;
    std::uint32_t stream_size = 0;
    std::uint64_t stream_offset = 0;
    std::string archive;
    platform::FileStamp archive_stamp;
  };
  // Reads the file at `path` through and, when it is a remembered file of a
  // deflated entry, unchanged, checks the entry's stream in its archive the
  // same way; the plan to copy it then.
  std::optional<Plan> PlanCopy(const std::string& path);
  // Opens the planned stream's archive, as it was, at the stream.
  std::unique_ptr<platform::File> OpenStream(const Plan& plan);

 private:
  bool Find(const platform::FileStamp& file, std::uint64_t size, std::uint32_t crc,
            ExtractedEntry* entry);
  // Opens (or keeps) the entry's archive, unchanged, and finds its stream.
  bool LocateStream(const ExtractedEntry& entry, std::uint64_t* offset);
  std::string path_;
  std::unique_ptr<platform::File> archive_;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

}  // namespace archiver
