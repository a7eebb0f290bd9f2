/*
 * Turns command-line names into SourceScan items. A Scanner resolves each name as a wildcard, a
 * file, a folder or a link, and walks folders depth first through sorted listings. Each file and
 * folder becomes a compact item that points into a shared folder table and a shared names string.
 * parents_ runs beside scan_.folders, so a wildcard match deep in the tree can emit entries for
 * the folders above it. Only the first failure is kept, and items are deduplicated by their
 * case-folded entry names.
 */
#include "archiver/library/source_scan.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "archiver/library/gbk_path.h"
#include "archiver/library/wildcard.h"
#include "base/wildcards.h"
#include "archiver/library/zip_names.h"
#include "platform/platform.h"

namespace archiver {
namespace {

std::string Join(std::string_view first, std::string_view separator, std::string_view second) {
  std::string joined;
  joined.reserve(first.size() + separator.size() + second.size());
  joined.append(first).append(separator).append(second);
  return joined;
}

std::string Child(std::string_view folder, std::string_view name) {
  // No separator is added when EndsWithSeparator says the folder already ends in one, so no
  // doubled separator appears.
  return Join(folder, EndsWithSeparator(folder) ? "" : "\\", name);
}

std::string EntryChild(std::string_view prefix, std::string_view name) {
  // An empty prefix is the archive's root: the name stands alone, without a leading "/".
  return prefix.empty() ? std::string(name) : Join(prefix, "/", name);
}

// The entries of a folder, "." and ".." left out, sorted by name so that
// archives come out the same on every run.
std::vector<platform::FoundEntry> ListFolder(const std::string& folder) {
  std::vector<platform::FoundEntry> entries;
  platform::FoundEntry entry;
  auto search = platform::FindFirst(Child(folder, "*"), &entry);
  // A folder whose search cannot start gives no entries rather than an error.
  if (!search) return entries;
  do {
    if (entry.name != "." && entry.name != "..") entries.push_back(entry);
  } while (search->Next(&entry));
  // The sort is a plain byte comparison of the names, so the result does not depend on the order
  // of the listing.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return entries;
}

// Whether a folder search works there: it yields at least "." in any folder.
bool IsFolder(const std::string& path) {
  platform::FoundEntry entry;
  // This only checks whether the search can start; the entry it finds is discarded.
  return platform::FindFirst(Child(path, "*"), &entry) != nullptr;
}

class Scanner {
 public:
  explicit Scanner(bool recursive) : recursive_(recursive) {}

  void AddName(const std::string& name) {
    const std::string path = StripTrailingSeparators(name);
    std::vector<std::string> components = SplitPath(path);
    // Only the last component is checked for wildcard characters.
    if (!components.empty() && HasWildcardCharacters(components.back())) {
      AddWildcard(path, components.back());
      return;
    }
    // When the path splits into no components, own_name is empty, and a folder then gives only its
    // contents.
    const std::string own_name = components.empty() ? std::string() : components.back();
    switch (platform::Inspect(path)) {
      case platform::EntryKind::kMissing:
        Fail("Cannot find: " + name, Cause::kNotFound);
        return;
      case platform::EntryKind::kFile:
        AddFile(path, own_name);
        return;
      case platform::EntryKind::kDirectory:
        AddNamedFolder(name, path, own_name);
        return;
      case platform::EntryKind::kLink:
        // A link named on the command line is the caller's choice: follow it.
        if (IsFolder(path)) {
          AddNamedFolder(name, path, own_name);
        } else {
          AddFile(path, own_name);
        }
        return;
    }
  }

  SourceScan Take() {
    scan_.items.shrink_to_fit();
    scan_.names.shrink_to_fit();
    return std::move(scan_);
  }

 private:
  using Kind = SourceItem::Kind;

  void Fail(std::string message, Cause cause = Cause::kOther) {
    // Only the first failure is kept; later ones are ignored.
    if (!scan_.error.empty()) return;
    scan_.error = std::move(message);
    scan_.cause = cause;
  }

  std::uint32_t NewFolder(std::string path, std::string entry_prefix, std::uint32_t parent) {
    scan_.folders.push_back({std::move(path), std::move(entry_prefix)});
    parents_.push_back(parent);
    // The returned index is this folder's slot in both scan_.folders and parents_.
    return static_cast<std::uint32_t>(scan_.folders.size() - 1);
  }

  // A folder found in `parent`'s listing.
  std::uint32_t ChildFolder(std::uint32_t parent, const std::string& name) {
    const SourceScan::Folder& folder = scan_.folders[parent];
    return NewFolder(Child(folder.path, name), EntryChild(folder.entry_prefix, name), parent);
  }

  void AddNamedFolder(const std::string& name, const std::string& path,
                      const std::string& own_name) {
    // A trailing separator in the name as typed, or an own name that is empty, "." or "..", gives
    // a folder with an empty prefix: its contents land at the archive's root, with no entry for
    // the folder itself.
    if (EndsWithSeparator(name) || own_name.empty() || own_name == "." || own_name == "..") {
      AddContents(NewFolder(path, "", kNoParent));
    } else {
      const std::uint32_t folder = NewFolder(path, own_name, kNoParent);
      // The folder's own entry comes before its contents, and the contents get own_name as their
      // prefix.
      Add(Kind::kNamed, folder, own_name, true, 0);
      AddContents(folder);
    }
  }

  void AddWildcard(const std::string& path, const std::string& pattern) {
    // The folder part keeps everything before the last component.
    std::string folder = path.substr(0, path.size() - pattern.size());
    if (folder.empty()) folder = ".";
    const std::size_t before = scan_.items.size();
    AddMatches(NewFolder(folder, "", kNoParent), pattern);
    // Success is judged by whether items grew, so a match counts only if Add actually kept it.
    if (scan_.items.size() == before && scan_.error.empty()) Fail("No files match: " + path, Cause::kNotFound);
  }

  void AddMatches(std::uint32_t folder, const std::string& pattern) {
    for (const platform::FoundEntry& entry : ListFolder(scan_.folders[folder].path)) {
      if (wildcards::MatchesEntryComponent(pattern, entry.name)) {
        // A matching folder reached through a link is skipped.
        if (entry.is_directory && entry.is_link) continue;
        // Entries for the folders between the wildcard's folder and this one come first; Add's
        // deduplication keeps each of those entries only once.
        AddParents(folder);
        if (entry.is_directory) {
          AddChildFolder(folder, entry.name);
        } else {
          Add(Kind::kChild, folder, entry.name, false, entry.size);
        }
      } else if (recursive_ && entry.is_directory && !entry.is_link) {
        AddMatches(ChildFolder(folder, entry.name), pattern);
      }
    }
  }

  // Folder entries for the folders a match below the wildcard's folder lies
  // in, outermost first.
  void AddParents(std::uint32_t folder) {
    std::vector<std::uint32_t> chain;
    // The walk stops at the wildcard's own folder, whose parent is kNoParent; that folder gets no
    // entry, since its prefix is empty.
    for (std::uint32_t f = folder; parents_[f] != kNoParent; f = parents_[f]) chain.push_back(f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      Add(Kind::kFolderEntry, *it, {}, true, 0);
    }
  }

  void AddChildFolder(std::uint32_t parent, const std::string& name) {
    Add(Kind::kChild, parent, name, true, 0);
    // The item names the child within its parent; the child is then registered as a folder of its
    // own, so its contents can be listed.
    AddContents(ChildFolder(parent, name));
  }

  void AddContents(std::uint32_t folder) {
    for (const platform::FoundEntry& entry : ListFolder(scan_.folders[folder].path)) {
      // Stops at the first failure, so nothing more is added once the scan has failed.
      if (!scan_.error.empty()) return;
      if (entry.is_directory) {
        // Folder links are left out entirely, not even added as entries; file links fall to the
        // else branch and are added as files.
        if (!entry.is_link) AddChildFolder(folder, entry.name);
      } else {
        Add(Kind::kChild, folder, entry.name, false, entry.size);
      }
    }
  }

  // A file named on the command line; files found in folders come with their
  // sizes from the listing.
  void AddFile(const std::string& path, const std::string& entry_name) {
    // A named file is opened here to learn its size; if it cannot be opened or sized, the scan
    // fails with the platform's cause.
    auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyWriters);
    if (!file) {
      Fail("Cannot open file: " + path, LastFailureCause());
      return;
    }
    const std::int64_t size = file->Size();
    if (size < 0) {
      Fail("Cannot read file: " + path, LastFailureCause());
      return;
    }
    // Each named file gets its own folder slot holding its full path, which Path returns for
    // kNamed items.
    Add(Kind::kNamed, NewFolder(path, "", kNoParent), entry_name, false,
        static_cast<std::uint64_t>(size));
  }

  void Add(Kind kind, std::uint32_t folder, std::string_view name, bool is_directory,
           std::uint64_t size) {
    // Offsets and lengths are 32-bit, so the names string must stay within UINT32_MAX bytes.
    if (scan_.names.size() + name.size() > UINT32_MAX) {
      Fail("Too many files to add");
      return;
    }
    SourceItem item;
    item.folder = folder;
    item.name_offset = static_cast<std::uint32_t>(scan_.names.size());
    item.name_length = static_cast<std::uint32_t>(name.size());
    item.kind = kind;
    item.is_directory = is_directory;
    item.size = size;
    // The name is appended first because EntryName reads it from names.
    scan_.names += name;
    // A name reached twice (two sources overlapping) is added once.
    if (!seen_.insert(FoldCase(scan_.EntryName(item))).second) {
      scan_.names.resize(item.name_offset);
      return;
    }
    scan_.items.push_back(item);
  }

  // Marks a top-level folder, one made for a command-line name rather than found in a listing.
  static constexpr std::uint32_t kNoParent = UINT32_MAX;

  bool recursive_;
  SourceScan scan_;
  std::vector<std::uint32_t> parents_;  // beside scan_.folders
  std::unordered_set<std::string> seen_;
};

}  // namespace

std::string SourceScan::Path(const SourceItem& item) const {
  const Folder& folder = folders[item.folder];
  // kNamed and kFolderEntry items use their folder's own path.
  if (item.kind != SourceItem::Kind::kChild) return folder.path;
  return Child(folder.path, std::string_view(names).substr(item.name_offset, item.name_length));
}

std::string SourceScan::EntryName(const SourceItem& item) const {
  const std::string_view name = std::string_view(names).substr(item.name_offset, item.name_length);
  switch (item.kind) {
    case SourceItem::Kind::kChild:
      return EntryChild(folders[item.folder].entry_prefix, name);
    case SourceItem::Kind::kNamed:
      return std::string(name);
    case SourceItem::Kind::kFolderEntry:
      break;
  }
  // A folder entry's name is its folder's prefix.
  return folders[item.folder].entry_prefix;
}

SourceScan ScanSources(const std::vector<std::string>& names, bool recursive) {
  Scanner scanner(recursive);
  // Names are resolved in order; after a failure, later names are still resolved, but Fail keeps
  // only the first message.
  for (const std::string& name : names) scanner.AddName(name);
  return scanner.Take();
}

}  // namespace archiver
