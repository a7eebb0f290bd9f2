#include "app/window_handlers.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "support/program_support.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::Gbk;
using testing::MakeFolders;
using testing::RecordingWindow;
using testing::ScratchFolder;
using testing::WriteTestFile;

class WindowHandlersTest : public ::testing::Test {
 protected:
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
  started_elsewhere.Type(ControlRole::kGameFolderEdit, game.path());
  OnWindowCreated(fresh, started_elsewhere);
  EXPECT_EQ(fresh.HintsGameFolder, game.path());
  EXPECT_NE(fresh.SkinsHintText, "");
  EXPECT_NE(fresh.TexturesHintText, "");
}

TEST_F(WindowHandlersTest, SkinLookupTakesTheKeyExactlyAsTyped) {
  struct Case {
    const char* champion;
    const char* number;
    const char* label_utf8;
    int found;
  } cases[] = {
      {"Jinx", "1", "黑帮狂花 金克丝", 1},     {"Jinx", "2", "神龙烈焰 金克丝", 1},
      {"Aatrox", "1", "仲裁圣骑 亚托克斯", 1}, {"Jinx", "3", "别逗 没这个皮肤", 0},
      {"Jinx", "0", "别逗 没这个皮肤", 0},     {"Jinx", "01", "别逗 没这个皮肤", 0},
      {"Jinx", "1 ", "别逗 没这个皮肤", 0},    {"jinx", "1", "别逗 没这个皮肤", 0},
      {"Jinx", "", "别逗 没这个皮肤", 0},      {"", "", "别逗 没这个皮肤", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.champion) + "[" + c.number + "]");
    window.Type(ControlRole::kChampionEdit, c.champion);
    window.Type(ControlRole::kSkinNumberEdit, c.number);
    // A found flag left over from the case before must not survive.
    state.SkinFound = 1 - c.found;
    OnSkinNumberChanged(state, window);
    EXPECT_EQ(window.texts[ControlRole::kSkinNameLabel], Gbk(c.label_utf8));
    EXPECT_EQ(state.SkinFound, c.found);
  }
}

TEST_F(WindowHandlersTest, WrongGameFolderShowsPathErrorAndNoLookup) {
  ScratchFolder game;
  ASSERT_TRUE(MakeFolders(game / "Game"));
  ASSERT_TRUE(WriteTestFile(game / "Game\\Characters.zip", "not looked into"));
  Text without_separator = game.path();
  without_separator.pop_back();
  for (const Text& folder : {without_separator, game / "missing\\", Text()}) {
    SCOPED_TRACE(folder);
    RecordingWindow clicked;
    clicked.Type(ControlRole::kGameFolderEdit, folder);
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
  EXPECT_EQ(OnMakePackClicked(state, window), ClickOutcome::kUnknownSkin);
  EXPECT_EQ(window.calls, (std::vector<Text>{Text("label ") + messages::kNoSuchSkin}));
  EXPECT_TRUE(window.button_enabled);
  EXPECT_FALSE(testing::ReadTestFile(game / "Game\\skinbase.zip").size() > 0);
}

}  // namespace
}  // namespace skinpack
