/*
 * Tests the work-folder helpers. GetTempDirectory takes TMPDIR and returns it ending in exactly
 * one backslash, as an existing folder. ListFiles appends the matching file names, or full paths,
 * to a list and lets events run after each one, stopping when they ask to quit. EnsureDirectory
 * creates every level of a path and leaves the text ending in one backslash.
 */
#include "builder/work_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/files.h"
#include "platform/platform.h"
#include "support/program_support.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::MakeFolders;
using testing::RecordingWindow;
using testing::ScratchFolder;
using testing::WriteTestFile;

#if !defined(_WIN32)
TEST(GetTempDirectoryTest, EndsWithOneBackslashWhateverTheSystemGives) {
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_value = saved ? saved : "";
  // With or without a final slash, the result ends in a single backslash.
  for (const char* temp : {"/var/tmp", "/var/tmp/"}) {
    SCOPED_TRACE(temp);
    setenv("TMPDIR", temp, 1);
    const Text folder = GetTempDirectory();
    EXPECT_EQ(folder.rfind("/var/tmp", 0), 0u) << folder;
    EXPECT_EQ(TextRight(folder, 1), "\\");
    EXPECT_EQ(platform::Inspect(folder), platform::EntryKind::kDirectory);
  }
  // TMPDIR is restored, or removed if it was unset before the test.
  if (saved) {
    setenv("TMPDIR", saved_value.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}
#endif

class ListFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder named X.troybin matches the pattern but must be skipped, because only files count.
    ASSERT_TRUE(MakeFolders(scratch / "Particles\\X.troybin"));
    for (const char* name : {"A.troybin", "B.troybin", "C.dds"}) {
      ASSERT_TRUE(WriteTestFile(scratch / "Particles\\" + name, "x"));
    }
  }
  ScratchFolder scratch;
  RecordingWindow window;
};

TEST_F(ListFilesTest, ListsMatchingFilesOnlyAndLetsEventsRunAfterEachName) {
  const Text folder = scratch / "Particles";  // no final separator
  TextList names;
  // The return value is the list's size after appending, not the number found: 2 here, 3 with
  // "earlier" ahead of the new paths, and 3 once C.dds joins the first two names.
  EXPECT_EQ(ListFiles(folder, "*.troybin", names, window), 2);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (TextList{"A.troybin", "B.troybin"}));  // not the folder X.troybin
  EXPECT_EQ(window.Calls("events").size(), 2u);

  TextList paths{"earlier"};
  // With the last argument 1, full paths are stored, joined with one backslash even though the
  // folder text has no separator.
  EXPECT_EQ(ListFiles(folder, "*.troybin", paths, window, 1), 3);
  std::sort(paths.begin() + 1, paths.end());
  EXPECT_EQ(paths, (TextList{"earlier", folder + "\\A.troybin", folder + "\\B.troybin"}));

  // A second run appends after the first; nothing is cleared.
  EXPECT_EQ(ListFiles(folder + "\\", "*.dds", names, window), 3);
  EXPECT_EQ(names.back(), "C.dds");
  TextList none;
  // A missing folder appends nothing and returns 0.
  EXPECT_EQ(ListFiles(scratch / "missing", "*.*", none, window), 0);
}

TEST_F(ListFilesTest, StopsWhenTheEventsAskedToQuit) {
  window.on_events = [](RecordingWindow& w) { w.quit_requested = true; };
  TextList names;
  // Quit is asked after the first name, so one name is kept and the listing stops there.
  EXPECT_EQ(ListFiles(scratch / "Particles", "*.troybin", names, window), 1);
  EXPECT_EQ(window.Calls("events").size(), 1u);
}

TEST(EnsureDirectoryTest, CreatesEveryLevelAndEndsTheTextWithOneBackslash) {
  ScratchFolder scratch;
  Text path = scratch / "W\\DATA\\Sounds\\Base";
  EnsureDirectory(path);
  EXPECT_EQ(path, scratch / "W\\DATA\\Sounds\\Base\\");
  EXPECT_EQ(platform::Inspect(path), platform::EntryKind::kDirectory);
  Text again = scratch / "W\\DATA\\";
  // A path already ending in a backslash keeps its text unchanged.
  EnsureDirectory(again);
  EXPECT_EQ(again, scratch / "W\\DATA\\");
}

}  // namespace
}  // namespace skinpack
