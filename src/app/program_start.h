// Start-up and shut-down. A desktop front end implements WindowSystem and
// calls ProgramStart from its entry point.
#pragma once

#include "app/main_window.h"
#include "app/program_state.h"

namespace skinpack {

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Creates the main window and its controls from kWindowLayout (creation
  // order, initial texts), wires the events to the handlers of
  // window_handlers.h, then runs OnWindowCreated(state, window).
  virtual WindowPort& OpenMainWindow(ProgramState& state) = 0;
  // Runs the window's events until it is closed.
  virtual void RunMessageLoop() = 0;
  // Whether the program remembers the user's settings (the last game folder)
  // between runs: a desktop window does; the command line does not.
  virtual bool KeepsSettings() const { return false; }
};

// Makes the program's folder current, creates the program-wide values,
// releases the archiver library beside the program when it is missing, opens
// the main window and runs it; frees everything at the end. Returns 0.
int ProgramStart(WindowSystem& windows);

// The program-wide values: null before CreateGlobals and after FreeGlobals.
ProgramState* Globals();
// Creates them empty (two empty stores, an empty archive list, empty texts).
void CreateGlobals();
// Releases them; does nothing when there is nothing to release, so it may run
// both at the end of ProgramStart and as the exit routine.
void FreeGlobals();

}  // namespace skinpack
