// Shared pieces of the POSIX seam: exact encoding conversion and the mapping
// of Windows-form GBK paths onto the native file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::posix {

// Exact conversions: nullopt when a character has no counterpart.
std::optional<std::string> GbkToUtf8Exact(const Text& gbk);
std::optional<Text> Utf8ToGbkExact(const std::string& utf8);

// A path mapped onto the native file system. Every component but the last
// is resolved (an existing entry that matches with another letter case is
// taken); the last one is resolved too, and also kept as it was given.
struct NativeName {
  std::string parent;  // native folder ("" = the current directory)
  std::string leaf;    // native last component; empty for a root
  std::string given;   // the last component as given (UTF-8)
  bool trailing_separator = false;
  // Resolve saw that nothing is at parent + leaf in any letter case.
  bool known_missing = false;

  // parent + leaf, without a trailing separator.
  std::string Full() const;
  // parent + given: the name a new entry gets.
  std::string FullAsGiven() const;
};

// Nullopt for an empty path and for a path that cannot name an entry on
// Windows (a wildcard or other reserved character, or bytes that are no GBK).
std::optional<NativeName> Resolve(const Text& path);

// Joins a native folder ("" = current directory) and a name.
std::string JoinNative(const std::string& folder, const std::string& name);

// The folder listings of the thread's LookupScope; null without one.
class FolderListings;
FolderListings* ActiveListings();

// What the calls of this thread change on disk, told to its listings (no-ops
// without a scope). Paths are native, as Resolve gives them.
void NoteCreated(const std::string& native_path);
void NoteFolderCreated(const std::string& native_path);  // a new, empty folder
void NoteRemoved(const std::string& native_path);
void NoteTreeChanged();  // a folder moved or went: forget every listing

// Case-insensitive lookup through the listings: the entry of `folder` whose
// name equals `name` in ASCII letter case, the least in byte order, once the
// exact name is known to be missing. The outer nullopt: no scope, or the
// folder cannot be read; the caller looks itself.
std::optional<std::optional<std::string>> FindInListing(const std::string& folder,
                                                        const std::string& name);
// Whether the scope holds the listing of `folder`, which then exists.
bool ListingHolds(const std::string& folder);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
std::string FoldAsciiCase(std::string_view name);

}  // namespace platform::posix
