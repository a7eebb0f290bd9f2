// The main window's handlers. Front ends call them from the window's events;
// they speak to the window only through WindowPort.
#pragma once

#include "app/main_window.h"
#include "app/program_state.h"
#include "builder/make_skin_pack.h"

namespace skinpack {

// The window and all its controls exist: read the archive hints of the game
// folder the window starts with, load the built-in tables.
void OnWindowCreated(ProgramState& state, WindowPort& window);
// The skin lookup: runs when the skin number changes (not for the initial
// text) and at the start of every build.
void OnSkinNumberChanged(ProgramState& state, WindowPort& window);
// The make button was clicked. Front ends of a window may ignore the result.
ClickOutcome OnMakePackClicked(ProgramState& state, WindowPort& window);
// Once the window shows at start: when the pack of the window's game folder
// holds skins built from game files that changed since (a game update), says
// so and asks whether to build them again; builds them on Yes. Silent when
// there is no pack, no record, nothing changed or the pack cannot be read.
// Returns how many skins were out of date.
int OnStartupCheck(ProgramState& state, WindowPort& window);

}  // namespace skinpack
