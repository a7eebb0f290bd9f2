// The two wildcard matchers, side by side because they are not the same
// thing: a folder search's mask (FindFirstFile's rules, where "name.*" also
// takes "name") and an archive entry pattern's component (where ".*" wants a
// dot). Both step over whole GBK characters and fold only ASCII letters.
// Header only and free of OS headers: the seam's file search uses it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/gbk.h"

namespace wildcards {

// A folder search's mask, the last component of a FindFirstFile pattern:
// matched against the whole name, "*" any run of characters, "?" one. A rest
// of the mask that is "." and then only stars also matches the end of a name,
// so "*.*" and "name.*" take names without a dot.
class SearchMask {
 public:
  explicit SearchMask(std::string_view mask) : mask_(Characters(mask)) {}

  bool Matches(std::string_view name) const { return MatchFrom(0, Characters(name), 0); }

 private:
  // One character of a GBK text: one byte, or a lead byte and its trail byte.
  struct Character {
    char first = 0;
    char second = 0;
    bool wide = false;

    bool Is(char c) const { return !wide && first == c; }
    bool Matches(const Character& other) const {
      if (wide || other.wide)
        return wide == other.wide && first == other.first && second == other.second;
      return gbk::FoldAscii(first) == gbk::FoldAscii(other.first);
    }
  };

  static std::vector<Character> Characters(std::string_view text) {
    std::vector<Character> characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
      Character character{text[i], 0, false};
      if (gbk::IsLeadByte(text[i]) && i + 1 < text.size()) {
        character.second = text[++i];
        character.wide = true;
      }
      characters.push_back(character);
    }
    return characters;
  }

  bool IsDotStarTail(std::size_t at) const {
    if (at >= mask_.size() || !mask_[at].Is('.') || at + 1 == mask_.size()) return false;
    for (std::size_t k = at + 1; k < mask_.size(); ++k) {
      if (!mask_[k].Is('*')) return false;
    }
    return true;
  }

  bool MatchFrom(std::size_t m, const std::vector<Character>& name, std::size_t n) const {
    while (m < mask_.size()) {
      if (mask_[m].Is('*')) {
        while (m < mask_.size() && mask_[m].Is('*')) ++m;
        if (m == mask_.size()) return true;
        for (std::size_t k = n; k <= name.size(); ++k) {
          if (MatchFrom(m, name, k)) return true;
        }
        return false;
      }
      if (n == name.size()) return IsDotStarTail(m);
      if (!mask_[m].Is('?') && !mask_[m].Matches(name[n])) return false;
      ++m;
      ++n;
    }
    return n == name.size();
  }

  std::vector<Character> mask_;
};

// One component of an archive entry pattern against one component of an
// entry's path: "*" any run of characters, "?" one. Only the whole patterns
// "*" and "*.*" take every name; elsewhere "." is a plain character, so
// "name.*" does not take "name".
inline bool MatchesEntryComponent(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  const auto same_character = [&](std::size_t p, std::size_t p_length, std::size_t n,
                                  std::size_t n_length) {
    if (p_length != n_length) return false;
    if (p_length == 2) return pattern[p] == name[n] && pattern[p + 1] == name[n + 1];
    return gbk::FoldAscii(pattern[p]) == gbk::FoldAscii(name[n]);
  };
  // Greedy scan with one backtrack point, stepping over whole characters.
  std::size_t p = 0, n = 0;
  std::size_t star_p = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    const std::size_t name_length = gbk::CharLength(name, n);
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_n = n;
      continue;
    }
    if (p < pattern.size()) {
      const std::size_t pattern_length = gbk::CharLength(pattern, p);
      if ((pattern_length == 1 && pattern[p] == '?') ||
          same_character(p, pattern_length, n, name_length)) {
        p += pattern_length;
        n += name_length;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    p = star_p;
    star_n += gbk::CharLength(name, star_n);
    n = star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace wildcards
