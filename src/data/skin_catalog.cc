/*
 * Answers questions about the built-in skin table held in an IniStore: Skin_Number supplies the
 * champion names, and Skin_Name, keyed "Champion[n]", supplies each skin. Skin lists are built by
 * asking for numbers 1, 2, 3 and so on until a name is missing, so the counts are never read.
 * Player text is compared with ASCII letters in either case, and Chinese names are chosen by a
 * vote over the last words of the display names.
 */
#include "data/skin_catalog.h"

#include <algorithm>
#include <map>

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
    // Only 'A' to 'Z' are folded (adding 32 gives the lower case), so GBK bytes and every other
    // character compare by their char value.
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
      // A gap ends the skins: names for 1 and 3 without 2 list only skin 1.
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
  // With equal sizes, a case-insensitive match at position 1 covers the whole text; two empty
  // names count as the same.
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

Text ChampionChineseName(const IniStore& skins, const Text& champion) {
  // Some titles stand for the champion's whole name or end it without a
  // space; the usual last word wins.
  std::map<Text, int> votes;
  Text best;
  int best_votes = 0;
  for (int number = 1;; ++number) {
    const Text name = SkinDisplayName(skins, champion, number);
    if (name.empty()) break;
    const std::size_t space = name.rfind(' ');
    if (space == Text::npos || space + 1 == name.size()) continue;
    const Text word = name.substr(space + 1);
    const int count = ++votes[word];
    // The strict comparison keeps the word that first reached the top count: with last words P, Q,
    // Q, P the result is Q.
    if (count > best_votes) {
      best = word;
      best_votes = count;
    }
  }
  return best;
}

Text ChampionTitle(const IniStore& skins, const Text& champion) {
  const Text chinese = ChampionChineseName(skins, champion);
  return chinese.empty() ? champion : JoinTexts(chinese, Text(" "), champion);
}

TextList ChampionsMatching(const IniStore& skins, const Text& text) {
  if (text.empty()) return {};
  TextList champions;
  skins.KeyNames(kCountSection, champions);
  std::sort(champions.begin(), champions.end(), FoldedLess);
  TextList whole;
  TextList partial;
  for (const Text& champion : champions) {
    const Text chinese = ChampionChineseName(skins, champion);
    if (SameNameCaseAside(champion, text) || chinese == text) {
      whole.push_back(champion);
    } else if (Contains(champion, text) ||
               (!chinese.empty() && FindText(chinese, text) != -1)) {
      partial.push_back(champion);
    }
  }
  return whole.empty() ? partial : whole;
}

}  // namespace skinpack
