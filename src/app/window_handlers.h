// The main window's handlers. Front ends call them from the window's events;
// they speak to the window only through WindowPort.
#pragma once

#include "app/main_window.h"
#include "app/program_state.h"
#include "builder/make_skin_pack.h"

namespace skinpack {

// The window and all its controls exist: fill in the remembered game folder,
// read the archive hints of the game folder the window starts with, load the
// built-in tables, list the champion's skins and what the pack holds.
void OnWindowCreated(ProgramState& state, WindowPort& window);
// The skin lookup: runs when the skin number changes (not for the initial
// text) and at the start of every build.
void OnSkinNumberChanged(ProgramState& state, WindowPort& window);
// The champion box changed: name the champion it means and list its skins.
void OnChampionChanged(ProgramState& state, WindowPort& window);
// The search box changed: list the skins it finds (the champion's when empty).
void OnSearchChanged(ProgramState& state, WindowPort& window);
// A line of the skin list was chosen: it fills the champion and skin boxes.
void OnSkinListChosen(ProgramState& state, WindowPort& window);
// The game folder box changed: list what that folder's pack holds.
void OnGameFolderChanged(ProgramState& state, WindowPort& window);
// The browse button: the system's folder dialog fills the game folder box.
void OnBrowseClicked(ProgramState& state, WindowPort& window);
// The remove button: takes the selected champion out of the pack after asking.
void OnRemoveClicked(ProgramState& state, WindowPort& window);
// The make button was clicked. Front ends of a window may ignore the result.
ClickOutcome OnMakePackClicked(ProgramState& state, WindowPort& window);
// Once the window shows at start: when the pack of the window's game folder
// holds skins built from game files that changed since (a game update), says
// so and asks whether to build them again; builds them on Yes. Silent when
// there is no pack, no record, nothing changed or the pack cannot be read.
// Returns how many skins were out of date.
int OnStartupCheck(ProgramState& state, WindowPort& window);

// The champion the box's text names when it names exactly one; else empty.
Text ResolvedChampion(const ProgramState& state, const Text& typed);
// Lists the pack's champions in the installed list.
void RefreshInstalledList(ProgramState& state, WindowPort& window);

}  // namespace skinpack
