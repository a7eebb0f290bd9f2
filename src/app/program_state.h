// The program-wide values: created at start-up, filled when the main window
// has been created, read and written by the window's handlers.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "builder/make_skin_pack.h"
#include "data/ini_store.h"

namespace skinpack {

// The hint texts, the tables, the archive list and the loop counter are the
// build's part, in BuildState.
struct ProgramState : BuildState {
  int SkinFound = 0;
  Text GameDirectory;
};

}  // namespace skinpack
