/*
 * Exercises the window's event handlers against a RecordingWindow, which holds the box texts,
 * lists, selections, dialog answers and chosen folder, and logs each message, label, question and
 * caption as a call string. Every fixture test runs OnWindowCreated first, so the skin and
 * companion tables and the champion archive list are loaded before any handler. The cases cover
 * several paths: skin lookup by champion and number, champion titles and skin lists, search and
 * choosing a line, the early exits of the make-pack and remove buttons, and the browse dialog. On
 * non-Windows builds a demo install runs the whole path of make, list, remember and remove through
 * the real archiver library.
 */
#include "app/window_handlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/messages.h"
#include "support/program_support.h"
#include "support/test_support.h"
#include "platform/platform.h"

namespace skinpack {
namespace {

using testing::Gbk;
using testing::MakeFolders;
using testing::RecordingWindow;
using testing::ScratchFolder;
using testing::WriteTestFile;

class WindowHandlersTest : public ::testing::Test {
 protected:
  // Creation runs once per test before any handler, so every test starts from loaded tables and
  // the window's initial texts.
  void SetUp() override { OnWindowCreated(state, window); }

  ProgramState state;
  RecordingWindow window;
};

TEST_F(WindowHandlersTest, CreationLoadsTablesAndShowsNothing) {
  EXPECT_EQ(state.SkinTable.KeyCount(), 701);
  EXPECT_EQ(state.CompanionTable.KeyCount(), 33);
  EXPECT_EQ(state.ChampionArchives,
            (TextList{"Aatrox.zip", "Azir.zip", "Jinx.zip", "Lucian.zip", "Yasuo.zip"}));
  // Hints come from the folder the window starts with.
  EXPECT_EQ(state.HintsGameFolder, window.texts[ControlRole::kGameFolderEdit]);
  // Creation itself logs no message, label or question, and no skin counts as found yet.
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(state.SkinFound, 0);
}

TEST_F(WindowHandlersTest, CreationReadsTheHintsOfTheInitialGameFolder) {
  ScratchFolder game;
  ASSERT_TRUE(MakeFolders(game / "Game"));
  ASSERT_TRUE(WriteTestFile(game / "Game\\ZipContentsHints.txt",
                            "CharacterSkins: Zyra,3 \r\nCharacterTextures: Zyra,2 \r\n"));
  ProgramState fresh;
  RecordingWindow started_elsewhere;
  // The folder is typed before creation, as if the window had opened on it; the hints file under
  // its Game folder is then read into both hint texts.
  started_elsewhere.Type(ControlRole::kGameFolderEdit, game.path());
  OnWindowCreated(fresh, started_elsewhere);
  EXPECT_EQ(fresh.HintsGameFolder, game.path());
  EXPECT_NE(fresh.SkinsHintText, "");
  EXPECT_NE(fresh.TexturesHintText, "");
}

TEST_F(WindowHandlersTest, SkinLookupTakesTheKeyExactlyAsTyped) {
  // The champion is given in UTF-8 and typed as GBK, the number exactly as typed; found is the
  // SkinFound the lookup must leave.
  struct Case {
    const char* champion;
    const char* number;
    const char* label_utf8;
    int found;
  } cases[] = {
      {"Jinx", "1", "黑帮狂花 金克丝", 1},     {"Jinx", "2", "神龙烈焰 金克丝", 1},
      {"Aatrox", "1", "仲裁圣骑 亚托克斯", 1}, {"Jinx", "3", "别逗 没这个皮肤", 0},
      {"Jinx", "0", "别逗 没这个皮肤", 0},     {"Jinx", "01", "别逗 没这个皮肤", 0},
      {"Jinx", "1 ", "别逗 没这个皮肤", 0},    {"jinx", "1", "黑帮狂花 金克丝", 1},
      {"金克丝", "1", "黑帮狂花 金克丝", 1},   {"JINX", "2", "神龙烈焰 金克丝", 1},
      {"金克", "1", "黑帮狂花 金克丝", 1},     {"安", "1", "别逗 没这个皮肤", 0},
      {"Jinx", "", "别逗 没这个皮肤", 0},      {"", "", "别逗 没这个皮肤", 0},
  };
  // The number is matched as text: "0", "01" and "1 " all miss where "1" hits. The champion
  // matches by internal name in any case, by Chinese name or by a part only one champion has. A
  // part several champions share, such as "安", finds nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.champion) + "[" + c.number + "]");
    window.Type(ControlRole::kChampionEdit, Gbk(c.champion));
    window.Type(ControlRole::kSkinNumberEdit, c.number);
    // A found flag left over from the case before must not survive.
    state.SkinFound = 1 - c.found;
    // Reads both boxes and writes the skin label and SkinFound together; a miss writes the
    // no-such-skin label and 0.
    OnSkinNumberChanged(state, window);
    EXPECT_EQ(window.texts[ControlRole::kSkinNameLabel], Gbk(c.label_utf8));
    EXPECT_EQ(state.SkinFound, c.found);
  }
}

// The game folder is refused when it lacks its trailing separator, does not exist or is empty,
// even though Game\Characters.zip exists under the right one.
TEST_F(WindowHandlersTest, WrongGameFolderShowsPathErrorAndNoLookup) {
  ScratchFolder game;
  ASSERT_TRUE(MakeFolders(game / "Game"));
  ASSERT_TRUE(WriteTestFile(game / "Game\\Characters.zip", "not looked into"));
  Text without_separator = game.path();
  // game.path() ends in a separator; without it the folder still exists, yet it must be refused.
  without_separator.pop_back();
  for (const Text& folder : {without_separator, game / "missing\\", Text()}) {
    SCOPED_TRACE(folder);
    RecordingWindow clicked;
    clicked.Type(ControlRole::kGameFolderEdit, folder);
    // The wrong-path message is the only call, and the skin label stays empty, so no lookup ran.
    EXPECT_EQ(OnMakePackClicked(state, clicked), ClickOutcome::kWrongPath);
    EXPECT_EQ(clicked.calls, (std::vector<Text>{Text("message ") + messages::kWrongPath}));
    EXPECT_EQ(clicked.texts[ControlRole::kSkinNameLabel], "");
    // The folder text is kept even though it was wrong.
    EXPECT_EQ(state.GameDirectory, folder);
  }
}

TEST_F(WindowHandlersTest, UnknownPairEndsTheClickSilently) {
  ScratchFolder game;
  ASSERT_TRUE(MakeFolders(game / "Game"));
  ASSERT_TRUE(WriteTestFile(game / "Game\\Characters.zip", "not looked into"));
  window.Type(ControlRole::kGameFolderEdit, game.path());
  window.Type(ControlRole::kSkinNumberEdit, "3");
  // The folder is right and only the number is typed; the champion box keeps the window's starting
  // text, and with number 3 that pair is not in the table.
  EXPECT_EQ(OnMakePackClicked(state, window), ClickOutcome::kUnknownSkin);
  // The pair's miss is shown as a label, not a message box; the button stays enabled and no
  // skinbase.zip is written.
  EXPECT_EQ(window.calls, (std::vector<Text>{Text("label ") + messages::kNoSuchSkin}));
  EXPECT_TRUE(window.button_enabled);
  EXPECT_FALSE(testing::ReadTestFile(game / "Game\\skinbase.zip").size() > 0);
}

TEST_F(WindowHandlersTest, ChampionBoxNamesTheChampionByAnyName) {
  struct Case {
    const char* typed;
    const char* title_utf8;
  } cases[] = {
      {"Jinx", "金克丝 Jinx"},       {"jinx", "金克丝 Jinx"},
      {"金克丝", "金克丝 Jinx"},     {"monkeyking", "孙悟空 MonkeyKing"},
      {"黛安娜", "黛安娜 Diana"},    {"Vi", "蔚 Vi"},
      {"安", "有几个英雄，请在列表里选"}, {"nobody", "没有这个英雄"},
      {"", "没有这个英雄"},
  };
  // A unique name in either language and any case gives the Chinese and internal names; a shared
  // part asks to choose from the list; no match or an empty box gives the not-found title.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    window.Type(ControlRole::kChampionEdit, Gbk(c.typed));
    OnChampionChanged(state, window);
    EXPECT_EQ(window.texts[ControlRole::kChampionNameLabel], Gbk(c.title_utf8));
  }
  // The champion's own skins, by number.
  window.Type(ControlRole::kChampionEdit, Gbk("金克丝"));
  OnChampionChanged(state, window);
  // A single champion's lines are number and skin name, with no champion prefix.
  EXPECT_EQ(window.lists[ControlRole::kSkinList],
            (TextList{Gbk("1 黑帮狂花 金克丝"), Gbk("2 神龙烈焰 金克丝")}));
  // A text several champions share lists each one's skins with its name
  // instead of taking one of them.
  window.Type(ControlRole::kChampionEdit, Gbk("安"));
  OnChampionChanged(state, window);
  const TextList& lines = window.lists[ControlRole::kSkinList];
  ASSERT_GT(lines.size(), 2u);
  // With several champions, each line starts with the internal name; Annie's come first here, and
  // Diana's skin 1 is among them.
  EXPECT_EQ(lines.front().rfind("Annie ", 0), 0u) << lines.front();
  EXPECT_NE(std::find(lines.begin(), lines.end(), Gbk("Diana 1 暗黑女武神 黛安娜")), lines.end());
  // Skin 0 of the matching champions is no skin; and no lookup picks one of them.
  window.Type(ControlRole::kSkinNumberEdit, "1");
  // A number typed while the champion text is ambiguous finds nothing, so SkinFound stays 0.
  OnSkinNumberChanged(state, window);
  EXPECT_EQ(state.SkinFound, 0);
}

TEST_F(WindowHandlersTest, SearchFindsSkinsAndAChosenLineFillsTheBoxes) {
  window.Type(ControlRole::kSearchEdit, Gbk("神龙"));
  // Search matches skin names and lists each hit as internal name, number and skin name.
  OnSearchChanged(state, window);
  const TextList lines = window.lists[ControlRole::kSkinList];
  const auto jinx = std::find(lines.begin(), lines.end(), Gbk("Jinx 2 神龙烈焰 金克丝"));
  ASSERT_NE(jinx, lines.end());
  // A choice is made by setting the list's selected index to that line's position.
  window.selected[ControlRole::kSkinList] = static_cast<int>(jinx - lines.begin());
  // The chosen line is split back into the boxes: the internal name into the champion box, the
  // number into its box, the name into the skin label. The champion title is refreshed to match.
  OnSkinListChosen(state, window);
  EXPECT_EQ(window.texts[ControlRole::kChampionEdit], "Jinx");
  EXPECT_EQ(window.texts[ControlRole::kSkinNumberEdit], "2");
  EXPECT_EQ(window.texts[ControlRole::kSkinNameLabel], Gbk("神龙烈焰 金克丝"));
  EXPECT_EQ(window.texts[ControlRole::kChampionNameLabel], Gbk("金克丝 Jinx"));
  // The search's lines stay while it has a text.
  EXPECT_EQ(window.lists[ControlRole::kSkinList], lines);

  // By internal name, in any case; an emptied search shows the champion's skins.
  window.Type(ControlRole::kSearchEdit, "aatrox");
  // The lower-case text finds both Aatrox skins by internal name.
  OnSearchChanged(state, window);
  EXPECT_EQ(window.lists[ControlRole::kSkinList],
            (TextList{Gbk("Aatrox 1 仲裁圣骑 亚托克斯"), Gbk("Aatrox 2 霸天剑魔 亚托克斯")}));
  window.Type(ControlRole::kSearchEdit, "");
  OnSearchChanged(state, window);
  // With the search emptied, the list falls back to the champion box's skins, Jinx's two from the
  // chosen line, without the name prefix.
  EXPECT_EQ(window.lists[ControlRole::kSkinList].size(), 2u);
  EXPECT_EQ(window.lists[ControlRole::kSkinList][1], Gbk("2 神龙烈焰 金克丝"));
  // No line chosen: nothing changes.
  window.selected[ControlRole::kSkinList] = -1;
  window.Type(ControlRole::kChampionEdit, "Zyra");
  // Index -1 is no selection, so the typed champion stays as it was.
  OnSkinListChosen(state, window);
  EXPECT_EQ(window.texts[ControlRole::kChampionEdit], "Zyra");
}

TEST_F(WindowHandlersTest, RemoveAsksForASelectedChampion) {
  // No installed line is selected by default, so Remove only asks for one and removes nothing.
  OnRemoveClicked(state, window);
  EXPECT_EQ(window.calls, (std::vector<Text>{Text("message ") + messages::kSelectInstalledFirst}));
}

TEST_F(WindowHandlersTest, BrowseFillsTheFolderWithItsSeparatorAndCancelChangesNothing) {
  const Text before = window.texts[ControlRole::kGameFolderEdit];
  // An empty folder_to_choose stands for a cancelled dialog, so the box keeps its text.
  OnBrowseClicked(state, window);
  EXPECT_EQ(window.texts[ControlRole::kGameFolderEdit], before);
  window.folder_to_choose = Gbk("D:\\游戏\\英雄联盟");
  // A chosen folder gets a trailing backslash, the separator the make-pack handler requires (see
  // the wrong-path test).
  OnBrowseClicked(state, window);
  EXPECT_EQ(window.texts[ControlRole::kGameFolderEdit], Gbk("D:\\游戏\\英雄联盟\\"));
}

#if !defined(_WIN32)
// The window's whole road on a demo install with the real archiver library:
// a Chinese champion name builds the skin, the pack's list shows it, the
// remove button takes it out again; the folder is remembered for next time.
class WindowOnDemoInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // MakeDemoInstall returns the install's native path, or an empty one on failure; the handlers
    // get it in the program's path form.
    install = testing::MakeDemoInstall(testing::Native(scratch / "demo"));
    ASSERT_FALSE(install.empty());
    game_folder = testing::FromNative(install);
    temp = scratch / "tmp\\";
    ASSERT_TRUE(testing::MakeFolders(temp));
    const char* saved = std::getenv("TMPDIR");
    had_tmpdir = saved != nullptr;
    if (saved) saved_tmpdir = saved;
    // Anything the build makes under the temporary folder stays inside scratch; TearDown restores
    // the old TMPDIR or unsets it.
    setenv("TMPDIR", testing::Native(temp).c_str(), 1);
    // Settings live in scratch so a second state can read the remembered folder back.
    state.SettingsPath = scratch / "settings.ini";
  }
  void TearDown() override {
    if (had_tmpdir) {
      setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  ScratchFolder scratch;
  std::string install;
  Text game_folder;
  Text temp;
  bool had_tmpdir = false;
  std::string saved_tmpdir;
  ProgramState state;
  RecordingWindow window;
};

TEST_F(WindowOnDemoInstallTest, BuildsByChineseNameListsThePackAndRemovesFromIt) {
  OnWindowCreated(state, window);
  // Before a folder is typed, the installed list is empty.
  EXPECT_TRUE(window.lists[ControlRole::kInstalledList].empty());
  window.Type(ControlRole::kGameFolderEdit, game_folder);
  window.Type(ControlRole::kChampionEdit, Gbk("金克丝"));
  window.Type(ControlRole::kSkinNumberEdit, "1");
  OnSkinNumberChanged(state, window);
  EXPECT_EQ(window.texts[ControlRole::kSkinNameLabel], Gbk("黑帮狂花 金克丝"));
  // The build must succeed; its pack is Game/skinbase.zip under the install, and Jinx's Skin01
  // mesh sits under the Base skin's path in it.
  ASSERT_EQ(OnMakePackClicked(state, window), ClickOutcome::kPackMade);
  const std::string pack = install + "Game/skinbase.zip";
  const std::vector<std::string> entries = testing::ZipEntries(pack);
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "DATA/Characters/Jinx/Skins/Base/Jinx_Skin01.skn"),
            entries.end());
  // After the build, the installed list is refreshed from the pack.
  EXPECT_EQ(window.lists[ControlRole::kInstalledList],
            (TextList{Gbk("Jinx 1 黑帮狂花 金克丝")}));

  // Remembered for the next start, which opens on this folder.
  ProgramState next;
  next.SettingsPath = state.SettingsPath;
  RecordingWindow reopened;
  // A fresh state with the same settings path opens on the remembered folder and lists the same
  // pack.
  OnWindowCreated(next, reopened);
  EXPECT_EQ(reopened.texts[ControlRole::kGameFolderEdit], game_folder);
  EXPECT_EQ(reopened.lists[ControlRole::kInstalledList], (TextList{Gbk("Jinx 1 黑帮狂花 金克丝")}));

  // Asked, and told no: the pack stays.
  window.calls.clear();
  window.selected[ControlRole::kInstalledList] = 0;
  // The confirmation question is answered with no.
  window.answer_yes = false;
  OnRemoveClicked(state, window);
  // The question wraps the champion's title line between the prefix and suffix messages.
  EXPECT_EQ(window.calls, (std::vector<Text>{Text("question ") + messages::kConfirmRemovePrefix +
                                             Gbk("金克丝 Jinx") + messages::kConfirmRemoveSuffix}));
  EXPECT_EQ(testing::ZipEntries(pack), entries);

  // Told yes: Jinx goes, and with her the pack, which held nothing else.
  window.calls.clear();
  window.answer_yes = true;
  OnRemoveClicked(state, window);
  ASSERT_EQ(window.Calls("message ").size(), 1u);
  // Only the start of the removal message is checked: the removed prefix followed by Jinx.
  EXPECT_EQ(window.Calls("message ")[0].rfind(Text("message ") + messages::kRemovedPrefix + "Jinx",
                                              0),
            0u);
  // An empty read shows the pack no longer holds anything, and the installed list is emptied with
  // it.
  EXPECT_TRUE(testing::ReadTestFile(game_folder + "Game\\skinbase.zip").empty());
  EXPECT_TRUE(window.lists[ControlRole::kInstalledList].empty());
}
#endif

}  // namespace
}  // namespace skinpack
