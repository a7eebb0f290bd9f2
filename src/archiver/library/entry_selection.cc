/*
 * Picks the entries of an open libzip archive that the wildcards select. EntryGbkName gives each
 * entry's GBK name, either as a view of libzip's bytes or converted into a caller's buffer.
 * VisitSelectedEntries walks every index in archive order, using that name and reusing one buffer
 * for all entries. SelectEntries keeps a copy of each visited entry.
 */
#include "archiver/library/entry_selection.h"

#include "archiver/library/gbk_path.h"
#include "archiver/library/zip_names.h"

namespace archiver {

std::optional<std::string_view> EntryGbkName(zip_t* archive, zip_uint64_t index,
                                             std::string& converted) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (raw == nullptr) return std::nullopt;
  const std::string_view name(raw);
  // An ASCII name needs no conversion, so no copy is made; any other is written into `converted`,
  // which the next such call overwrites.
  if (IsAscii(name)) return name;
  converted = EntryNameAsGbk(archive, index);
  return converted;
}

void VisitSelectedEntries(zip_t* archive, const EntryWildcards& wildcards, bool recursive,
                          const std::function<void(zip_uint64_t, std::string_view)>& visit) {
  std::vector<std::string_view> components;
  // Shared by every entry, so a visited name's view holds only until the next index is read.
  std::string converted;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    // Archives hold tens of thousands of entries and few are wanted: the
    // name is matched where it lies.
    const std::optional<std::string_view> name = EntryGbkName(archive, index, converted);
    // An index libzip has no name for is skipped without a report.
    if (name && wildcards.Selects(*name, recursive, components)) visit(index, *name);
  }
}

std::vector<SelectedName> SelectEntries(zip_t* archive, const std::vector<std::string>& names,
                                        bool recursive) {
  std::vector<SelectedName> selected;
  VisitSelectedEntries(archive, EntryWildcards(names), recursive,
                       [&](zip_uint64_t index, std::string_view name) {
                         // The name is copied because the view dies with the call; a trailing
                         // separator marks a folder.
                         selected.push_back({index, std::string(name), EndsWithSeparator(name)});
                       });
  return selected;
}

}  // namespace archiver
