#include "app/program_start.h"

#include <gtest/gtest.h>

#include "app/window_handlers.h"
#include "platform/platform.h"
#include "support/program_support.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

// Records what start-up had done by the time the window opened and ran.
class FakeWindowSystem : public WindowSystem {
 public:
  WindowPort& OpenMainWindow(ProgramState& state) override {
    opened_with = &state;
    globals_at_open = Globals();
    directory_at_open = platform::CurrentDirectory();
    OnWindowCreated(state, window);
    skins_at_open = state.SkinTable.KeyCount();
    return window;
  }
  void RunMessageLoop() override {
    loop_ran = true;
    globals_in_loop = Globals();
  }

  testing::RecordingWindow window;
  ProgramState* opened_with = nullptr;
  ProgramState* globals_at_open = nullptr;
  ProgramState* globals_in_loop = nullptr;
  Text directory_at_open;
  int skins_at_open = 0;
  bool loop_ran = false;
};

class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override { started_in = platform::CurrentDirectory(); }
  void TearDown() override { platform::SetCurrentDirectory(started_in); }
  Text started_in;
};

TEST_F(ProgramStartTest, RunsInTheProgramFolderAndFreesEverythingAtTheEnd) {
  // Started from elsewhere, as from a shortcut with another working folder.
  testing::ScratchFolder elsewhere;
  ASSERT_TRUE(platform::SetCurrentDirectory(elsewhere.path()));
  FakeWindowSystem windows;
  EXPECT_EQ(ProgramStart(windows), 0);
  EXPECT_EQ(windows.directory_at_open, platform::ProgramDirectory());
  ASSERT_NE(windows.opened_with, nullptr);
  EXPECT_EQ(windows.opened_with, windows.globals_at_open);
  EXPECT_EQ(windows.globals_in_loop, windows.globals_at_open);
  EXPECT_EQ(windows.skins_at_open, 701);
  EXPECT_TRUE(windows.loop_ran);
  EXPECT_EQ(Globals(), nullptr);
}

TEST_F(ProgramStartTest, FreeingEmptyOrAlreadyFreedValuesIsHarmless) {
  CreateGlobals();
  ASSERT_NE(Globals(), nullptr);
  EXPECT_EQ(Globals()->SkinTable.KeyCount(), 0);
  EXPECT_TRUE(Globals()->ChampionArchives.empty());
  EXPECT_EQ(Globals()->GameDirectory, "");
  FreeGlobals();
  EXPECT_EQ(Globals(), nullptr);
  FreeGlobals();
  EXPECT_EQ(Globals(), nullptr);
}

}  // namespace
}  // namespace skinpack
