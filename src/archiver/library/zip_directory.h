// The central directory of a zip archive, read here only to tell libzip less.
// A build extracts a few dozen entries from archives of tens of thousands, and
// libzip parses, allocates and converts every record of the directory it is
// given: most of a small extraction's time. So libzip is shown a view of the
// archive whose directory holds only the records a command may select; it
// still reads, checks and extracts those entries itself, as always.
//
// The scan is narrow on purpose. It accepts only a plain archive (one end
// record, which ends the file; one disk; the directory right before the end
// record, or before a zip64 end record without extensible data that the
// zip64 locator right before the end record names; every record in bounds
// and counted) and declines anything
// else, and a record is left out only when libzip would take it without a
// question. Declined archives are opened whole by libzip as before, so a
// damaged or unusual archive gets libzip's own verdict and message.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace archiver {

struct ZipDirectory {
  std::uint64_t offset = 0;   // where the directory starts in the file
  std::uint32_t entries = 0;  // records in it
  std::string records;        // its bytes, record after record
};

// The directory of the archive `file` (of `size` bytes); nothing when the
// archive is not plain or cannot be read.
std::optional<ZipDirectory> ReadZipDirectory(platform::File& file, std::uint64_t size);

// Whether a record whose name is these ASCII bytes may be wanted.
using NameTest = std::function<bool(std::string_view name)>;

// What libzip is shown from the directory's offset on, in place of the
// directory: zero filler, the records `may_want` accepts together with every
// record whose name only libzip can tell (not plain ASCII, flagged UTF-8, a
// Unicode-path field, ...) or that libzip must judge (zip64 fields, encryption
// fields, odd extra fields), and an end record for them. Nothing when no such
// view can stand for the archive; `kept` counts the records kept, and
// `positions` gets where each starts in `directory.records`, in order.
std::optional<std::string> DirectoryView(const ZipDirectory& directory, const NameTest& may_want,
                                         std::uint32_t* kept = nullptr,
                                         std::vector<std::uint32_t>* positions = nullptr);

// The offset of the local header a record of the directory names, as stored
// in the record; nothing when it is in a zip64 field.
std::optional<std::uint64_t> LocalHeaderOffset(const ZipDirectory& directory,
                                               std::uint32_t position);
// The local header offset of every record, in order; 0xFFFFFFFF where it is
// in a zip64 field.
std::vector<std::uint32_t> LocalHeaderOffsets(const ZipDirectory& directory);

}  // namespace archiver
