// The program's side of the archiver library: loading it beside the program,
// writing the carried image, and the two commands through the real library.
#include <gtest/gtest.h>

#include "app/files.h"
#include "app/messages.h"
#include "archiver/archiver_commands.h"
#include "archiver/archiver_loader.h"
#include "archiver/library_image.h"
#include "commands_test_support.h"
#include "platform/platform.h"
#include "support/program_support.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::Native;
using testing::ReadTestFile;
using testing::RecordingWindow;
using testing::RunShell;
using testing::ScratchFolder;
using testing::ShellQuote;
using testing::WriteTestFile;

// ---- Loading -----------------------------------------------------------------

class LibraryFile : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  const Text archive = scratch / "game.zip";
  // The archive only begins with the zip signature; these tests stop at loading the library and
  // never get as far as its contents.
  void SetUp() override { ASSERT_TRUE(WriteTestFile(archive, "PK")); }
  // An empty path sends the loader back to the library beside the program for the tests that
  // follow.
  void TearDown() override { UseArchiverLibraryFileForTesting(Text()); }
};

TEST_F(LibraryFile, MissingLibraryFailsEveryOperationWithoutACrash) {
  UseArchiverLibraryFileForTesting(scratch / kArchiverLibraryFileName);
  Text folder = "out";
  Text report;
  // Both calls return true on failure; the report says why.
  EXPECT_TRUE(
      ExtractFromArchive(archive, folder, std::nullopt, Text("A"), nullptr, nullptr, &report));
  EXPECT_NE(report.find("Cannot load the archiver library"), Text::npos) << report;
  EXPECT_TRUE(CompressToArchive(scratch / "p.zip", scratch.path(), std::nullopt, 1, std::nullopt, 2,
                                std::nullopt, OnArchiverProgress, &report));
  EXPECT_NE(report.find(kArchiverLibraryFileName), Text::npos) << report;
  // A compress whose library failed to load leaves no pack behind.
  EXPECT_FALSE(FileExists(scratch / "p.zip"));
}

TEST_F(LibraryFile, LibraryLackingAnEntryPointIsNotCalled) {
#if defined(_WIN32)
  const char* kPartial = "PartialArchiver.dll";
#else
  const char* kPartial = "PartialArchiver.so";
#endif
  // The partial library is built beside the test program and exports SevenZip but not
  // SevenZipSetOwnerWindowEx.
  const Text partial = RunDirectory() + kPathSeparator + kPartial;
  ASSERT_TRUE(FileExists(partial)) << partial;
  UseArchiverLibraryFileForTesting(partial);
  Text report;
  // Its SevenZip would report success if it were called.
  EXPECT_TRUE(CompressToArchive(scratch / "p.zip", scratch.path(), std::nullopt, 1, std::nullopt, 2,
                                std::nullopt, nullptr, &report));
  // The missing entry point fails the call and is named in the report, and SevenZip never runs.
  EXPECT_NE(report.find("lacks the entry point SevenZipSetOwnerWindowEx"), Text::npos) << report;
}

TEST_F(LibraryFile, LibraryIsFoundBesideTheProgram) {
  // The path is the run folder joined with the library's file name.
  EXPECT_EQ(ArchiverLibraryPath(), RunDirectory() + kPathSeparator + kArchiverLibraryFileName);
  ASSERT_NE(ArchiverLibrary(), nullptr);
  // After a failed load from elsewhere, the next load from beside the program
  // works again.
  UseArchiverLibraryFileForTesting(scratch / "nothing-here");
  EXPECT_EQ(ArchiverLibrary(), nullptr);
  UseArchiverLibraryFileForTesting(Text());
  EXPECT_NE(ArchiverLibrary(), nullptr);
}

// ---- The carried image ----------------------------------------------------------

class ReleaseLibrary : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  // The target carries the library's own file name, inside scratch.
  const Text target = scratch / kArchiverLibraryFileName;
};

TEST_F(ReleaseLibrary, MissingFileIsWrittenAsTheBuiltLibrary) {
  const std::string built = ReadTestFile(ArchiverLibraryPath());
  ASSERT_FALSE(built.empty());
  // The first argument is the path checked for an existing library, the second the one written;
  // here they are the same.
  ReleaseArchiverLibraryImage(target, target);
  EXPECT_EQ(ReadTestFile(target), built);
  // No .part file is left beside the written library.
  EXPECT_FALSE(FileExists(target + ".part"));
#if defined(_WIN32)
  // The written image is the built library itself, judged by its PE or ELF header bytes.
  EXPECT_EQ(built.substr(0, 2), "MZ");
#else
  EXPECT_EQ(built.substr(0, 4),
            "\x7f"
            "ELF");
#endif
}

TEST_F(ReleaseLibrary, ExistingFileIsNeverReplaced) {
  ASSERT_TRUE(WriteTestFile(target, "an older library"));
  ReleaseArchiverLibraryImage(target, target);
  EXPECT_EQ(ReadTestFile(target), "an older library");
  // A folder of that name counts as existing too.
  const Text folder_target = scratch / "as-folder";
  ASSERT_TRUE(platform::CreateDirectory(folder_target));
  // The checked path is a folder, so the second path is not written either.
  ReleaseArchiverLibraryImage(folder_target, scratch / "other");
  EXPECT_FALSE(FileExists(scratch / "other"));
}

TEST_F(ReleaseLibrary, FailedWriteLeavesNoFile) {
  const Text unreachable = scratch / "missing-folder\\Lzma";
  // The folder above the target does not exist, so the write fails and neither the target nor its
  // .part remains.
  ReleaseArchiverLibraryImage(unreachable, unreachable);
  EXPECT_FALSE(FileExists(unreachable));
  EXPECT_FALSE(FileExists(unreachable + ".part"));
}

TEST_F(ReleaseLibrary, UnwritableTargetFallsBackToThePerUserCopy) {
  const std::string built = ReadTestFile(ArchiverLibraryPath());
  const Text unwritable = scratch / "missing-folder\\Lzma";
  const Text per_user = scratch / "user\\skinpack\\Lzma";
  // The third argument is the per-user path, used when the target cannot be written; its missing
  // folders user\skinpack are made for it.
  ReleaseArchiverLibraryImage(unwritable, unwritable, per_user);
  EXPECT_FALSE(FileExists(unwritable));
  EXPECT_EQ(ReadTestFile(per_user), built);
  EXPECT_FALSE(FileExists(per_user + ".part"));

  // The per-user copy is the program's own: an older one is replaced.
  ASSERT_TRUE(WriteTestFile(per_user, "an older library"));
  ReleaseArchiverLibraryImage(unwritable, unwritable, per_user);
  EXPECT_EQ(ReadTestFile(per_user), built);

  // A library beside the program still wins: nothing goes to the user's folder.
  const Text beside = scratch / "beside";
  ASSERT_TRUE(WriteTestFile(beside, "a library of the user's choice"));
  const Text other_user = scratch / "other-user\\Lzma";
  // An existing file at the checked path ends the release before any fallback.
  ReleaseArchiverLibraryImage(beside, beside, other_user);
  EXPECT_FALSE(FileExists(other_user));
  // So does a target that can be written.
  const Text writable = scratch / "writable";
  // A target that can be written takes the image, and the per-user path is never touched.
  ReleaseArchiverLibraryImage(writable, writable, other_user);
  EXPECT_EQ(ReadTestFile(writable), built);
  EXPECT_FALSE(FileExists(other_user));
}

TEST_F(ReleaseLibrary, ChecksBesideTheProgramAndWritesIntoTheCurrentFolder) {
  // Beside this test program stands the built library, so nothing is written,
  // not even into a current folder that lacks it.
  const Text previous = platform::CurrentDirectory();
  ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
  ReleaseArchiverLibrary();
  // The folder is switched back before the check, so the tests after it run from where they
  // started.
  ASSERT_TRUE(platform::SetCurrentDirectory(previous));
  EXPECT_FALSE(FileExists(target));
}

// ---- Through the real library -------------------------------------------------

std::string Python(const std::string& script) {
  // Only the output is returned and the status is ignored, so callers check for the file the
  // script should make.
  return RunShell("python3 -c " + ShellQuote(script)).output;
}

TEST(ThroughTheLibrary, ExtractsOneSkinFolderByPattern) {
  ScratchFolder scratch;
  const Text archive = scratch / "Jinx.zip";
  // Each entry's content is its own name repeated 50 times, so a file read back shows which entry
  // it came from.
  Python(
      "import zipfile\n"
      "with zipfile.ZipFile(" +
      ShellQuote(Native(archive)) +
      ", 'w') as z:\n"
      "  for n in ['Skins/Skin01/a.dds', 'Skins/Skin01/p/b.troybin', 'Skins/Skin02/c.dds',\n"
      "            'Skins/Base/d.dds', 'Jinx.inibin']:\n"
      "    z.writestr('DATA/Characters/Jinx/' + n, n * 50)\n");
  ASSERT_TRUE(FileExists(archive));
  Text folder = scratch / "work\\";
  Text report;
  // The backslash pattern picks the Skin01 folder with its subfolders, and the entries keep their
  // DATA path under the work folder.
  EXPECT_FALSE(ExtractFromArchive(archive, folder, std::nullopt,
                                  Text("DATA\\Characters\\Jinx\\Skins\\Skin01"), nullptr, nullptr,
                                  &report))
      << report;
  const Text skin = scratch / "work\\DATA\\Characters\\Jinx\\Skins\\";
  EXPECT_EQ(ReadTestFile(skin + "Skin01\\a.dds"), [] {
    std::string expected;
    for (int i = 0; i < 50; ++i) expected += "Skins/Skin01/a.dds";
    return expected;
  }());
  EXPECT_TRUE(FileExists(skin + "Skin01\\p\\b.troybin"));
  EXPECT_FALSE(FileExists(skin + "Skin02"));
  EXPECT_FALSE(FileExists(skin + "Base"));
  EXPECT_FALSE(FileExists(scratch / "work\\DATA\\Characters\\Jinx\\Jinx.inibin"));

  // A second call with an include list adds the base look.
  PatternList list = {testing::Pattern("DATA\\Characters\\Jinx\\Jinx.inibin")};
  // The include list adds its named file to the pattern's entries; Skin02 still stays out.
  EXPECT_FALSE(ExtractFromArchive(archive, folder, std::nullopt,
                                  Text("DATA\\Characters\\Jinx\\Skins\\Base"), &list));
  EXPECT_TRUE(FileExists(skin + "Base\\d.dds"));
  EXPECT_TRUE(FileExists(scratch / "work\\DATA\\Characters\\Jinx\\Jinx.inibin"));
  EXPECT_FALSE(FileExists(skin + "Skin02"));
}

TEST(ThroughTheLibrary, CompressesTheWorkFolderWithThePackBuildsLine) {
  ScratchFolder scratch;
  const Text work = scratch / "Characterskin\\";
  ASSERT_TRUE(testing::MakeFolders(work + "DATA\\Characters\\Jinx\\Skins\\Base"));
  ASSERT_TRUE(WriteTestFile(work + "DATA\\Characters\\Jinx\\Skins\\Base\\Jinx.dds",
                            std::string(100000, 'x')));
  ASSERT_TRUE(WriteTestFile(work + "Skin.txt", "marker"));
  const Text pack = scratch / "skinbase.zip";

  RecordingWindow window;
  // The caption progress goes to this window during the build; it is unset right after so no later
  // test writes to it.
  SetProgressWindow(&window);
  Text report;
  // The pack build hands over the work folder with a run of backslashes.
  const bool failed = CompressToArchive(pack, work + "\\\\", std::nullopt, 1, std::nullopt, 2,
                                        std::nullopt, OnArchiverProgress, &report);
  SetProgressWindow(nullptr);
  // The return is true on failure, so false means the pack was built.
  EXPECT_FALSE(failed) << report;

  const std::vector<std::string> entries = testing::ZipEntries(Native(pack));
  EXPECT_NE(std::find(entries.begin(), entries.end(), "DATA/Characters/Jinx/Skins/Base/Jinx.dds"),
            entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Skin.txt"), entries.end());
  EXPECT_EQ(testing::ZipEntry(Native(pack), "Skin.txt"), "marker");
  // 7zz reads the pack as a second reader; the test fails on any WARNING in its output as well as
  // on a nonzero status.
  const auto test = RunShell("7zz t " + ShellQuote(Native(pack)));
  EXPECT_EQ(test.status, 0) << test.output;
  EXPECT_EQ(test.output.find("WARNING"), std::string::npos) << test.output;
  // The caption showed progress and was emptied at the end.
  ASSERT_FALSE(window.calls.empty());
  EXPECT_EQ(window.calls.back(), "caption ");
  const std::vector<Text> shown = window.Calls("caption " + Text(messages::kPackingPrefix));
  EXPECT_FALSE(shown.empty());

  // Added to again: the same name is replaced, the rest kept.
  ASSERT_TRUE(WriteTestFile(work + "Skin.txt", "second"));
  // A second compress, this time with no callback or report, adds to the existing pack rather than
  // rewriting it.
  EXPECT_FALSE(CompressToArchive(pack, work + "\\\\", std::nullopt, 1, std::nullopt, 2));
  EXPECT_EQ(testing::ZipEntry(Native(pack), "Skin.txt"), "second");
  // Comparing the whole list also shows that no second Skin.txt entry was added.
  EXPECT_EQ(testing::ZipEntries(Native(pack)), entries);
}

}  // namespace
}  // namespace skinpack
