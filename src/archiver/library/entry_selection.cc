#include "archiver/library/entry_selection.h"

#include "archiver/library/gbk_path.h"
#include "archiver/library/zip_names.h"

namespace archiver {

std::vector<SelectedName> SelectEntries(zip_t* archive, const std::vector<std::string>& names,
                                        bool recursive) {
  const EntryWildcards wildcards(names);
  std::vector<SelectedName> selected;
  std::vector<std::string_view> components;
  std::string converted;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    // Archives hold tens of thousands of entries and few are wanted: the
    // name is matched where it lies, and copied only when selected.
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) continue;
    std::string_view name(raw);
    if (!IsAscii(name)) {
      converted = EntryNameAsGbk(archive, index);
      name = converted;
    }
    if (wildcards.Selects(name, recursive, components)) {
      selected.push_back({index, std::string(name), EndsWithSeparator(name)});
    }
  }
  return selected;
}

}  // namespace archiver
