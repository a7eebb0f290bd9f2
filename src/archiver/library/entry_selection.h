// The entries of an open archive that wildcards select, shared by the
// commands that pick entries by name (x, d, l).
#pragma once

#include <zip.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/library/wildcard.h"

namespace archiver {

struct SelectedName {
  zip_uint64_t index;
  std::string name;   // GBK
  bool is_directory;  // the name ends with a separator
};

// The entries any of the wildcards selects (every entry when there is none),
// in the archive's order. With `recursive` a wildcard also matches below any
// folder.
std::vector<SelectedName> SelectEntries(zip_t* archive, const std::vector<std::string>& wildcards,
                                        bool recursive);

// The same entries handed one at a time, for a caller that keeps less than a
// name per entry: `gbk_name` is valid only during the call.
void VisitSelectedEntries(
    zip_t* archive, const EntryWildcards& wildcards, bool recursive,
    const std::function<void(zip_uint64_t index, std::string_view gbk_name)>& visit);

// The GBK name of an entry, as the selection sees it: a view of libzip's own
// bytes for an ASCII name, else of `converted`; nullopt when libzip has no
// name for the index. Asking again is cheap, so callers need not keep names.
std::optional<std::string_view> EntryGbkName(zip_t* archive, zip_uint64_t index,
                                             std::string& converted);

}  // namespace archiver
