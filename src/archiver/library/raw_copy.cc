/*
 * Remembers files this process extracted from zip entries, so that a later write of the same
 * unchanged file can reuse the entry's compressed stream instead of compressing it again.
 * RememberExtractedFile appends records to a registry guarded by a mutex, storing archives and
 * volumes once each and referring to them by 16-bit indexes. Registry::Find sorts the records
 * lazily and searches them by volume and identity. RawCopier matches a file by stamp, size and
 * CRC, reopens the source archive through LocateStream only when it differs from the one it holds,
 * checks the local header, and checks the stream's own CRC before any bytes are reused.
 */
#include "archiver/library/raw_copy.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <tuple>
#include <vector>

namespace archiver {
namespace {

constexpr std::string_view kLocalSignature("PK\x03\x04", 4);
// The fixed part of a local header; the name and extra-field lengths sit at offsets 26 and 28, and
// the method at 8.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// One remembered file, 48 bytes: a build may extract 100,000.
struct Record {
  std::uint64_t identity = 0;
  std::int64_t modified = 0;
  std::uint64_t header_offset = 0;
  std::uint32_t size = 0;
  std::uint32_t crc = 0;
  // CRC-32 of the compressed bytes, checked again when they are read back.
  std::uint32_t stream_crc = 0;
  std::uint32_t stream_size = 0;
  std::uint16_t volume = 0;   // in Registry::volumes
  std::uint16_t archive = 0;  // in Registry::archives
  std::uint16_t method = 0;
};

struct Archive {
  std::string path;
  platform::FileStamp stamp;
};

// Volume index first, then identity, so all records of one file lie together, as equal_range
// needs.
bool ByIdentity(const Record& a, const Record& b) {
  return std::tie(a.volume, a.identity) < std::tie(b.volume, b.identity);
}

struct Registry {
  std::mutex mutex;
  std::vector<Archive> archives;
  std::vector<std::uint64_t> volumes;
  std::vector<Record> records;  // in the order written until sorted
  // Cleared by every append; Find sorts before searching.
  bool sorted = true;

  // A record of the file with this identity, size, time and CRC. A file
  // written twice has two records, and only its latest can match them all
  // (an earlier one that does describes the same bytes just as well).
  bool Find(const platform::FileStamp& file, std::uint64_t size, std::uint32_t crc,
            Record* found, Archive* archive) {
    std::lock_guard lock(mutex);
    const auto volume = std::find(volumes.begin(), volumes.end(), file.volume);
    // A volume never registered cannot hold a remembered file.
    if (volume == volumes.end()) return false;
    if (!sorted) {
      std::sort(records.begin(), records.end(), ByIdentity);  // in place: no second copy
      sorted = true;
    }
    Record key;
    // Only volume and identity are set, because ByIdentity compares nothing else.
    key.volume = static_cast<std::uint16_t>(volume - volumes.begin());
    key.identity = file.identity;
    const auto [first, last] = std::equal_range(records.begin(), records.end(), key, ByIdentity);
    for (auto it = first; it != last; ++it) {
      if (it->size == size && it->modified == file.modified && it->crc == crc) {
        *found = *it;
        *archive = archives[it->archive];
        return true;
      }
    }
    return false;
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::uint32_t Get16(const std::uint8_t* at) {
  // Little-endian, as zip fields are stored.
  return static_cast<std::uint32_t>(at[0] | at[1] << 8);
}

bool ReadExactly(platform::File& file, std::uint64_t offset, std::uint8_t* data,
                 std::size_t length) {
  if (!file.Seek(static_cast<std::int64_t>(offset))) return false;
  std::size_t got = 0;
  // Read may return fewer bytes than asked, so this loops; a zero or negative result (end of file
  // or error) fails the whole read.
  while (got < length) {
    const std::int64_t n = file.Read(data + got, length - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void RememberExtractedFile(const platform::FileStamp& file, const ExtractedEntry& entry) {
  // Record.size is 32 bits, so files of 4 GiB or more are not remembered, and neither are entries
  // that are neither stored nor deflated.
  if ((file.size >> 32) != 0 || (entry.method != kStored && entry.method != kDeflated)) return;
  if (file.volume == 0 && file.identity == 0) return;  // no identity to know it by again
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Consecutive files from one archive share an entry; a different archive or a changed stamp
  // appends a new one, even for an archive seen earlier.
  if (registry.archives.empty() || registry.archives.back().path != entry.archive ||
      !(registry.archives.back().stamp == entry.archive_stamp)) {
    // Appending only while the size is at most 0xFFFF caps the list at 65,536 entries, so every
    // index fits the 16-bit field; the volumes follow the same rule.
    if (registry.archives.size() > 0xFFFF) return;
    registry.archives.push_back({entry.archive, entry.archive_stamp});
  }
  auto volume = std::find(registry.volumes.begin(), registry.volumes.end(), file.volume);
  if (volume == registry.volumes.end()) {
    if (registry.volumes.size() > 0xFFFF) return;
    registry.volumes.push_back(file.volume);
    volume = registry.volumes.end() - 1;
  }
  Record record;
  record.volume = static_cast<std::uint16_t>(volume - registry.volumes.begin());
  record.identity = file.identity;
  record.modified = file.modified;
  record.header_offset = entry.header_offset;
  record.size = static_cast<std::uint32_t>(file.size);
  record.crc = entry.crc;
  record.stream_crc = entry.stream_crc;
  record.stream_size = entry.stream_size;
  // The record's archive is always the last entry, appended above if it was not already there.
  record.archive = static_cast<std::uint16_t>(registry.archives.size() - 1);
  record.method = entry.method;
  registry.records.push_back(record);
  registry.sorted = false;
}

void ExpectExtractedFiles(std::size_t count) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<Record>& records = registry.records;
  if (records.size() + count > records.capacity()) {
    // An extra eighth of the current size as slack, so repeated calls do not reallocate each time.
    records.reserve(records.size() + count + records.size() / 8);
  }
}

void ForgetExtractedFiles() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Swapping with empty vectors frees their memory, which clear alone would keep.
  std::vector<Record>().swap(registry.records);
  std::vector<Archive>().swap(registry.archives);
  std::vector<std::uint64_t>().swap(registry.volumes);
  registry.sorted = true;
}

bool RawCopyWanted() {
  const char* setting = std::getenv("SKINPACK_RAW_COPY");
  // Raw copying is on unless the variable is exactly "0" or "off".
  if (setting == nullptr) return true;
  const std::string_view value(setting);
  return value != "0" && value != "off";
}

RawCopier::RawCopier() = default;
RawCopier::~RawCopier() = default;

bool RawCopier::Find(const platform::FileStamp& file, std::uint64_t size, std::uint32_t crc,
                     ExtractedEntry* entry) {
  // The same file as written, and the bytes just read are the entry's.
  Record record;
  Archive archive;
  // The stamp's size must agree with the bytes that were counted and hashed.
  if (file.size != size || !TheRegistry().Find(file, size, crc, &record, &archive)) return false;
  entry->archive = std::move(archive.path);
  entry->archive_stamp = archive.stamp;
  entry->header_offset = record.header_offset;
  entry->method = record.method;
  entry->crc = record.crc;
  entry->stream_crc = record.stream_crc;
  entry->stream_size = record.stream_size;
  return true;
}

RawCopier::Verdict RawCopier::Judge(const platform::FileStamp& file, std::uint64_t size,
                                    std::uint32_t crc, std::unique_ptr<std::uint8_t[]>* stream,
                                    std::size_t* stream_size) {
  ExtractedEntry entry;
  if (!Find(file, size, crc, &entry)) return Verdict::kDeflate;
  // A stored entry's bytes are the file itself, so nothing needs to be read from the archive.
  if (entry.method == kStored) return Verdict::kStore;
  std::uint64_t offset = 0;
  if (!LocateStream(entry, &offset)) return Verdict::kDeflate;
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(entry.stream_size + 1);
  // Bytes whose CRC no longer matches the remembered one mean the archive changed, and the file is
  // compressed afresh.
  if (!ReadExactly(*archive_, offset, bytes.get(), entry.stream_size) ||
      static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.get(), entry.stream_size)) !=
          entry.stream_crc) {
    return Verdict::kDeflate;
  }
  *stream = std::move(bytes);
  *stream_size = entry.stream_size;
  return Verdict::kCopy;
}

std::optional<RawCopier::Plan> RawCopier::PlanCopy(const std::string& path) {
  constexpr std::size_t kChunk = 256u << 10;
  // One 256 KiB buffer per copier, kept for later calls.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
  // Writers are denied while the file is hashed, so the stamp taken afterwards describes the bytes
  // that were read.
  auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyWriters);
  if (!file) return std::nullopt;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  for (;;) {
    const std::int64_t n = file->Read(buffer_.get(), kChunk);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    crc = static_cast<std::uint32_t>(
        libdeflate_crc32(crc, buffer_.get(), static_cast<std::size_t>(n)));
    size += static_cast<std::uint64_t>(n);
  }
  platform::FileStamp stamp;
  ExtractedEntry entry;
  // Only deflated entries are planned; stored ones have no stream to reuse.
  if (!file->Stamp(&stamp) || !Find(stamp, size, crc, &entry) || entry.method != kDeflated) {
    return std::nullopt;
  }
  // The file is closed before the archive is read.
  file.reset();
  std::uint64_t offset = 0;
  if (!LocateStream(entry, &offset) || !archive_->Seek(static_cast<std::int64_t>(offset))) {
    return std::nullopt;
  }
  std::uint32_t stream_crc = 0;
  // The stream is read only to check its CRC; the plan keeps its offset so OpenStream can read it
  // again later.
  for (std::uint64_t left = entry.stream_size; left > 0;) {
    const std::int64_t n =
        archive_->Read(buffer_.get(), static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk)));
    if (n <= 0) return std::nullopt;
    stream_crc = static_cast<std::uint32_t>(
        libdeflate_crc32(stream_crc, buffer_.get(), static_cast<std::size_t>(n)));
    left -= static_cast<std::uint64_t>(n);
  }
  if (stream_crc != entry.stream_crc) return std::nullopt;
  Plan plan;
  plan.size = size;
  plan.crc = crc;
  plan.stream_crc = stream_crc;
  plan.stream_size = entry.stream_size;
  plan.stream_offset = offset;
  plan.archive = entry.archive;
  plan.archive_stamp = entry.archive_stamp;
  return plan;
}

std::unique_ptr<platform::File> RawCopier::OpenStream(const Plan& plan) {
  // A separate handle, refused when the archive's stamp has changed since the plan, and returned
  // positioned at the stream's start.
  auto archive = platform::OpenForReading(plan.archive, platform::ReadSharing::kDenyNothing);
  platform::FileStamp stamp;
  if (!archive || !archive->Stamp(&stamp) || !(stamp == plan.archive_stamp) ||
      !archive->Seek(static_cast<std::int64_t>(plan.stream_offset))) {
    return nullptr;
  }
  return archive;
}

// The entry's stream in the archive as it was when the entry was read.
bool RawCopier::LocateStream(const ExtractedEntry& entry, std::uint64_t* offset) {
  platform::FileStamp now;
  // The open archive is reused only for the same path with an unchanged stamp; anything else
  // reopens it and checks the stamp again.
  if (!archive_ || path_ != entry.archive || !archive_->Stamp(&now) ||
      !(now == entry.archive_stamp)) {
    archive_.reset();
    path_ = entry.archive;
    archive_ = platform::OpenForReading(entry.archive, platform::ReadSharing::kDenyNothing);
    if (!archive_ || !archive_->Stamp(&now) || !(now == entry.archive_stamp)) {
      archive_.reset();
      return false;
    }
  }
  std::uint8_t header[kLocalHeaderSize];
  // Refuses a header without the signature, with flag bit 0 (encryption) set, or with a method
  // other than the remembered one.
  if (!ReadExactly(*archive_, entry.header_offset, header, sizeof header) ||
      std::memcmp(header, kLocalSignature.data(), 4) != 0 || (Get16(header + 6) & 1) != 0 ||
      Get16(header + 8) != entry.method) {
    return false;
  }
  *offset = entry.header_offset + kLocalHeaderSize + Get16(header + 26) + Get16(header + 28);
  return true;
}

}  // namespace archiver
