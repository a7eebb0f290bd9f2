#include "data/skin_catalog.h"

#include <algorithm>

namespace skinpack {
namespace {

constexpr char kCountSection[] = "Skin_Number";
constexpr char kNameSection[] = "Skin_Name";

bool Contains(const Text& text, const Text& sought) {
  return FindText(text, sought, std::nullopt, /*case_insensitive=*/true) != -1;
}

}  // namespace

bool FoldedLess(const Text& a, const Text& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) < lower(y);
  });
}

std::vector<SkinRow> FindSkins(const IniStore& skins, const Text& filter) {
  TextList champions;
  skins.KeyNames(kCountSection, champions);
  std::sort(champions.begin(), champions.end(), FoldedLess);
  std::vector<SkinRow> rows;
  for (const Text& champion : champions) {
    const bool champion_matches = filter.empty() || Contains(champion, filter);
    // Counts are one digit in the table; the names are the truth either way.
    for (int number = 1;; ++number) {
      const Text name = SkinDisplayName(skins, champion, number);
      if (name.empty()) break;
      if (champion_matches || Contains(name, filter)) rows.push_back({champion, number, name});
    }
  }
  return rows;
}

Text SkinDisplayName(const IniStore& skins, const Text& champion, int number) {
  return skins.Get(kNameSection,
                   JoinTexts(champion, Text("["), ToText(std::int64_t{number}), Text("]")));
}

bool SameNameCaseAside(const Text& a, const Text& b) {
  return a.size() == b.size() &&
         (a.empty() || FindText(a, b, std::nullopt, /*case_insensitive=*/true) == 1);
}

Text SkinRowText(const SkinRow& row) {
  return JoinTexts(row.champion, Text(" "), ToText(std::int64_t{row.number}), Text(" "),
                   row.display_name);
}

Text ChampionNamed(const IniStore& skins, const Text& name) {
  TextList champions;
  skins.KeyNames(kCountSection, champions);
  for (const Text& champion : champions) {
    if (SameNameCaseAside(champion, name)) return champion;
  }
  return Text();
}

}  // namespace skinpack
