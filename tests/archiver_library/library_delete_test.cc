// Deleting and listing through Lzma.so's entry points. What a deletion leaves
// must still be read back without a warning by 7-Zip and Info-ZIP.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "archiver_library/library_harness.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace archiver_testing {
namespace {

// Before every test python writes a fixed archive to archive_. It holds stored and deflated
// entries, folder entries and a non-ASCII name.
class DeleteTest : public LibraryTest {
 protected:
  void SetUp() override {
    // Without python3 the archive cannot be written, so each test is skipped.
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed to write and read archives";
    archive_ = scratch_.path() + "pack.zip";
    // Two champions' folders, a shared marker, a GBK name flagged UTF-8, and
    // a stored and a deflated entry whose bytes must survive as they are.
    ASSERT_EQ(
        Shell("python3 -c \"import sys, zipfile\n"
              "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
              "    z.writestr('DATA/', '')\n"
              "    z.writestr('DATA/Skin.txt', 'marker')\n"
              "    z.writestr('DATA/Characters/Jinx/', '')\n"
              "    z.writestr('DATA/Characters/Jinx/Skins/Base/Jinx_Skin01.skn', b'j' * 900,"
              " zipfile.ZIP_DEFLATED)\n"
              "    z.writestr('DATA/Characters/JinxMine/Skins/Base/a.skn', 'mine')\n"
              "    z.writestr('DATA/Characters/Annie/Skins/Base/Annie_Skin08.skn', b'a' * 900,"
              " zipfile.ZIP_DEFLATED)\n"
              "    z.writestr('DATA/Characters/Annie/\\u76ae\\u80a4.txt', 'gbk')\n"
              "    z.writestr('keep/stored.bin', b'stored' * 100)\" " +
              Quoted(archive_)),
        0);
  }

  // Runs d on archive_ with the given wildcards and switches.
  RunResult Delete(const std::string& rest, ArchiverProgressCallback callback = nullptr) {
    return RunLibrary("d \"" + archive_ + "\" " + rest, callback);
  }

  Text archive_;
};

TEST_F(DeleteTest, WildcardsSelectWhatGoesAndTheRestIsCopiedAsItWas) {
  // Each case gives the wildcards, the entries expected to go and the file count the report must
  // show.
  struct Case {
    std::string rest;
    std::set<std::string> gone;
    int files_deleted;
  } cases[] = {
      // A folder takes its whole subtree, its own entry included, and only
      // whole components match: JinxMine is not Jinx.
      {"\"DATA\\Characters\\Jinx\"",
       {"DATA/Characters/Jinx/", "DATA/Characters/Jinx/Skins/Base/Jinx_Skin01.skn"},
       1},
      // Letter case aside, either separator, several wildcards at once.
      {"\"data/characters/jinxmine\" \"DATA\\Characters\\Annie\"",
       {"DATA/Characters/JinxMine/Skins/Base/a.skn",
        "DATA/Characters/Annie/Skins/Base/Annie_Skin08.skn", "DATA/Characters/Annie/皮肤.txt"},
       3},
      // With -r a name matches below any folder.
      {"*.skn -r",
       {"DATA/Characters/Jinx/Skins/Base/Jinx_Skin01.skn",
        "DATA/Characters/JinxMine/Skins/Base/a.skn",
        "DATA/Characters/Annie/Skins/Base/Annie_Skin08.skn"},
       3},
      // A GBK wildcard finds the name stored as flagged UTF-8.
      {"\"" + std::string("DATA\\Characters\\Annie\\") + "\xC6\xA4\xB7\xF4.txt\"",
       {"DATA/Characters/Annie/皮肤.txt"},
       1},
  };
  const std::set<std::string> all = EntryNames(archive_);
  const auto before = DescribeArchive(archive_);
  const std::string original = ReadTestFile(archive_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    ASSERT_TRUE(WriteTestFile(archive_, original));
    const RunResult result = Delete(c.rest);
    EXPECT_TRUE(result.ok()) << result.report;
    EXPECT_EQ(result.code, 0);
    // Only files are counted. The first case removes a folder entry and one file, and reports 1.
    EXPECT_NE(result.report.find("Files: " + std::to_string(c.files_deleted)), std::string::npos)
        << result.report;
    std::set<std::string> expected;
    for (const std::string& name : all) {
      if (!c.gone.contains(name)) expected.insert(name);
    }
    EXPECT_EQ(EntryNames(archive_), expected);
    const auto after = DescribeArchive(archive_);
    // Every surviving entry keeps its raw digest: nothing is recompressed.
    for (const auto& [name, facts] : after) {
      EXPECT_EQ(facts.raw_digest, before.at(name).raw_digest) << name;
    }
    ExpectToolsAccept(archive_);
  }
}

// A wildcard that matches nothing still succeeds, with Files: 0, and the archive's bytes are
// unchanged.
TEST_F(DeleteTest, NothingMatchedLeavesTheArchiveUntouched) {
  const std::string original = ReadTestFile(archive_);
  const RunResult result = Delete("\"DATA\\Characters\\Zyra\" -r");
  EXPECT_TRUE(result.ok()) << result.report;
  EXPECT_NE(result.report.find("Files: 0"), std::string::npos) << result.report;
  EXPECT_EQ(ReadTestFile(archive_), original);
}

// DATA and keep cover every entry. The archive is removed rather than left empty, and no temporary
// file remains.
TEST_F(DeleteTest, AnArchiveLeftEmptyIsRemoved) {
  const RunResult result = Delete("DATA keep");
  EXPECT_TRUE(result.ok()) << result.report;
  EXPECT_EQ(platform::Inspect(archive_), platform::EntryKind::kMissing);
  // Nothing else is left in the folder either.
  EXPECT_TRUE(ReadTree(scratch_.path()).empty());
}

// Returning 0 at state 0 cancels before anything is written.
int ARCHIVER_CALL CancelAtStart(void*, unsigned, unsigned state, void*) {
  return state == 0 ? 0 : 1;
}

TEST_F(DeleteTest, FailuresLeaveTheOldArchiveAsItWas) {
  const std::string original = ReadTestFile(archive_);
  auto expect_unchanged = [&](const RunResult& result, const char* says) {
    EXPECT_FALSE(result.ok()) << result.report;
    EXPECT_NE(result.code, 0);
    EXPECT_NE(result.report.find(says), std::string::npos) << result.report;
    EXPECT_EQ(ReadTestFile(archive_), original);
    // Only pack.zip may remain in the scratch folder.
    EXPECT_EQ(Names(ReadTree(scratch_.path())), std::set<std::string>{"pack.zip"});
  };
  expect_unchanged(Delete("DATA", CancelAtStart), "cancelled");
  expect_unchanged(Delete("DATA -q"), "Unknown switch");
  expect_unchanged(RunLibrary("d \"" + archive_ + "\""), "Missing the wildcard");
  // A missing archive is reported as not found.
  const RunResult missing = RunLibrary("d \"" + scratch_.path() + "none.zip\" DATA");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.report.find("Cannot find the archive"), std::string::npos) << missing.report;

  // A plain-text file under the archive's name is refused and left exactly as written.
  ASSERT_TRUE(WriteTestFile(archive_, "plain text, not an archive"));
  const RunResult not_zip = Delete("DATA");
  EXPECT_FALSE(not_zip.ok());
  EXPECT_NE(not_zip.report.find("Cannot open the file as a zip archive"), std::string::npos)
      << not_zip.report;
  EXPECT_EQ(ReadTestFile(archive_), "plain text, not an archive");
}

TEST_F(DeleteTest, ListingNamesEveryEntryOrTheSelectedOnes) {
  const RunResult all = RunLibrary("l \"" + archive_ + "\"");
  ASSERT_TRUE(all.ok()) << all.report;
  for (const std::string& name : EntryNames(archive_)) {
    const std::string gbk = Gbk(name);
    EXPECT_NE(all.report.find("\n" + gbk + "\n"), std::string::npos) << name << all.report;
  }
  // The 2 folders are DATA/ and DATA/Characters/Jinx/. The 6 files are Skin.txt, the three .skn
  // files, the non-ASCII .txt and stored.bin.
  EXPECT_NE(all.report.find("Folders: 2\nFiles: 6\n"), std::string::npos) << all.report;
  // The Annie wildcard selects its two files, and no Jinx entry appears in the report.
  const RunResult some = RunLibrary("l \"" + archive_ + "\" DATA\\Characters\\Annie");
  ASSERT_TRUE(some.ok()) << some.report;
  EXPECT_NE(some.report.find("Files: 2\n"), std::string::npos) << some.report;
  EXPECT_EQ(some.report.find("Jinx"), std::string::npos) << some.report;
  // Listing an archive that does not exist fails.
  EXPECT_FALSE(RunLibrary("l \"" + scratch_.path() + "none.zip\"").ok());
}

}  // namespace
}  // namespace archiver_testing
