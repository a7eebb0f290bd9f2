// The built-in skin table as rows a player can read: every champion with each
// of its skins, for finding a skin without knowing its number.
#pragma once

#include <vector>

#include "base/text.h"
#include "data/ini_store.h"

namespace skinpack {

struct SkinRow {
  Text champion;      // internal name, as the table spells it
  int number = 0;     // 1 for the first alternative skin
  Text display_name;  // GBK
};

// The skins of `skins` (a store loaded with SkinsText) whose champion's
// internal name or whose display name contains `filter` (ASCII letters in
// either case); every skin when the filter is empty.
// Champions in alphabetical order (case aside), skins by number.
std::vector<SkinRow> FindSkins(const IniStore& skins, const Text& filter);

// Alphabetical order with ASCII letters in either case.
bool FoldedLess(const Text& a, const Text& b);

// "Jinx 1 黑帮狂花 金克丝"
Text SkinRowText(const SkinRow& row);

// The display name of the champion's skin number; empty when the table has none.
Text SkinDisplayName(const IniStore& skins, const Text& champion, int number);

// Whether two names are the same with ASCII letters in either case, as the
// game's file names are compared.
bool SameNameCaseAside(const Text& a, const Text& b);

// The champion of the table whose name equals `name` with ASCII letters in
// either case, spelt as the table spells it; empty when there is none.
Text ChampionNamed(const IniStore& skins, const Text& name);

// The champion's Chinese name as its skins spell it: the word after the last
// space that ends most of its display names (the first skin's on a tie), e.g.
// 金克丝 for Jinx; empty when no display name has a space.
Text ChampionChineseName(const IniStore& skins, const Text& champion);

// "金克丝 Jinx"
Text ChampionTitle(const IniStore& skins, const Text& champion);

// The champions a player's text names: the internal name in any letter case
// or the Chinese name, whole; failing that, every champion whose internal
// name (case aside) or Chinese name contains the text. Alphabetical; empty for
// an empty text or no match; more than one when the text is ambiguous.
TextList ChampionsMatching(const IniStore& skins, const Text& text);

}  // namespace skinpack
