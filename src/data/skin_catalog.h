// The built-in skin table as rows a player can read: every champion with each
// of its skins, for finding a skin without knowing its number.
#pragma once

#include <vector>

#include "app/text.h"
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

}  // namespace skinpack
