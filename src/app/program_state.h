// The program-wide values: created at start-up, filled when the main window
// has been created, read and written by the window's handlers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "builder/make_skin_pack.h"
#include "data/ini_store.h"
#include "data/skin_catalog.h"

namespace skinpack {

// The hint texts, the tables, the archive list and the loop counter are the
// build's part, in BuildState.
struct ProgramState : BuildState {
  int SkinFound = 0;
  Text GameDirectory;

  // What the window's lists show, line by line, so a chosen line is known.
  std::vector<SkinRow> ListedSkins;
  Text ListedFor;  // the champion or search text the skin list was made for
  TextList InstalledChampions;
  // The per-user settings file (the last game folder); empty: none is kept.
  Text SettingsPath;
};

}  // namespace skinpack
