// The entries of an open archive that wildcards select, shared by the
// commands that pick entries by name (x, d, l).
#pragma once

#include <zip.h>

#include <string>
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

}  // namespace archiver
