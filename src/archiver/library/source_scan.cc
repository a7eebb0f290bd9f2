#include "archiver/library/source_scan.h"

#include <algorithm>
#include <unordered_set>

#include "archiver/library/gbk_path.h"
#include "archiver/library/wildcard.h"
#include "base/wildcards.h"
#include "platform/platform.h"

namespace archiver {
namespace {

std::string Child(const std::string& folder, const std::string& name) {
  return EndsWithSeparator(folder) ? folder + name : folder + "\\" + name;
}

std::string EntryChild(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + "/" + name;
}

// The entries of a folder, "." and ".." left out, sorted by name so that
// archives come out the same on every run.
std::vector<platform::FoundEntry> ListFolder(const std::string& folder) {
  std::vector<platform::FoundEntry> entries;
  platform::FoundEntry entry;
  auto search = platform::FindFirst(Child(folder, "*"), &entry);
  if (!search) return entries;
  do {
    if (entry.name != "." && entry.name != "..") entries.push_back(entry);
  } while (search->Next(&entry));
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return entries;
}

// Whether a folder search works there: it yields at least "." in any folder.
bool IsFolder(const std::string& path) {
  platform::FoundEntry entry;
  return platform::FindFirst(Child(path, "*"), &entry) != nullptr;
}

class Scanner {
 public:
  explicit Scanner(bool recursive) : recursive_(recursive) {}

  void AddName(const std::string& name) {
    const std::string path = StripTrailingSeparators(name);
    std::vector<std::string> components = SplitPath(path);
    if (!components.empty() && HasWildcardCharacters(components.back())) {
      AddWildcard(path, components.back());
      return;
    }
    const std::string own_name = components.empty() ? std::string() : components.back();
    switch (platform::Inspect(path)) {
      case platform::EntryKind::kMissing:
        Fail("Cannot find: " + name);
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

  SourceScan Take() { return std::move(scan_); }

 private:
  void Fail(std::string message) {
    if (scan_.error.empty()) scan_.error = std::move(message);
  }

  void AddNamedFolder(const std::string& name, const std::string& path,
                      const std::string& own_name) {
    if (EndsWithSeparator(name) || own_name.empty() || own_name == "." || own_name == "..") {
      AddContents(path, "");
    } else {
      AddFolder(path, own_name);
    }
  }

  void AddWildcard(const std::string& path, const std::string& pattern) {
    // The folder part keeps everything before the last component.
    std::string folder = path.substr(0, path.size() - pattern.size());
    if (folder.empty()) folder = ".";
    const std::size_t before = scan_.items.size();
    AddMatches(folder, pattern, "");
    if (scan_.items.size() == before && scan_.error.empty()) Fail("No files match: " + path);
  }

  void AddMatches(const std::string& folder, const std::string& pattern,
                  const std::string& prefix) {
    for (const platform::FoundEntry& entry : ListFolder(folder)) {
      const std::string path = Child(folder, entry.name);
      const std::string entry_name = EntryChild(prefix, entry.name);
      if (wildcards::MatchesEntryComponent(pattern, entry.name)) {
        if (entry.is_directory && entry.is_link) continue;
        AddParents(entry_name);
        if (entry.is_directory) {
          AddFolder(path, entry_name);
        } else {
          Add({entry_name, path, false, entry.size});
        }
      } else if (recursive_ && entry.is_directory && !entry.is_link) {
        AddMatches(path, pattern, entry_name);
      }
    }
  }

  // Folder entries for the folders a match below the wildcard's folder lies in.
  void AddParents(const std::string& entry_name) {
    for (std::size_t slash = entry_name.find('/'); slash != std::string::npos;
         slash = entry_name.find('/', slash + 1)) {
      Add({entry_name.substr(0, slash), {}, true, 0});
    }
  }

  void AddFolder(const std::string& path, const std::string& entry_name) {
    Add({entry_name, path, true, 0});
    AddContents(path, entry_name);
  }

  void AddContents(const std::string& folder, const std::string& prefix) {
    for (const platform::FoundEntry& entry : ListFolder(folder)) {
      if (!scan_.error.empty()) return;
      const std::string path = Child(folder, entry.name);
      const std::string entry_name = EntryChild(prefix, entry.name);
      if (entry.is_directory) {
        if (!entry.is_link) AddFolder(path, entry_name);
      } else {
        Add({entry_name, path, false, entry.size});
      }
    }
  }

  // A file named on the command line; files found in folders come with their
  // sizes from the listing.
  void AddFile(const std::string& path, const std::string& entry_name) {
    auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyWriters);
    if (!file) {
      Fail("Cannot open file: " + path);
      return;
    }
    const std::int64_t size = file->Size();
    if (size < 0) {
      Fail("Cannot read file: " + path);
      return;
    }
    Add({entry_name, path, false, static_cast<std::uint64_t>(size)});
  }

  void Add(SourceItem item) {
    // A name reached twice (two sources overlapping) is added once.
    if (!seen_.insert(FoldCase(item.entry_name)).second) return;
    scan_.items.push_back(std::move(item));
  }

  bool recursive_;
  SourceScan scan_;
  std::unordered_set<std::string> seen_;
};

}  // namespace

SourceScan ScanSources(const std::vector<std::string>& names, bool recursive) {
  Scanner scanner(recursive);
  for (const std::string& name : names) scanner.AddName(name);
  return scanner.Take();
}

}  // namespace archiver
