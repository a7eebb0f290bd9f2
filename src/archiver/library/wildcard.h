// Wildcards that select archive entries: a path matched from the archive's
// root component by component, "*" and "?" within a component, ASCII letters
// in either case, "/" and "\" alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace archiver {

// Whether the pattern holds "*" or "?".
bool HasWildcardCharacters(std::string_view pattern);

class PathWildcard {
 public:
  explicit PathWildcard(std::string_view pattern);

  // Whether the entry with these path components is selected: the pattern's
  // components match the entry's first ones, so a pattern naming a folder
  // selects its whole subtree. When `recursive`, the match may also start
  // below any folder. An empty pattern selects nothing.
  bool Selects(const std::vector<std::string_view>& entry, bool recursive) const;
  bool Selects(const std::vector<std::string>& entry, bool recursive) const;

  // A quick test on the whole entry name: false only when no match is
  // possible, because a component without "*" or "?" appears nowhere in the
  // name (letter case aside). Among tens of thousands of entries it spares
  // splitting the names that cannot match.
  bool MaySelect(std::string_view entry_name) const;

 private:
  template <typename Component>
  bool SelectsComponents(const std::vector<Component>& entry, bool recursive) const;

  std::vector<std::string> components_;
  // The components without wildcard characters, deepest first and with ASCII
  // letters in lower case: deeper names tell entries apart sooner.
  std::vector<std::string> literals_;
};

// The wildcards of one command; none means every entry.
class EntryWildcards {
 public:
  explicit EntryWildcards(const std::vector<std::string>& names);

  // False only when no wildcard can select an entry of this name: the quick
  // test of PathWildcard::MaySelect, which spares the rest for most names.
  bool MaySelect(std::string_view gbk_name) const;
  // Whether a wildcard selects the entry of this name; `components` is
  // scratch space the caller reuses.
  bool Selects(std::string_view gbk_name, bool recursive,
               std::vector<std::string_view>& components) const;

 private:
  std::vector<PathWildcard> wildcards_;
};

}  // namespace archiver
