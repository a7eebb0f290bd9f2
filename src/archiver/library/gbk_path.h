// Path texts as the archiver sees them: GBK bytes, "/" and "\" both separate
// components. A "\" may also be the second byte of a double-byte GBK
// character, so every scan here steps over whole characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk.h"

namespace archiver {

// Whether the character at `position` is a separator, "/" or "\".
inline bool IsSeparatorAt(std::string_view text, std::size_t position) {
  return gbk::IsSeparator(text[position]);
}

// The components of a path, separators (and runs of them) dropped.
std::vector<std::string> SplitPath(std::string_view path);
// The same as views into `path`, into a vector the caller reuses.
void SplitPathViews(std::string_view path, std::vector<std::string_view>& components);

// Whether the path starts with a separator / ends with one (a whole
// character, not the second byte of a GBK character).
bool StartsWithSeparator(std::string_view path);
bool EndsWithSeparator(std::string_view path);

// The path without its final separators. A root keeps one ("/" or "C:\"), so
// the result still names the same folder.
std::string StripTrailingSeparators(std::string_view path);

// ASCII letters lowered, double-byte characters kept as they are: the key
// under which Windows compares names.
std::string FoldCase(std::string_view text);

// Whether every byte is 7-bit.
bool IsAscii(std::string_view text);

// The components joined with `separator`.
std::string JoinPath(const std::vector<std::string>& components, char separator);

}  // namespace archiver
