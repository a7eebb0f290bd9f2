// What `a` adds: the files and folders its names stand for, in a stable
// order, with the entry names they get in the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archiver {

struct SourceItem {
  std::string entry_name;  // GBK, components joined with "/", no final "/"
  std::string path;        // GBK path on disk
  bool is_directory = false;
  std::uint64_t size = 0;  // files: the size when listed
};

struct SourceScan {
  std::vector<SourceItem> items;
  std::string error;  // the first problem; nothing may be added then
};

// Resolves every name:
// - a folder with a final separator (or a run of them) gives its whole
//   contents, named relative to it;
// - a folder without one gives itself under its own name, and its contents;
// - a file gives itself under its bare name;
// - a last component with "*" or "?" gives the matching files (and matching
//   folders with their contents) of its folder, and with `recursive` those of
//   every folder below it as well.
// Files are not opened here: a file that cannot be read fails the run when
// the archive is written, which leaves the old archive as it was. Folders
// reached through a link are not entered: a link cycle would never end.
SourceScan ScanSources(const std::vector<std::string>& names, bool recursive);

}  // namespace archiver
