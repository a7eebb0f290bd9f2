#include "app/main_window.h"
#include "base/messages.h"

namespace skinpack {

const std::array<ControlLayout, 5> kWindowLayout = {{
    {ControlRole::kSkinNameLabel, "SkinNameLabel", ControlKind::kLabel, 168, 111, 104, 24, ""},
    {ControlRole::kGameFolderEdit, "GameFolderEdit", ControlKind::kEdit, 24, 24, 248, 32,
     messages::kDefaultGameFolder},
    {ControlRole::kMakePackButton, "MakePackButton", ControlKind::kButton, 64, 136, 80, 32,
     messages::kMakePackButton},
    {ControlRole::kSkinNumberEdit, "SkinNumberEdit", ControlKind::kEdit, 64, 112, 80, 20, "1"},
    {ControlRole::kChampionEdit, "ChampionEdit", ControlKind::kEdit, 64, 80, 80, 20, "Jinx"},
}};

const ControlLayout& LayoutOf(ControlRole role) {
  for (const ControlLayout& control : kWindowLayout) {
    if (control.role == role) return control;
  }
  return kWindowLayout[0];
}

}  // namespace skinpack
