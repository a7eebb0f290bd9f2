// The program's built-in knowledge of the game: the known skins with their
// display names, the companion units of some champions, the champions with an
// archive of their own, and the marker every pack carries. Each call returns a
// fresh copy, since loading an INI text consumes it.
#pragma once

#include "base/text.h"

namespace skinpack {

// GBK INI text: section "Skin_Number" (champion=skin count, 124 rows), then
// section "Skin_Name" (champion[n]=display name, 577 rows). Lines are separated
// by CR LF, with none after the last.
Text SkinsText();
// GBK INI text: section "Skin_附属" with one row champion=unit,unit,... for
// each of 33 champions; every line ends in CR LF.
Text CompanionText();
// The champions whose files sit in an archive named after them.
TextList ChampionArchiveList();
// The 69 bytes of Skin.txt, without a line end or a terminating zero.
Bytes SkinMarkerBanner();

}  // namespace skinpack
