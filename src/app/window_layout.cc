/*
 * Describes the main window's sixteen controls in one table, each with its role, name, kind,
 * position, size and starting text, plus the order in which the keyboard moves focus through them.
 * LayoutOf finds a control's entry by role. The cue labels sit just beside their boxes:
 * ChampionCue starts at x 6 and is 56 wide, so it ends at 62, two short of ChampionEdit at 64.
 */
#include "app/main_window.h"
#include "base/messages.h"

namespace skinpack {

// The first five controls stand where they always stood; what came later is
// placed around them: the cue labels left of and above the boxes, the
// installed list below, the search and the skin list to the right.
const std::array<ControlLayout, 16> kWindowLayout = {{
    {ControlRole::kSkinNameLabel, "SkinNameLabel", ControlKind::kLabel, 168, 111, 104, 24, ""},
    {ControlRole::kGameFolderEdit, "GameFolderEdit", ControlKind::kEdit, 24, 24, 248, 32,
     messages::kDefaultGameFolder},
    {ControlRole::kMakePackButton, "MakePackButton", ControlKind::kButton, 64, 136, 80, 32,
     messages::kMakePackButton},
    {ControlRole::kSkinNumberEdit, "SkinNumberEdit", ControlKind::kEdit, 64, 112, 80, 20, "1"},
    {ControlRole::kChampionEdit, "ChampionEdit", ControlKind::kEdit, 64, 80, 80, 20, "Jinx"},
    {ControlRole::kGameFolderCue, "GameFolderCue", ControlKind::kLabel, 24, 4, 248, 18,
     messages::kGameFolderCue},
    {ControlRole::kChampionCue, "ChampionCue", ControlKind::kLabel, 6, 80, 56, 20,
     messages::kChampionCue},
    {ControlRole::kSkinNumberCue, "SkinNumberCue", ControlKind::kLabel, 6, 112, 56, 20,
     messages::kSkinNumberCue},
    {ControlRole::kChampionNameLabel, "ChampionNameLabel", ControlKind::kLabel, 152, 80, 144, 20,
     ""},
    {ControlRole::kBrowseButton, "BrowseButton", ControlKind::kButton, 280, 24, 64, 32,
     messages::kBrowseButton},
    {ControlRole::kSearchCue, "SearchCue", ControlKind::kLabel, 356, 4, 240, 18,
     messages::kSearchCue},
    {ControlRole::kSearchEdit, "SearchEdit", ControlKind::kEdit, 356, 24, 240, 24, ""},
    {ControlRole::kSkinList, "SkinList", ControlKind::kList, 356, 56, 240, 332, ""},
    {ControlRole::kInstalledCue, "InstalledCue", ControlKind::kLabel, 24, 184, 248, 18,
     messages::kInstalledCue},
    {ControlRole::kInstalledList, "InstalledList", ControlKind::kList, 24, 204, 320, 148, ""},
    {ControlRole::kRemoveButton, "RemoveButton", ControlKind::kButton, 24, 358, 80, 30,
     messages::kRemoveButton},
}};

// Holds exactly the nine controls that are not labels, so the seven cue and name labels never take
// focus. The boxes come first, top to bottom, then the buttons and lists, with the search and skin
// list on the right side last.
const std::array<ControlRole, 9> kTabOrder = {{
    ControlRole::kGameFolderEdit,
    ControlRole::kChampionEdit,
    ControlRole::kSkinNumberEdit,
    ControlRole::kMakePackButton,
    ControlRole::kBrowseButton,
    ControlRole::kInstalledList,
    ControlRole::kRemoveButton,
    ControlRole::kSearchEdit,
    ControlRole::kSkinList,
}};

// Searches the table's entries in turn. A role with no entry yields the first entry, the skin name
// label, rather than failing, so callers always get a valid reference.
const ControlLayout& LayoutOf(ControlRole role) {
  for (const ControlLayout& control : kWindowLayout) {
    if (control.role == role) return control;
  }
  return kWindowLayout[0];
}

}  // namespace skinpack
