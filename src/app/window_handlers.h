// The main window's handlers. Front ends call them from the window's events;
// they speak to the window only through WindowPort.
#pragma once

#include "app/main_window.h"
#include "app/program_state.h"

namespace skinpack {

// How a click on the make button ended. The window shows the user everything
// itself; front ends without a window (the command line) turn this into an
// exit status.
enum class ClickOutcome {
  kWrongPath,          // no Game\Characters.zip in the game folder: "路径错误"
  kUnknownSkin,        // the champion/skin pair is not in the skin table
  kPackMade,           // the pack was written; the time message was shown
  kSkinFilesNotFound,  // no archive held the skin's folder; the pack is untouched
  kPackNotMade,        // the compression failed; its reason was shown
  kCancelled,          // the window was closed during the build; the pack is untouched
};

// The window and all its controls exist: read the archive hints of the game
// folder the window starts with, load the built-in tables.
void OnWindowCreated(ProgramState& state, WindowPort& window);
// The skin lookup: runs when the skin number changes (not for the initial
// text) and at the start of every build.
void OnSkinNumberChanged(ProgramState& state, WindowPort& window);
// The make button was clicked. Front ends of a window may ignore the result.
ClickOutcome OnMakePackClicked(ProgramState& state, WindowPort& window);

}  // namespace skinpack
