// Entry names of zip archives as GBK texts, checked before anything is
// written under them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace archiver {

struct EntryPath {
  // The components under the output folder.
  std::vector<std::string> components;
  bool is_directory = false;
  // Why the entry must not be written anywhere; empty when it is safe.
  std::string refusal;
};

// Splits a GBK entry name and checks it: a name that climbs out with "..",
// starts at a root, names a drive or holds a ":" (a drive or an alternate
// stream on Windows) is refused, on every OS alike, and so is one whose
// component Windows would take for a device (CON, NUL, COM1, LPT1, ... with
// any extension) or strip of a final dot or blank. "." components are dropped.
EntryPath ParseEntryName(std::string_view gbk_name);

}  // namespace archiver
