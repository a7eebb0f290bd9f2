// The entries of an open archive that wildcards select, shared by the
// commands that pick entries by name (x, d, l).
#pragma once

#include <zip.h>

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

// The wildcards of one command; none means every entry.
class EntryWildcards {
 public:
  explicit EntryWildcards(const std::vector<std::string>& names);

  // False only when no wildcard can select an entry of this name: the quick
  // test of PathWildcard::MaySelect, which spares the rest for most names.
  bool MaySelect(std::string_view gbk_name) const;
  // Whether a wildcard selects the entry of this name; `components` is
  // scratch space the caller reuses.
  bool Selects(std::string_view gbk_name, bool recursive,
               std::vector<std::string_view>& components) const;

 private:
  std::vector<PathWildcard> wildcards_;
};

// The entries any of the wildcards selects (every entry when there is none),
// in the archive's order. With `recursive` a wildcard also matches below any
// folder.
std::vector<SelectedName> SelectEntries(zip_t* archive, const std::vector<std::string>& wildcards,
                                        bool recursive);

}  // namespace archiver
