// Windows-form GBK paths on a POSIX file system: "\" and "/" both separate
// components (a run counts as one), a drive letter goes through Wine's drive
// mapping, a component missing with its exact case is looked up
// case-insensitively, and names are UTF-8 on disk.
#include <dirent.h>
#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "platform/posix/posix_internal.h"

namespace platform {
namespace posix {
namespace {

using gbk::FoldAscii;
using gbk::IsLeadByte;
using gbk::IsSeparator;
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A path split into its parts; "." and ".." are already applied.
struct PathParts {
  enum class Base { kRelative, kRoot, kDrive } base = Base::kRelative;
  char drive = 0;  // lower-case drive letter for Base::kDrive
  std::vector<Text> components;
  bool trailing_separator = false;
};

// Characters Windows refuses in a name (single-byte characters only; a trail
// byte of a double-byte character is never one of them).
bool IsReservedInName(const Text& component) {
  for (std::size_t i = 0; i < component.size(); ++i) {
    const char c = component[i];
    if (IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("*?\"<>|:", c) != nullptr) return true;
  }
  return false;
}

std::optional<PathParts> Split(const Text& path) {
  if (path.empty()) return std::nullopt;
  PathParts parts;
  std::size_t i = 0;
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    parts.base = PathParts::Base::kDrive;
    parts.drive = FoldAscii(path[0]);
    i = 2;
  } else if (IsSeparator(path[0])) {
    parts.base = PathParts::Base::kRoot;
  }
  Text component;
  auto finish_component = [&parts, &component] {
    if (component.empty() || component == ".") {
      // nothing: "." names the folder it stands in
    } else if (component == "..") {
      if (!parts.components.empty() && parts.components.back() != "..") {
        parts.components.pop_back();
      } else if (parts.base == PathParts::Base::kRelative) {
        parts.components.push_back(component);
      }  // ".." of a root is the root
    } else {
      parts.components.push_back(component);
    }
    component.clear();
  };
  // Scan in character steps: the trail byte of a double-byte character may be
  // 0x5C and is then no separator.
  bool last_was_separator = false;
  while (i < path.size()) {
    const char c = path[i];
    last_was_separator = IsSeparator(c);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      component.append(path, i, 2);
      i += 2;
    } else if (last_was_separator) {
      finish_component();
      ++i;
    } else {
      component += c;
      ++i;
    }
  }
  finish_component();
  parts.trailing_separator = last_was_separator;
  return parts;
}

std::string WinePrefix() {
  const char* prefix = getenv("WINEPREFIX");
  if (prefix != nullptr && *prefix != '\0') return prefix;
  const char* home = getenv("HOME");
  std::string home_folder = home != nullptr ? home : "";
  if (home_folder.empty()) {
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
      home_folder = user->pw_dir;
    }
  }
  return home_folder + "/.wine";
}

std::string BaseFolder(const PathParts& parts) {
  switch (parts.base) {
    case PathParts::Base::kRoot:
      return "/";
    case PathParts::Base::kDrive:
      // The final "/" makes the drive's link be followed even when the
      // path names the drive itself.
      return WinePrefix() + "/dosdevices/" + parts.drive + ":/";
    case PathParts::Base::kRelative:
      break;
  }
  return "";
}

// The entry of `folder` named `name` with its letter case: the exact name when
// it exists, else the first (in byte order) that differs only in ASCII case,
// else nullopt.
// `exact_missing`: the caller has just seen the exact name missing.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name,
                                     bool exact_missing = false) {
  if (!exact_missing) {
    struct stat info;
    const std::string exact = JoinNative(folder, name);
    if (lstat(exact.c_str(), &info) == 0) return name;
    if (errno != ENOENT) return std::nullopt;
  }
  if (auto listed = FindInListing(folder, name)) return *listed;
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(directory)) {
    const std::string candidate = entry->d_name;
    if (EqualsIgnoringAsciiCase(candidate, name) && (!found || candidate < *found)) {
      found = candidate;
    }
  }
  closedir(directory);
  return found;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (FoldAscii(a[k]) != FoldAscii(b[k])) return false;
  }
  return true;
}

std::string FoldAsciiCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

std::string JoinNative(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string NativeName::Full() const { return leaf.empty() ? parent : JoinNative(parent, leaf); }

std::string NativeName::FullAsGiven() const {
  return given.empty() ? parent : JoinNative(parent, given);
}

std::optional<NativeName> Resolve(const Text& path) {
  const std::optional<PathParts> parts = Split(path);
  if (!parts) return std::nullopt;
  std::vector<std::string> natives;
  natives.reserve(parts->components.size());
  for (const Text& component : parts->components) {
    if (IsReservedInName(component)) return std::nullopt;
    std::optional<std::string> native = GbkToUtf8Exact(component);
    if (!native) return std::nullopt;
    natives.push_back(std::move(*native));
  }
  NativeName name;
  name.trailing_separator = parts->trailing_separator;
  const std::string base = BaseFolder(*parts);
  if (natives.empty()) {
    name.parent = base.empty() ? "." : base;
    return name;
  }
  name.given = natives.back();
  name.leaf = natives.back();
  name.parent = base;
  for (std::size_t k = 0; k + 1 < natives.size(); ++k) {
    name.parent = JoinNative(name.parent, natives[k]);
  }

  // Most paths exist with the case they are given in: one lstat settles the
  // whole path, and one more its folder when only the last name is new.
  // Otherwise each component is looked up in turn.
  struct stat info;
  if (lstat(name.Full().c_str(), &info) == 0) return name;
  const bool exact_missing = errno == ENOENT;
  const bool parent_exact =
      natives.size() == 1 || ListingHolds(name.parent) || lstat(name.parent.c_str(), &info) == 0;
  if (parent_exact) {
    if (natives.back() != "..") {
      if (std::optional<std::string> found =
              FindEntry(name.parent, natives.back(), exact_missing)) {
        name.leaf = *found;
      } else {
        name.known_missing = exact_missing;
      }
    }
    return name;
  }

  name.parent = base;
  bool missing = false;  // once a folder is missing, nothing below it is looked up
  for (std::size_t k = 0; k + 1 < natives.size(); ++k) {
    std::string resolved = natives[k];
    if (!missing && natives[k] != "..") {
      if (std::optional<std::string> found = FindEntry(name.parent, natives[k])) {
        resolved = *found;
      } else {
        missing = true;
      }
    }
    name.parent = JoinNative(name.parent, resolved);
  }
  if (!missing && natives.back() != "..") {
    if (std::optional<std::string> found = FindEntry(name.parent, natives.back())) {
      name.leaf = *found;
    }
  }
  return name;
}

}  // namespace posix

std::string NativePath(const Text& path) {
  const std::optional<posix::NativeName> name = posix::Resolve(path);
  if (!name) return {};
  std::string native = name->Full();
  if (name->trailing_separator && native.back() != '/') native += '/';
  return native;
}

Text ProgramDirectory() {
  std::string executable(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", executable.data(), executable.size());
  if (length <= 0) return {};
  executable.resize(static_cast<std::size_t>(length));
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return {};
  return Utf8ToGbk(slash == 0 ? "/" : executable.substr(0, slash));
}

Text CurrentDirectory() {
  std::string folder(PATH_MAX, '\0');
  if (getcwd(folder.data(), folder.size()) == nullptr) return {};
  folder.resize(std::strlen(folder.c_str()));
  return Utf8ToGbk(folder);
}

bool SetCurrentDirectory(const Text& path) {
  const std::string native = NativePath(path);
  return !native.empty() && chdir(native.c_str()) == 0;
}

Text LocalAppDataDirectory() {
  std::string folder;
  const char* data_home = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  if (data_home != nullptr && data_home[0] == '/') {
    folder = data_home;
  } else if (home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.local/share";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::optional<Text> gbk = posix::Utf8ToGbkExact(folder);
  return folder.empty() || !gbk ? Text() : *gbk;
}

Text SettingsDirectory() {
  std::string folder;
  const char* config_home = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  if (config_home != nullptr && config_home[0] == '/') {
    folder = config_home;
  } else if (home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.config";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::optional<Text> gbk = posix::Utf8ToGbkExact(folder);
  return folder.empty() || !gbk ? Text() : *gbk;
}

std::vector<Text> FixedDriveRoots() { return {}; }

Text TempDirectory() {
  std::string folder = "/tmp";
  // A TMPDIR that GBK cannot spell would give a path that names nothing.
  const char* from_environment = getenv("TMPDIR");
  if (from_environment != nullptr && *from_environment != '\0' &&
      posix::Utf8ToGbkExact(from_environment)) {
    folder = from_environment;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") folder.clear();
  return *posix::Utf8ToGbkExact(folder) + "\\";
}

EntryKind Inspect(const Text& path) {
  const std::optional<posix::NativeName> name = posix::Resolve(path);
  if (!name || name->known_missing) return EntryKind::kMissing;
  struct stat info;
  if (lstat(name->Full().c_str(), &info) != 0) return EntryKind::kMissing;
  if (S_ISLNK(info.st_mode)) return EntryKind::kLink;
  if (S_ISDIR(info.st_mode)) return EntryKind::kDirectory;
  return name->trailing_separator ? EntryKind::kMissing : EntryKind::kFile;
}

}  // namespace platform
