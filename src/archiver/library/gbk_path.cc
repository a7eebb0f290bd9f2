/*
 * Splits, tests, trims, case-folds and joins GBK path texts. The scanning functions step one
 * character at a time with gbk::CharLength and test for a separator only at a character's first
 * byte, so a "\" that is the second byte of a double-byte character never splits or ends a path.
 */
#include "archiver/library/gbk_path.h"

namespace archiver {

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> components;
  std::string current;
  // Runs of separators, and leading or trailing ones, leave `current` empty and add nothing:
  // "\a//b\" gives {"a", "b"}.
  for (std::size_t i = 0; i < path.size();) {
    if (IsSeparatorAt(path, i)) {
      if (!current.empty()) components.push_back(std::move(current));
      current.clear();
      ++i;
      continue;
    }
    const std::size_t length = gbk::CharLength(path, i);
    current.append(path.substr(i, length));
    i += length;
  }
  if (!current.empty()) components.push_back(std::move(current));
  return components;
}

// The views point into `path`'s storage, so they stay usable only while that storage does; the
// vector is cleared first so one vector can serve many calls.
void SplitPathViews(std::string_view path, std::vector<std::string_view>& components) {
  components.clear();
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < path.size()) {
    if (IsSeparatorAt(path, i)) {
      if (i > start) components.push_back(path.substr(start, i - start));
      // The separator is one byte, so the next component starts just past it.
      start = ++i;
    } else {
      i += gbk::CharLength(path, i);
    }
  }
  if (path.size() > start) components.push_back(path.substr(start));
}

bool StartsWithSeparator(std::string_view path) { return !path.empty() && IsSeparatorAt(path, 0); }

bool EndsWithSeparator(std::string_view path) {
  bool last_is_separator = false;
  // The scan has to start at the front: the last byte alone may be the second half of a GBK
  // character.
  for (std::size_t i = 0; i < path.size(); i += gbk::CharLength(path, i)) {
    last_is_separator = IsSeparatorAt(path, i);
  }
  return last_is_separator;
}

std::string StripTrailingSeparators(std::string_view path) {
  // End of the last character that is not a separator.
  std::size_t keep = 0;
  // For "a\b\\", `keep` is 1 after "a" and 3 after "b", so the result is "a\b".
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = gbk::CharLength(path, i);
    if (!IsSeparatorAt(path, i)) keep = i + length;
    i += length;
  }
  // Nothing to strip, the empty path included (keep 0 equals size 0).
  if (keep == path.size()) return std::string(path);
  const bool is_drive = keep == 2 && path[1] == ':';
  // `keep` is 0 here only for a path made of separators: "///" keeps "/", and "C:\\" (keep 2, ":"
  // second) keeps "C:\".
  if (keep == 0 || is_drive) keep += 1;  // "/" or "C:\" stay roots
  return std::string(path.substr(0, keep));
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size();) {
    const std::size_t length = gbk::CharLength(folded, i);
    // Only single-byte characters are folded; both bytes of a double-byte character stay as they
    // are, even when the second is an ASCII letter.
    if (length == 1) folded[i] = gbk::FoldAscii(folded[i]);
    i += length;
  }
  return folded;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string JoinPath(const std::vector<std::string>& components, char separator) {
  std::string joined;
  for (const std::string& component : components) {
    if (!joined.empty()) joined += separator;
    joined += component;
  }
  return joined;
}

}  // namespace archiver
