// Shared pieces of the POSIX seam: exact encoding conversion and the mapping
// of Windows-form GBK paths onto the native file system.
#pragma once

#include <optional>
#include <string>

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

}  // namespace platform::posix
