#include "app/window_handlers.h"

#include "base/files.h"
#include "base/messages.h"
#include "builder/make_skin_pack.h"
#include "builder/pack_records.h"
#include "data/archive_hints.h"
#include "data/builtin_tables.h"

namespace skinpack {

void OnWindowCreated(ProgramState& state, WindowPort& window) {
  // The hints of the game folder the window starts with; a build on another
  // folder reads that folder's hints.
  ReadArchiveHints(state, window.ControlText(ControlRole::kGameFolderEdit));
  Text skins = SkinsText();
  state.SkinTable.LoadText(skins);
  Text companions = CompanionText();
  state.CompanionTable.LoadText(companions);
  state.ChampionArchives = ChampionArchiveList();
}

void OnSkinNumberChanged(ProgramState& state, WindowPort& window) {
  // The key exactly as typed: no trimming, no change of case.
  const Text key = JoinTexts(window.ControlText(ControlRole::kChampionEdit), Text("["),
                             window.ControlText(ControlRole::kSkinNumberEdit), Text("]"));
  const Text display_name = state.SkinTable.Get("Skin_Name", key);
  if (display_name.empty()) {
    window.SetControlText(ControlRole::kSkinNameLabel, messages::kNoSuchSkin);
    state.SkinFound = 0;
  } else {
    window.SetControlText(ControlRole::kSkinNameLabel, display_name);
    state.SkinFound = 1;
  }
}

ClickOutcome OnMakePackClicked(ProgramState& state, WindowPort& window) {
  state.GameDirectory = window.ControlText(ControlRole::kGameFolderEdit);
  // The folder text is joined as it stands: one without its final separator
  // names no Characters.zip.
  if (!FileExists(state.GameDirectory + "Game\\Characters.zip")) {
    window.ShowMessage(messages::kWrongPath);
    return ClickOutcome::kWrongPath;
  }
  // Also takes an edited champion name into account.
  OnSkinNumberChanged(state, window);
  if (state.SkinFound != 1) return ClickOutcome::kUnknownSkin;

  // The build works on its own copies: events inside it may change the boxes.
  const Text champion = window.ControlText(ControlRole::kChampionEdit);
  const Text skin_number = window.ControlText(ControlRole::kSkinNumberEdit);
  const Text game_folder = state.GameDirectory;
  return MakeSkinPack(state, window, champion, skin_number, game_folder,
                      game_folder + "Game\\skinbase.zip", 1);
}

int OnStartupCheck(ProgramState& state, WindowPort& window) {
  const Text game_folder = window.ControlText(ControlRole::kGameFolderEdit);
  if (!FileExists(game_folder + "Game\\Characters.zip")) return 0;
  const PackCheck check = CheckPack(game_folder);
  if (check.failed || check.out_of_date.empty()) return 0;
  Text question = messages::kGameUpdatedPrefix;
  std::vector<SkinRecord> records;
  for (const OutOfDateSkin& skin : check.out_of_date) {
    question += "\n" + RecordedSkinText(skin.record);
    records.push_back(skin.record);
  }
  question += JoinTexts(Text("\n\n"), Text(messages::kAskRebuild));
  if (window.AskYesNo(question) && !window.QuitRequested()) {
    RefreshSkins(state, window, game_folder, records);
  }
  return static_cast<int>(check.out_of_date.size());
}

}  // namespace skinpack
