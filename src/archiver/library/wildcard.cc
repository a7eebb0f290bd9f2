/*
 * Matches GBK entry names against path wildcards. Each PathWildcard splits its pattern into
 * components and keeps the components without wildcards, ASCII-folded, as literals. MaySelect uses
 * those literals as a cheap substring prefilter before Selects matches component by component.
 * EntryWildcards tries a list of wildcards, treats an empty list as "*", and splits the entry name
 * only once, after the first wildcard whose prefilter passes.
 */
#include "archiver/library/wildcard.h"

#include "base/gbk.h"
#include "base/wildcards.h"
#include "archiver/library/gbk_path.h"

namespace archiver {
namespace {

using gbk::FoldAscii;

// Whether `needle` (already in lower case) occurs in `text` with ASCII letters
// in either case. Byte by byte: a trail byte that is a letter may fold where
// a character-wise match would not, which only lets more names through.
bool ContainsFolded(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (text.size() < needle.size()) return false;
  const char first = needle[0];
  // Only the first byte is compared against both cases; the bytes after it go through FoldAscii,
  // so the needle must already be folded.
  const char first_upper =
      first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (text[i] != first && text[i] != first_upper) continue;
    std::size_t k = 1;
    while (k < needle.size() && FoldAscii(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

}  // namespace

bool HasWildcardCharacters(std::string_view pattern) {
  // Steps by GBK character, so a trail byte equal to '*' or '?' is not taken for a wildcard.
  for (std::size_t i = 0; i < pattern.size(); i += gbk::CharLength(pattern, i)) {
    if (pattern[i] == '*' || pattern[i] == '?') return true;
  }
  return false;
}

PathWildcard::PathWildcard(std::string_view pattern) : components_(SplitPath(pattern)) {
  // "." names the folder it stands in; it adds nothing to the match.
  std::erase(components_, std::string("."));
  // Literals are collected from the last component backwards, so the last component's literal is
  // tested first.
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
    if (HasWildcardCharacters(*it)) continue;
    std::string literal = *it;
    for (char& c : literal) c = FoldAscii(c);
    literals_.push_back(std::move(literal));
  }
}

bool PathWildcard::MaySelect(std::string_view entry_name) const {
  for (const std::string& literal : literals_) {
    if (!ContainsFolded(entry_name, literal)) return false;
  }
  return true;
}

template <typename Component>
bool PathWildcard::SelectsComponents(const std::vector<Component>& entry, bool recursive) const {
  if (components_.empty() || entry.size() < components_.size()) return false;
  const std::size_t last_offset = recursive ? entry.size() - components_.size() : 0;
  for (std::size_t offset = 0; offset <= last_offset; ++offset) {
    std::size_t i = 0;
    while (i < components_.size() && wildcards::MatchesEntryComponent(components_[i], entry[offset + i])) ++i;
    if (i == components_.size()) return true;
  }
  return false;
}

bool PathWildcard::Selects(const std::vector<std::string_view>& entry, bool recursive) const {
  return SelectsComponents(entry, recursive);
}

bool PathWildcard::Selects(const std::vector<std::string>& entry, bool recursive) const {
  return SelectsComponents(entry, recursive);
}

EntryWildcards::EntryWildcards(const std::vector<std::string>& names) {
  for (const std::string& name : names) wildcards_.emplace_back(name);
  // No names means every entry.
  if (names.empty()) wildcards_.emplace_back("*");
}

bool EntryWildcards::MaySelect(std::string_view gbk_name) const {
  for (const PathWildcard& wildcard : wildcards_) {
    if (wildcard.MaySelect(gbk_name)) return true;
  }
  return false;
}

bool EntryWildcards::Selects(std::string_view gbk_name, bool recursive,
                             std::vector<std::string_view>& components) const {
  bool split = false;
  for (const PathWildcard& wildcard : wildcards_) {
    if (!wildcard.MaySelect(gbk_name)) continue;
    if (!split) {
      // The entry is split lazily, into the caller's buffer, and the split is reused for later
      // wildcards; it happens only once some wildcard's prefilter passes.
      SplitPathViews(gbk_name, components);
      split = true;
    }
    if (wildcard.Selects(components, recursive)) return true;
  }
  return false;
}

}  // namespace archiver
