// The program-wide values: created at start-up, filled when the main window
// has been created, read and written by the window's handlers.
#pragma once

#include <cstdint>

#include "app/text.h"
#include "data/ini_store.h"

namespace skinpack {

struct ProgramState {
  IniStore SkinTable;
  int SkinFound = 0;
  Text TexturesHintText;
  Text GameDirectory;
  Text SkinsHintText;
  IniStore CompanionTable;
  TextList ChampionArchives;
  std::int32_t LoopCounter = 0;
  // The game folder the hint texts were last read from.
  Text HintsGameFolder;
};

}  // namespace skinpack
