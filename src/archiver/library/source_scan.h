// What `a` adds: the files and folders its names stand for, in a stable
// order, with the entry names they get in the archive.
#pragma once

#include "archiver/archiver_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace archiver {

// One file or folder to add. A few bytes each: `a` keeps every item until
// the archive is written, and a skin may have 100,000 files. The path and
// the entry name are made on demand from the item's folder and its own name.
struct SourceItem {
  enum class Kind : std::uint8_t {
    kChild,        // `name` inside `folder`: its path and entry name below it
    kNamed,        // named on the command line: `folder` holds its whole path,
                   // and the entry name is `name` alone
    kFolderEntry,  // the entry of `folder` itself; no name of its own
  };
  std::uint32_t folder = 0;       // SourceScan::folders
  std::uint32_t name_offset = 0;  // the item's own name in SourceScan::names
  std::uint32_t name_length = 0;
  Kind kind = Kind::kChild;
  bool is_directory = false;
  std::uint64_t size = 0;  // files: the size when listed
};

struct SourceScan {
  struct Folder {
    std::string path;          // GBK path on disk
    std::string entry_prefix;  // its entry name, "" for the folder whose
                               // contents go to the archive's root
  };
  std::vector<SourceItem> items;
  std::vector<Folder> folders;
  std::string names;  // every item's own name, one after the other
  std::string error;  // the first problem; nothing may be added then
  Cause cause = Cause::kOther;

  // GBK path on disk (folder entries of a wildcard's parents have one too,
  // but nothing is read from it).
  std::string Path(const SourceItem& item) const;
  // GBK, components joined with "/", no final "/".
  std::string EntryName(const SourceItem& item) const;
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
