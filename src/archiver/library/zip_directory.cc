#include "archiver/library/zip_directory.h"

#include <algorithm>
#include <cstring>

namespace archiver {
namespace {

constexpr std::string_view kRecordSignature("PK\x01\x02", 4);
constexpr std::string_view kEndSignature("PK\x05\x06", 4);
constexpr std::string_view kLocatorSignature("PK\x06\x07", 4);
constexpr std::size_t kRecordSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::string_view kZip64EndSignature("PK\x06\x06", 4);
constexpr std::size_t kZip64EndSize = 56;
// libzip looks for the end record in the last bytes of this many: the longest
// comment, the end record and a zip64 locator.
constexpr std::size_t kEndSearch = 0xFFFF + kEndSize + kLocatorSize;
// Larger directories are left to libzip: a 32-bit process should not hold
// two copies of one.
constexpr std::uint32_t kLargestDirectory = 128u << 20;

std::uint32_t Get16(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return static_cast<std::uint32_t>(b[0] | b[1] << 8);
}
std::uint32_t Get32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

bool ReadExactly(platform::File& file, std::uint64_t offset, char* data, std::size_t length) {
  if (!file.Seek(static_cast<std::int64_t>(offset))) return false;
  std::size_t got = 0;
  while (got < length) {
    const std::int64_t n = file.Read(data + got, length - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// One directory record, split into its parts.
struct Record {
  std::string_view whole, name, extra;
  const char* fixed() const { return whole.data(); }
};

// The record at `at`; false when none starts there or it runs past the end.
bool RecordAt(std::string_view records, std::size_t at, Record* record) {
  if (records.size() - at < kRecordSize || records.substr(at, 4) != kRecordSignature) return false;
  const char* fixed = records.data() + at;
  const std::size_t name = Get16(fixed + 28);
  const std::size_t extra = Get16(fixed + 30);
  const std::size_t comment = Get16(fixed + 32);
  const std::size_t size = kRecordSize + name + extra + comment;
  if (records.size() - at < size) return false;
  record->whole = records.substr(at, size);
  record->name = record->whole.substr(kRecordSize, name);
  record->extra = record->whole.substr(kRecordSize + name, extra);
  return true;
}

// Whether every byte is 7-bit and none is a NUL (which libzip reads as a
// blank), eight at a time: this runs over every name of the directory.
bool AsciiWithoutNul(std::string_view name) {
  constexpr std::uint64_t kLow = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    if ((word & kHigh) != 0 || ((word - kLow) & ~word & kHigh) != 0) return false;
  }
  for (; at < name.size(); ++at) {
    if (name[at] == '\0' || static_cast<unsigned char>(name[at]) >= 0x80) return false;
  }
  return true;
}

// Whether libzip takes the record without a question and names its entry by
// exactly the stored bytes: then only the name tells whether it is wanted.
bool IsPlain(const Record& record) {
  const char* fixed = record.fixed();
  if (Get16(fixed + 8) & 0x0800) return false;  // a UTF-8 name, converted and checked by libzip
  if (Get16(fixed + 10) == 99) return false;    // WinZip AES: libzip checks its field
  for (std::size_t at : {20, 24, 42}) {
    if (Get32(fixed + at) == 0xFFFFFFFF) return false;  // a size or offset in a zip64 field
  }
  if (record.name.empty() || !AsciiWithoutNul(record.name)) return false;
  // The extra fields must be well formed and none that libzip interprets:
  // zip64 sizes, a Unicode path, WinZip AES.
  std::string_view extra = record.extra;
  while (extra.size() >= 4) {
    const std::uint32_t id = Get16(extra.data());
    const std::size_t length = Get16(extra.data() + 2);
    if (length > extra.size() - 4 || id == 0x0001 || id == 0x7075 || id == 0x9901) return false;
    extra.remove_prefix(4 + length);
  }
  return extra.empty();
}

struct Zip64End {
  std::uint64_t offset = 0;  // of the zip64 end record
  std::uint64_t entries = 0;
  std::uint64_t directory_size = 0;
  std::uint64_t directory_offset = 0;
};

std::uint64_t Get64(const char* at) {
  return std::uint64_t{Get32(at)} | std::uint64_t{Get32(at + 4)} << 32;
}

// The zip64 end record the locator before the end record at `end` of `tail`
// (the file's last bytes, from `tail_start`) points to; nothing unless it is
// plain: one disk, right before the locator, no extensible data.
std::optional<Zip64End> ReadZip64End(platform::File& file, const std::string& tail,
                                     std::uint64_t tail_start, std::size_t end) {
  const char* locator = tail.data() + end - kLocatorSize;
  const std::uint64_t locator_offset = tail_start + end - kLocatorSize;
  Zip64End zip64;
  zip64.offset = Get64(locator + 8);
  if (Get32(locator + 4) != 0 || Get32(locator + 16) > 1 ||
      zip64.offset + kZip64EndSize != locator_offset) {
    return std::nullopt;
  }
  char record[kZip64EndSize];
  if (zip64.offset >= tail_start) {
    std::memcpy(record, tail.data() + (zip64.offset - tail_start), kZip64EndSize);
  } else if (!ReadExactly(file, zip64.offset, record, kZip64EndSize)) {
    return std::nullopt;
  }
  if (std::string_view(record, 4) != kZip64EndSignature ||
      Get64(record + 4) != kZip64EndSize - 12 || Get32(record + 16) != 0 ||
      Get32(record + 20) != 0 || Get64(record + 24) != Get64(record + 32)) {
    return std::nullopt;
  }
  zip64.entries = Get64(record + 32);
  zip64.directory_size = Get64(record + 40);
  zip64.directory_offset = Get64(record + 48);
  return zip64;
}

}  // namespace

std::optional<ZipDirectory> ReadZipDirectory(platform::File& file, std::uint64_t size) {
  if (size < kEndSize) return std::nullopt;
  const std::uint64_t tail_start = size - std::min<std::uint64_t>(size, kEndSearch);
  std::string tail(static_cast<std::size_t>(size - tail_start), '\0');
  if (!ReadExactly(file, tail_start, tail.data(), tail.size())) return std::nullopt;

  // Exactly one end signature: with more, libzip weighs the candidates
  // against each other, and that is its call.
  const std::size_t end = tail.find(kEndSignature);
  if (end == std::string::npos || tail.find(kEndSignature, end + 1) != std::string::npos ||
      tail.size() - end < kEndSize) {
    return std::nullopt;
  }
  const char* record = tail.data() + end;
  std::uint64_t entries = Get16(record + 10);
  std::uint64_t directory_size = Get32(record + 12);
  std::uint64_t directory_offset = Get32(record + 16);
  // Where the directory must end: at the end record, or at the zip64 end
  // record when there is one.
  std::uint64_t directory_end = tail_start + end;
  if (Get32(record + 4) != 0 ||                              // another disk
      Get16(record + 8) != entries ||                        // entries on other disks
      end + kEndSize + Get16(record + 20) != tail.size()) {  // the comment does not end the file
    return std::nullopt;
  }
  if (end >= kLocatorSize && tail.compare(end - kLocatorSize, 4, kLocatorSignature) == 0) {
    // zip64: the locator right before the end record, and the zip64 end
    // record, without extensible data, right before the locator.
    const std::optional<Zip64End> zip64 = ReadZip64End(file, tail, tail_start, end);
    if (!zip64) return std::nullopt;
    // Each of the end record's values is the zip64 one or says "see zip64".
    if ((entries != 0xFFFF && entries != zip64->entries) ||
        (directory_size != 0xFFFFFFFF && directory_size != zip64->directory_size) ||
        (directory_offset != 0xFFFFFFFF && directory_offset != zip64->directory_offset)) {
      return std::nullopt;
    }
    entries = zip64->entries;
    directory_size = zip64->directory_size;
    directory_offset = zip64->directory_offset;
    directory_end = zip64->offset;
  }
  if (directory_offset > directory_end || directory_end - directory_offset != directory_size ||
      directory_size > kLargestDirectory || entries > 0xFFFFFFFF) {
    return std::nullopt;
  }

  ZipDirectory directory;
  directory.offset = directory_offset;
  directory.entries = static_cast<std::uint32_t>(entries);
  if (directory_offset >= tail_start) {
    directory.records = tail.substr(static_cast<std::size_t>(directory_offset - tail_start),
                                    static_cast<std::size_t>(directory_size));
  } else {
    tail = std::string();
    directory.records.resize(static_cast<std::size_t>(directory_size));
    if (!ReadExactly(file, directory_offset, directory.records.data(), directory.records.size())) {
      return std::nullopt;
    }
  }
  // Every record in bounds, and as many as the end record says.
  std::uint32_t count = 0;
  Record next;
  for (std::size_t at = 0; at < directory.records.size(); at += next.whole.size()) {
    if (!RecordAt(directory.records, at, &next) || ++count > entries) return std::nullopt;
  }
  if (count != entries) return std::nullopt;
  return directory;
}

std::optional<std::string> DirectoryView(const ZipDirectory& directory, const NameTest& may_want,
                                         std::uint32_t* kept, std::vector<std::uint32_t>* positions) {
  if (positions != nullptr) positions->clear();
  // The filler keeps the file's own bytes out of the stretch where libzip
  // looks for the end record, so it finds ours and nothing else.
  std::string view(kEndSearch, '\0');
  std::uint32_t count = 0;
  Record record;
  for (std::size_t at = 0; at < directory.records.size(); at += record.whole.size()) {
    if (!RecordAt(directory.records, at, &record)) return std::nullopt;
    if (!IsPlain(record) || may_want(record.name)) {
      view += record.whole;
      ++count;
      if (positions != nullptr) positions->push_back(static_cast<std::uint32_t>(at));
    }
  }
  const std::uint64_t records_size = view.size() - kEndSearch;
  const std::uint64_t records_offset = directory.offset + kEndSearch;
  // The view has a plain end record: more records, or records beyond 4 GB,
  // would need zip64.
  if (count > 0xFFFF || records_offset + records_size > 0xFFFFFFFF) return std::nullopt;
  // Zeros, so that the end of the last record is never read as a zip64 locator.
  view.append(kLocatorSize, '\0');
  view += kEndSignature;
  Put32(view, 0);  // this disk, the directory's disk
  Put16(view, count);
  Put16(view, count);
  Put32(view, static_cast<std::uint32_t>(records_size));
  Put32(view, static_cast<std::uint32_t>(records_offset));
  Put16(view, 0);  // no comment
  // A kept record could hold an end signature of its own.
  if (view.find(kEndSignature) != view.size() - kEndSize) return std::nullopt;
  if (kept != nullptr) *kept = count;
  return view;
}

std::optional<std::uint64_t> LocalHeaderOffset(const ZipDirectory& directory,
                                               std::uint32_t position) {
  Record record;
  if (!RecordAt(directory.records, position, &record)) return std::nullopt;
  const std::uint32_t offset = Get32(record.fixed() + 42);
  if (offset == 0xFFFFFFFF) return std::nullopt;
  return offset;
}

std::vector<std::uint32_t> LocalHeaderOffsets(const ZipDirectory& directory) {
  std::vector<std::uint32_t> offsets;
  offsets.reserve(directory.entries);
  Record record;
  for (std::size_t at = 0; RecordAt(directory.records, at, &record); at += record.whole.size()) {
    offsets.push_back(Get32(record.fixed() + 42));
  }
  return offsets;
}

}  // namespace archiver
