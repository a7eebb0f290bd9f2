/*
 * Runs the portable handlers behind the main window's controls; they act on ProgramState and reach
 * the window only through WindowPort. OnWindowCreated picks the starting game folder, reads the
 * hints and the built-in tables, then fills the champion title, the skin list and the installed
 * list. The change handlers keep the skin-name label, SkinFound and the lists in step with the
 * boxes. ListedSkins and InstalledChampions hold the shown lines in order, so a selected index
 * maps back to its row. ListedFor keeps the skin list from being rebuilt for an unchanged input.
 */
#include "app/window_handlers.h"

#include "base/files.h"
#include "base/messages.h"
#include "builder/failure_messages.h"
#include "builder/make_skin_pack.h"
#include "builder/pack_contents.h"
#include "builder/pack_records.h"
#include "data/archive_hints.h"
#include "data/builtin_tables.h"
#include "data/skin_catalog.h"
#include "platform/platform.h"

namespace skinpack {
namespace {

constexpr char kSettingsSection[] = "skinpack";
constexpr char kGameFolderKey[] = "GameFolder";

// The folder must already end in a separator, because nothing is inserted before "Game\\".
bool HoldsGame(const Text& game_folder) {
  return !game_folder.empty() && FileExists(game_folder + "Game\\Characters.zip");
}

Text PackPath(const Text& game_folder) { return game_folder + "Game\\skinbase.zip"; }

Text WithSeparator(const Text& folder) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
  return folder + "\\";
}

// Writes the settings file only when the stored folder differs, and never when no settings file is
// kept.
void RememberGameFolder(const ProgramState& state, const Text& game_folder) {
  if (state.SettingsPath.empty()) return;
  IniStore settings;
  settings.LoadFile(state.SettingsPath);
  if (settings.Get(kSettingsSection, kGameFolderKey) == game_folder) return;
  settings.Set(kSettingsSection, kGameFolderKey, game_folder);
  settings.SaveFile(state.SettingsPath);
}

// The folder the window starts with: the one used last; on a first start
// whose default folder holds no game, the first install found in the usual
// places of each fixed drive.
Text StartingGameFolder(const ProgramState& state, const Text& default_folder) {
  if (!state.SettingsPath.empty()) {
    IniStore settings;
    settings.LoadFile(state.SettingsPath);
    const Text remembered = settings.Get(kSettingsSection, kGameFolderKey);
    // A remembered folder is returned even if it no longer holds the game.
    if (!remembered.empty()) return remembered;
  }
  if (HoldsGame(default_folder)) return default_folder;
  static const char* const kUsualPlaces[] = {
      "英雄联盟\\",
      "Program Files\\英雄联盟\\",
      "Program Files (x86)\\英雄联盟\\",
  };
  for (const Text& drive : platform::FixedDriveRoots()) {
    for (const char* place : kUsualPlaces) {
      // The places are written here as UTF-8 and converted, because the program's folder texts are
      // GBK.
      const Text folder = drive + platform::Utf8ToGbk(place);
      if (HoldsGame(folder)) return folder;
    }
  }
  return default_folder;
}

// When several champions are listed, each line names its champion; for a single champion a line is
// just the number and the name. ListedSkins keeps the rows in line order so that a selected index
// finds its row.
void ShowSkinRows(ProgramState& state, WindowPort& window, std::vector<SkinRow> rows,
                  bool with_champion) {
  TextList lines;
  for (const SkinRow& row : rows) {
    lines.push_back(with_champion ? SkinRowText(row)
                                  : JoinTexts(ToText(std::int64_t{row.number}), Text(" "),
                                              row.display_name));
  }
  state.ListedSkins = std::move(rows);
  window.SetListLines(ControlRole::kSkinList, lines);
}

// Numbers run from 1 and stop at the first number with no display name. If a champion has skins 1,
// 2 and 4, only 1 and 2 are listed.
std::vector<SkinRow> SkinsOf(const ProgramState& state, const TextList& champions) {
  std::vector<SkinRow> rows;
  for (const Text& champion : champions) {
    for (int number = 1;; ++number) {
      const Text name = SkinDisplayName(state.SkinTable, champion, number);
      if (name.empty()) break;
      rows.push_back({champion, number, name});
    }
  }
  return rows;
}

// The skin list follows the search box, or when that is empty the champion box.
void RefreshSkinList(ProgramState& state, WindowPort& window) {
  const Text search = window.ControlText(ControlRole::kSearchEdit);
  if (!search.empty()) {
    // The prefix keeps a search text from matching a champion key of the same letters: "search:X"
    // never equals "champions:X,".
    const Text listed_for = "search:" + search;
    if (state.ListedFor == listed_for) return;
    state.ListedFor = listed_for;
    ShowSkinRows(state, window, FindSkins(state.SkinTable, search), true);
    return;
  }
  const TextList champions =
      ChampionsMatching(state.SkinTable, window.ControlText(ControlRole::kChampionEdit));
  // Every matching champion is followed by a comma, as in "champions:A,B,". No match gives
  // "champions:" and an empty list.
  Text listed_for = "champions:";
  for (const Text& champion : champions) listed_for += champion + ",";
  // The same list again would lose the line the player just chose.
  if (state.ListedFor == listed_for) return;
  state.ListedFor = listed_for;
  ShowSkinRows(state, window, SkinsOf(state, champions), champions.size() > 1);
}

}  // namespace

// Empty unless exactly one champion matches, so for an ambiguous or unknown text the callers use
// the typed text.
Text ResolvedChampion(const ProgramState& state, const Text& typed) {
  const TextList champions = ChampionsMatching(state.SkinTable, typed);
  return champions.size() == 1 ? champions.front() : Text();
}

void OnWindowCreated(ProgramState& state, WindowPort& window) {
  const Text default_folder = window.ControlText(ControlRole::kGameFolderEdit);
  const Text starting_folder = StartingGameFolder(state, default_folder);
  if (starting_folder != default_folder) {
    window.SetControlText(ControlRole::kGameFolderEdit, starting_folder);
  }
  // The hints of the game folder the window starts with; a build on another
  // folder reads that folder's hints.
  ReadArchiveHints(state, window.ControlText(ControlRole::kGameFolderEdit));
  // The tables are loaded before OnChampionChanged, because the title and the skin list are looked
  // up in SkinTable.
  Text skins = SkinsText();
  state.SkinTable.LoadText(skins);
  Text companions = CompanionText();
  state.CompanionTable.LoadText(companions);
  state.ChampionArchives = ChampionArchiveList();
  OnChampionChanged(state, window);
  RefreshInstalledList(state, window);
}

void OnSkinNumberChanged(ProgramState& state, WindowPort& window) {
  // The champion as the table spells it when the box names one; otherwise the
  // box's text, exactly as typed. The number is taken exactly as typed.
  const Text typed = window.ControlText(ControlRole::kChampionEdit);
  const Text resolved = ResolvedChampion(state, typed);
  // With the box at "3" the key is the champion followed by "[3]". The number is not normalised,
  // so "03" finds nothing even where "3" does.
  const Text key = JoinTexts(resolved.empty() ? typed : resolved, Text("["),
                             window.ControlText(ControlRole::kSkinNumberEdit), Text("]"));
  const Text display_name = state.SkinTable.Get("Skin_Name", key);
  if (display_name.empty()) {
    window.SetControlText(ControlRole::kSkinNameLabel, messages::kNoSuchSkin);
    // OnMakePackClicked checks SkinFound before it starts a build.
    state.SkinFound = 0;
  } else {
    window.SetControlText(ControlRole::kSkinNameLabel, display_name);
    state.SkinFound = 1;
  }
}

void OnChampionChanged(ProgramState& state, WindowPort& window) {
  const TextList champions =
      ChampionsMatching(state.SkinTable, window.ControlText(ControlRole::kChampionEdit));
  Text title;
  if (champions.size() == 1) {
    title = ChampionTitle(state.SkinTable, champions.front());
  } else if (champions.empty()) {
    title = messages::kNoSuchChampion;
  } else {
    title = messages::kSeveralChampions;
  }
  window.SetControlText(ControlRole::kChampionNameLabel, title);
  RefreshSkinList(state, window);
}

void OnSearchChanged(ProgramState& state, WindowPort& window) { RefreshSkinList(state, window); }

void OnSkinListChosen(ProgramState& state, WindowPort& window) {
  const int line = window.SelectedLine(ControlRole::kSkinList);
  if (line < 0 || line >= static_cast<int>(state.ListedSkins.size())) return;
  // The row is copied rather than referenced, because setting the boxes may run handlers that
  // replace ListedSkins.
  const SkinRow row = state.ListedSkins[static_cast<std::size_t>(line)];
  window.SetControlText(ControlRole::kChampionEdit, row.champion);
  window.SetControlText(ControlRole::kSkinNumberEdit, ToText(std::int64_t{row.number}));
  // A window whose boxes report their changes has run these already; a second
  // run finds the same and keeps the list as it is.
  OnChampionChanged(state, window);
  OnSkinNumberChanged(state, window);
}

void RefreshInstalledList(ProgramState& state, WindowPort& window) {
  if (!window.ShowsLists()) return;
  const Text game_folder = window.ControlText(ControlRole::kGameFolderEdit);
  TextList champions;
  TextList lines;
  // A folder without the game shows an empty list and clears InstalledChampions.
  if (HoldsGame(game_folder)) {
    const PackListing listing = ListInstalled(state, PackPath(game_folder));
    for (const InstalledChampion& installed : listing.champions) {
      champions.push_back(installed.champion);
      // When the pack does not tell which skin a champion has, the champion's line carries a fixed
      // text instead of a skin.
      if (installed.skin) {
        lines.push_back(SkinRowText(
            {installed.champion, *installed.skin,
             SkinDisplayName(state.SkinTable, installed.champion, *installed.skin)}));
      } else {
        lines.push_back(JoinTexts(installed.champion, Text(" "), Text(messages::kSkinNotShown)));
      }
    }
  }
  // Kept in the same order as the shown lines, so OnRemoveClicked can turn a selected line into a
  // champion.
  state.InstalledChampions = champions;
  window.SetListLines(ControlRole::kInstalledList, lines);
}

void OnGameFolderChanged(ProgramState& state, WindowPort& window) {
  RefreshInstalledList(state, window);
}

void OnBrowseClicked(ProgramState& state, WindowPort& window) {
  const Text chosen = window.ChooseFolder(window.ControlText(ControlRole::kGameFolderEdit));
  if (chosen.empty()) return;
  const Text folder = WithSeparator(chosen);
  window.SetControlText(ControlRole::kGameFolderEdit, folder);
  // The box always takes the chosen folder, but it is remembered only when it holds the game.
  if (HoldsGame(folder)) RememberGameFolder(state, folder);
  RefreshInstalledList(state, window);
}

void OnRemoveClicked(ProgramState& state, WindowPort& window) {
  const int line = window.SelectedLine(ControlRole::kInstalledList);
  if (line < 0 || line >= static_cast<int>(state.InstalledChampions.size())) {
    window.ShowMessage(messages::kSelectInstalledFirst);
    return;
  }
  const Text champion = state.InstalledChampions[static_cast<std::size_t>(line)];
  const Text game_folder = window.ControlText(ControlRole::kGameFolderEdit);
  // The folder is checked again at click time, because the box may have been edited after the list
  // was filled.
  if (!HoldsGame(game_folder)) {
    window.ShowMessage(messages::kWrongPath);
    return;
  }
  if (!window.AskYesNo(JoinTexts(Text(messages::kConfirmRemovePrefix),
                                 ChampionTitle(state.SkinTable, champion),
                                 Text(messages::kConfirmRemoveSuffix)))) {
    return;
  }
  const RemoveResult result = RemoveChampion(state, champion, PackPath(game_folder));
  // The list is refreshed before the message, so it already shows the pack as it is now.
  RefreshInstalledList(state, window);
  window.ShowMessage(RemoveMessage(result, champion, PackPath(game_folder)));
}

ClickOutcome OnMakePackClicked(ProgramState& state, WindowPort& window) {
  state.GameDirectory = window.ControlText(ControlRole::kGameFolderEdit);
  // The folder text is joined as it stands: one without its final separator
  // names no Characters.zip.
  if (!FileExists(state.GameDirectory + "Game\\Characters.zip")) {
    window.ShowMessage(messages::kWrongPath);
    return ClickOutcome::kWrongPath;
  }
  // The folder is remembered as soon as it proves valid, even when the skin then turns out to be
  // unknown.
  RememberGameFolder(state, state.GameDirectory);
  // Also takes an edited champion name into account.
  OnSkinNumberChanged(state, window);
  // No message box here: the label already shows the no-such-skin text.
  if (state.SkinFound != 1) return ClickOutcome::kUnknownSkin;

  // The build works on its own copies: events inside it may change the boxes.
  const Text typed = window.ControlText(ControlRole::kChampionEdit);
  const Text resolved = ResolvedChampion(state, typed);
  const Text champion = resolved.empty() ? typed : resolved;
  const Text skin_number = window.ControlText(ControlRole::kSkinNumberEdit);
  const Text game_folder = state.GameDirectory;
  const ClickOutcome outcome = MakeSkinPack(state, window, champion, skin_number, game_folder,
                                            PackPath(game_folder), 1);
  // Once a quit has been requested during the build, the list is not refreshed.
  if (!window.QuitRequested()) RefreshInstalledList(state, window);
  return outcome;
}

// Returns how many recorded skins are out of date, whether or not the user agreed to rebuild them.
// It returns 0 when the folder holds no game, the check failed, or nothing is stale.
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
  // If a quit was requested while the question was open, the rebuild is skipped even after a Yes.
  if (window.AskYesNo(question) && !window.QuitRequested()) {
    RefreshSkins(state, window, game_folder, records);
  }
  return static_cast<int>(check.out_of_date.size());
}

}  // namespace skinpack
