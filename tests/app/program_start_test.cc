/*
 * Drives ProgramStart through a WindowSystem that records what start-up had set up at the moment
 * the main window opened and while the message loop ran: the state handed over, the globals, the
 * working folder, the settings path and the skin count. ProgramStart moves the working folder, so
 * the fixture saves it in SetUp and puts it back in TearDown. The tests check four things:
 * start-up runs from the program folder, the window and the loop see the same state, the globals
 * are gone at the end, and only a window that keeps settings gets a settings path.
 */
#include "app/program_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/window_handlers.h"
#include "platform/platform.h"
#include "support/program_support.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

// Records what start-up had done by the time the window opened and ran.
class FakeWindowSystem : public WindowSystem {
 public:
  // The settings path, globals and working folder are read before OnWindowCreated, as start-up
  // left them; the skin count is read after it, once creation has loaded the tables.
  WindowPort& OpenMainWindow(ProgramState& state) override {
    opened_with = &state;
    settings_path_at_open = state.SettingsPath;
    globals_at_open = Globals();
    directory_at_open = platform::CurrentDirectory();
    OnWindowCreated(state, window);
    skins_at_open = state.SkinTable.KeyCount();
    return window;
  }
  bool KeepsSettings() const override { return keeps_settings; }
  // No loop runs: it only notes that it was reached and which globals were live then, so
  // ProgramStart goes straight on to its end.
  void RunMessageLoop() override {
    loop_ran = true;
    globals_in_loop = Globals();
  }

  testing::RecordingWindow window;
  ProgramState* opened_with = nullptr;
  ProgramState* globals_at_open = nullptr;
  ProgramState* globals_in_loop = nullptr;
  Text directory_at_open;
  Text settings_path_at_open;
  bool keeps_settings = false;
  int skins_at_open = 0;
  bool loop_ran = false;
};

class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override { started_in = platform::CurrentDirectory(); }
  // Without this, a test that starts from a scratch folder would leave every later test running
  // from a folder that has since been deleted.
  void TearDown() override { platform::SetCurrentDirectory(started_in); }
  Text started_in;
};

TEST_F(ProgramStartTest, RunsInTheProgramFolderAndFreesEverythingAtTheEnd) {
  // Started from elsewhere, as from a shortcut with another working folder.
  testing::ScratchFolder elsewhere;
  ASSERT_TRUE(platform::SetCurrentDirectory(elsewhere.path()));
  FakeWindowSystem windows;
  // A zero exit code; the snapshots then show the folder was switched before the window opened and
  // the globals were cleared only after the loop.
  EXPECT_EQ(ProgramStart(windows), 0);
  EXPECT_EQ(windows.directory_at_open, platform::ProgramDirectory());
  ASSERT_NE(windows.opened_with, nullptr);
  EXPECT_EQ(windows.opened_with, windows.globals_at_open);
  EXPECT_EQ(windows.globals_in_loop, windows.globals_at_open);
  // 701 is the skin table's size after creation, the same count the handler tests expect.
  EXPECT_EQ(windows.skins_at_open, 701);
  EXPECT_TRUE(windows.loop_ran);
  EXPECT_EQ(Globals(), nullptr);
}

#if !defined(_WIN32)
// A window remembers the game folder in the user's settings folder, made when
// missing; the command line keeps no settings.
TEST_F(ProgramStartTest, AWindowKeepsItsSettingsInTheUsersConfigFolder) {
  testing::ScratchFolder config;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string restore = saved != nullptr ? saved : "";
  // The settings folder is made under scratch. The variable is put back, or unset, before the
  // first assertion so a failing check cannot leave it changed.
  setenv("XDG_CONFIG_HOME", testing::Native(config / "config").c_str(), 1);
  FakeWindowSystem window;
  window.keeps_settings = true;
  ProgramStart(window);
  FakeWindowSystem command_line;
  ProgramStart(command_line);
  if (saved != nullptr) {
    setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(testing::Native(window.settings_path_at_open),
            testing::Native(config / "config\\skinpack\\settings.ini"));
  EXPECT_EQ(platform::Inspect(config / "config\\skinpack"), platform::EntryKind::kDirectory);
  // With KeepsSettings false, no path is set at all.
  EXPECT_EQ(command_line.settings_path_at_open, "");
}
#endif

TEST_F(ProgramStartTest, FreeingEmptyOrAlreadyFreedValuesIsHarmless) {
  // CreateGlobals alone gives an empty table, no archives and no game folder; FreeGlobals then
  // clears the pointer, and a second call on the cleared pointer does nothing.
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
