// Extraction through Lzma.so's entry points, on archives other tools wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archiver_library/library_harness.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace archiver_testing {
namespace {

class ExtractTest : public LibraryTest {
 protected:
  void SetUp() override {
    if (FixtureFolder().empty()) GTEST_SKIP() << "python3 is needed for the fixtures";
  }

  static Text Fixture(const char* name) { return FixtureFolder() + name; }

  // x ARCHIVE -oOUT\\ WILDCARDS... SWITCHES, as the program writes it.
  RunResult Extract(const Text& archive, const std::string& rest, const Text& out_name = "out") {
    return RunLibrary("x \"" + archive + "\" -o\"" + scratch_.path() + out_name + "\\\\\" " + rest);
  }

  std::map<std::string, std::string> Out(const Text& out_name = "out") {
    return ReadTree(scratch_.path() + out_name);
  }
};

// Every archive another tool wrote extracts to what unzip makes of it.
TEST_F(ExtractTest, ArchivesOfOtherToolsExtractAsUnzipExtractsThem) {
  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip is needed";
  std::vector<Text> archives;
  for (const char* name :
       {"stored.zip", "deflated.zip", "zip64.zip", "descriptor.zip", "big.zip"}) {
    archives.push_back(Fixture(name));
  }
  // 7-Zip and Info-ZIP write their own archives of a small tree.
  const Text tree = scratch_.path() + "tree\\";
  ASSERT_TRUE(MakeFolders(tree + "DATA\\Characters\\Jinx\\Skins\\Skin01"));
  ASSERT_TRUE(MakeFolders(tree + "DATA\\Empty"));
  ASSERT_TRUE(WriteTestFile(tree + "DATA\\Characters\\Jinx\\Skins\\Skin01\\a.dds",
                            std::string(200000, 'a') + "tail"));
  ASSERT_TRUE(WriteTestFile(tree + "DATA\\Characters\\Jinx\\Jinx.inibin", "inibin"));
  ASSERT_TRUE(WriteTestFile(tree + "DATA\\empty.txt", ""));
  if (HaveTool("7zz")) {
    ASSERT_EQ(Shell("cd " + Quoted(tree) + " && 7zz a -tzip ../7zz.zip DATA"), 0);
    archives.push_back(scratch_.path() + "7zz.zip");
  }
  if (HaveTool("zip")) {
    ASSERT_EQ(Shell("cd " + Quoted(tree) + " && zip -qr ../infozip.zip DATA"), 0);
    archives.push_back(scratch_.path() + "infozip.zip");
  }

  for (std::size_t i = 0; i < archives.size(); ++i) {
    SCOPED_TRACE(archives[i]);
    const Text ours = "ours" + std::to_string(i);
    const Text theirs = scratch_.path() + "unzip" + std::to_string(i);
    const RunResult result = Extract(archives[i], "\"*.*\" -r -hide -y", ours);
    EXPECT_TRUE(result.ok()) << result.report;
    EXPECT_EQ(result.code, 0);
    ASSERT_EQ(Shell("unzip -q -o " + Quoted(archives[i]) + " -d " + Quoted(theirs)), 0);
    const auto expected = ReadTree(theirs);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Out(ours), expected);
  }
  // Names written with "\" (which unzip keeps as part of the name) are paths,
  // as on Windows: the same tree as the archive written with "/".
  EXPECT_TRUE(Extract(Fixture("backslash.zip"), "-y", "backslash").ok());
  EXPECT_EQ(Out("backslash"), Out("ours1"));
}

TEST_F(ExtractTest, WildcardsSelectFoldersFilesAndDepths) {
  struct Case {
    const char* arguments;
    std::set<std::string> files;
  };
  const std::string skin01 = "DATA/Characters/Jinx/Skins/Skin01/";
  const Case cases[] = {
      // The program's line: one skin folder with everything below it.
      {R"("DATA\Characters\Jinx\Skins\Skin01" -r -hide -y)",
       {skin01 + "Jinx_Skin01.skn", skin01 + "Particles/jinx_skin01_q.troybin"}},
      // Letter case, "/" and runs of separators do not matter.
      {R"("data//characters/JINX\skins\skin01\" -hide -y)",
       {skin01 + "Jinx_Skin01.skn", skin01 + "Particles/jinx_skin01_q.troybin"}},
      // -i! adds wildcards; "?" and "*" work within a component.
      {R"(-i!"DATA\Characters\JinxMine\Skins\Skin0?" "DATA\Characters\*\Jinx.inibin" -y)",
       {"DATA/Characters/Jinx/Jinx.inibin", "DATA/Characters/JinxMine/Skins/Skin01/JinxMine.dds"}},
      // Without -r a wildcard starts at the root; with it, below any folder.
      {R"("Jinx\Skins\Skin01" -y)", {}},
      {R"("Jinx\Skins\Skin01" -r -y)",
       {skin01 + "Jinx_Skin01.skn", skin01 + "Particles/jinx_skin01_q.troybin",
        "DATA/Other/Jinx/Skins/Skin01/stray.txt"}},
      {R"("*.troybin" -r -y)", {skin01 + "Particles/jinx_skin01_q.troybin"}},
      {R"("nothing\here" -r -y)", {}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Text out = "out" + std::to_string(run++);
    const RunResult result = Extract(Fixture("deflated.zip"), c.arguments, out);
    // A wildcard that matches nothing extracts nothing and still succeeds.
    EXPECT_TRUE(result.ok()) << result.report;
    EXPECT_EQ(Names(Out(out)), c.files);
  }
  const auto tree = Out("out0");
  EXPECT_EQ(tree.at(skin01 + "Jinx_Skin01.skn"), FixtureContent(skin01 + "Jinx_Skin01.skn"));
}

TEST_F(ExtractTest, HostileEntriesAreRefusedAndTheRestExtracted) {
  const RunResult result = Extract(Fixture("hostile.zip"), "\"*.*\" -r -hide -y", "out\\inner");
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.code, 0);
  for (const char* name : {"../evil.txt", "/abs.txt", "C:/drive.txt", "a/../../up.txt",
                           "ok/file.txt:stream", "..\\evil2.txt"}) {
    EXPECT_NE(result.report.find(name), std::string::npos) << name << "\n" << result.report;
  }
  // Refused on every OS, so that what Linux extracts Windows extracts too.
  for (const char* name :
       {"(Windows device name): ok/CON", "(Windows device name): ok/nul.txt",
        "(Windows device name): ok/Com1.dds", "(Windows device name): ok/LPT9.tar.gz",
        "(Windows device name): aux/inside.txt", "(name ends with a dot or a blank): ok/dot.",
        "(name ends with a dot or a blank): ok/blank "}) {
    EXPECT_NE(result.report.find(name), std::string::npos) << name << "\n" << result.report;
  }
  // Only the good entries, and nothing anywhere else in the scratch folder.
  EXPECT_EQ(Names(ReadTree(scratch_.path())),
            (std::set<std::string>{"out/inner/ok/good.txt", "out/inner/ok/CONSOLE.txt",
                                   "out/inner/ok/COM10.txt", "out/inner/ok/.hidden"}));
}

TEST_F(ExtractTest, GbkAndUtf8NamesBecomeTheSameGbkNames) {
  for (const char* archive : {"gbk.zip", "utf8.zip"}) {
    SCOPED_TRACE(archive);
    const Text out = scratch_.path() + archive + "\\";
    const RunResult result = RunLibrary("x \"" + Fixture(archive) + "\" -o\"" + out + "\" -r -y");
    EXPECT_TRUE(result.ok()) << result.report;
    EXPECT_EQ(ReadTestFile(out + Gbk("DATA\\英雄联盟\\皮肤.txt")),
              FixtureContent("DATA/英雄联盟/皮肤.txt"));
    // A folder whose name ends in a byte that looks like "\".
    EXPECT_EQ(ReadTestFile(out + "DATA\\\x81\x5C\\x.txt"), FixtureContent("DATA/乗/x.txt"));
    EXPECT_EQ(ReadTestFile(out + "Readme.txt"), FixtureContent("Readme.txt"));
    // The wildcard matches the GBK name.
    const Text selected = scratch_.path() + "selected\\";
    EXPECT_TRUE(RunLibrary("x \"" + Fixture(archive) + "\" -o\"" + selected + "\" \"" +
                           Gbk("data\\英雄联盟") + "\" -y")
                    .ok());
    EXPECT_EQ(Names(ReadTree(selected)), std::set<std::string>{"DATA/英雄联盟/皮肤.txt"});
  }
}

TEST_F(ExtractTest, SymbolicLinkEntryBecomesAPlainFile) {
  const RunResult result = Extract(Fixture("symlink.zip"), "-y");
  EXPECT_TRUE(result.ok()) << result.report;
  const Text link = scratch_.path() + "out\\DATA\\link";
  EXPECT_EQ(platform::Inspect(link), platform::EntryKind::kFile);
  EXPECT_EQ(ReadTestFile(link), "../../outside.txt");
}

TEST_F(ExtractTest, NoWriteFollowsALinkOutOfTheOutputFolder) {
  const Text elsewhere = scratch_.path() + "elsewhere";
  ASSERT_TRUE(MakeFolders(elsewhere));
  ASSERT_TRUE(WriteTestFile(elsewhere + "\\target.txt", "keep"));
  ASSERT_TRUE(MakeFolders(scratch_.path() + "out\\DATA\\Characters\\Annie\\Skins\\Skin01"));
  // A folder on the way that is a link, and a file that is a link.
  std::error_code error;
  std::filesystem::create_directory_symlink(
      FsPath(elsewhere), FsPath(scratch_.path() + "out\\DATA\\Characters\\Jinx"), error);
  ASSERT_FALSE(error) << error.message();
  std::filesystem::create_symlink(
      FsPath(elsewhere + "\\target.txt"),
      FsPath(scratch_.path() + "out\\DATA\\Characters\\Annie\\Skins\\Skin01\\Annie.dds"), error);
  ASSERT_FALSE(error) << error.message();

  const RunResult result = Extract(Fixture("deflated.zip"), "\"DATA\\Characters\" -y");
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.report.find("Not following the link"), std::string::npos) << result.report;
  EXPECT_EQ(Names(ReadTree(elsewhere)), std::set<std::string>{"target.txt"});
  EXPECT_EQ(ReadTestFile(elsewhere + "\\target.txt"), "keep");
  // The file link was replaced by the entry's own file; the rest went in.
  const Text annie = scratch_.path() + "out\\DATA\\Characters\\Annie\\Skins\\Skin01\\Annie.dds";
  EXPECT_EQ(platform::Inspect(annie), platform::EntryKind::kFile);
  EXPECT_EQ(ReadTestFile(annie), FixtureContent("DATA/Characters/Annie/Skins/Skin01/Annie.dds"));
  EXPECT_EQ(ReadTestFile(scratch_.path() +
                         "out\\DATA\\Characters\\JinxMine\\Skins\\Skin01\\JinxMine.dds"),
            FixtureContent("DATA/Characters/JinxMine/Skins/Skin01/JinxMine.dds"));
}

TEST_F(ExtractTest, ExistingFilesAreOverwrittenOnlyWithY) {
  const Text file = scratch_.path() + "out\\DATA\\Characters\\Jinx\\Jinx.inibin";
  ASSERT_TRUE(MakeFolders(scratch_.path() + "out\\DATA\\Characters\\Jinx"));
  ASSERT_TRUE(WriteTestFile(file, "mine"));
  const RunResult kept = Extract(Fixture("stored.zip"), "\"DATA\\Characters\\Jinx\\Jinx.inibin\"");
  EXPECT_FALSE(kept.ok());
  EXPECT_NE(kept.report.find("exists"), std::string::npos) << kept.report;
  EXPECT_EQ(ReadTestFile(file), "mine");
  EXPECT_TRUE(Extract(Fixture("stored.zip"), "\"DATA\\Characters\\Jinx\\Jinx.inibin\" -y").ok());
  EXPECT_EQ(ReadTestFile(file), FixtureContent("DATA/Characters/Jinx/Jinx.inibin"));
}

TEST_F(ExtractTest, FolderThatDiffersInCaseIsReused) {
  ASSERT_TRUE(MakeFolders(scratch_.path() + "out\\data\\characters"));
  EXPECT_TRUE(Extract(Fixture("deflated.zip"), "\"DATA\\Characters\\Jinx\\Jinx.inibin\" -y").ok());
  EXPECT_EQ(Names(Out()), std::set<std::string>{"data/characters/Jinx/Jinx.inibin"});
}

TEST_F(ExtractTest, MissingOrDamagedArchivesFail) {
  const RunResult missing = Extract(scratch_.path() + "none.zip", "-y");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.report.find("Cannot find the archive"), std::string::npos);

  ASSERT_TRUE(WriteTestFile(scratch_.path() + "text.zip", "not an archive at all"));
  const RunResult text = Extract(scratch_.path() + "text.zip", "-y");
  EXPECT_FALSE(text.ok());
  EXPECT_NE(text.report.find("Cannot open the file as a zip archive"), std::string::npos);

  // One entry's data damaged: that entry fails and leaves no file, the others
  // are extracted.
  std::string bytes = ReadTestFile(Fixture("deflated.zip"));
  const std::string name = "DATA/Characters/Annie/Skins/Skin01/Annie.dds";
  const std::size_t header = bytes.find(name);
  ASSERT_NE(header, std::string::npos);
  bytes[header + name.size() + 3] ^= 0x55;
  ASSERT_TRUE(WriteTestFile(scratch_.path() + "damaged.zip", bytes));
  const RunResult damaged = Extract(scratch_.path() + "damaged.zip", "-y");
  EXPECT_FALSE(damaged.ok());
  EXPECT_NE(damaged.report.find("Annie.dds"), std::string::npos) << damaged.report;
  const auto tree = Out();
  EXPECT_EQ(tree.count(name), 0u);
  EXPECT_EQ(tree.count("DATA/Characters/Jinx/Jinx.inibin"), 1u);
}

TEST_F(ExtractTest, EncryptedEntriesAreReadWithThePassword) {
  if (!HaveTool("7zz")) GTEST_SKIP() << "7zz is needed";
  ASSERT_TRUE(WriteTestFile(scratch_.path() + "secret.txt", "the secret"));
  for (const char* method : {"AES256", "ZipCrypto"}) {
    SCOPED_TRACE(method);
    const Text archive = scratch_.path() + method + ".zip";
    ASSERT_EQ(Shell("cd " + Quoted(scratch_.path()) + " && 7zz a -tzip -pSecret -mem=" + method +
                    " " + method + ".zip secret.txt"),
              0);
    const Text out = Text(method) + "-out";
    const RunResult without = Extract(archive, "-y", out);
    EXPECT_FALSE(without.ok());
    EXPECT_NE(without.report.find("password"), std::string::npos) << without.report;
    EXPECT_FALSE(Extract(archive, "-y -pWrong", out).ok());
    EXPECT_TRUE(Out(out).empty());
    const RunResult with = Extract(archive, "-y -pSecret", out);
    EXPECT_TRUE(with.ok()) << with.report;
    EXPECT_EQ(Out(out), (std::map<std::string, std::string>{{"secret.txt", "the secret"}}));
  }
}

#ifndef _WIN32
// Whether this process holds a file open (POSIX: its descriptors in /proc).
bool HeldOpen(const Text& path) {
  const std::filesystem::path target = std::filesystem::canonical(FsPath(path));
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(fd.path(), error) == target) return true;
  }
  return false;
}
#endif

// The directory of the archive read last is kept for the next call, never the
// file itself; an archive that changed in between is read afresh, even when
// its size stays and its time is set back.
TEST_F(ExtractTest, AnArchiveChangedBetweenCallsIsReadAfresh) {
  const Text archive = scratch_.path() + "game.zip";
  const std::string original = ReadTestFile(Fixture("deflated.zip"));
  std::string respelt = original;  // the same size, one folder named otherwise
  for (std::size_t at = 0; (at = respelt.find("Annie", at)) != std::string::npos; ++at) {
    respelt[at] = 'B';
  }
  const std::string annie = "DATA/Characters/Annie/Skins/Skin01/Annie.dds";
  const std::string bnnie = "DATA/Characters/Bnnie/Skins/Skin01/Bnnie.dds";
  auto extracts = [&](const Text& out, const std::string& present, const std::string& absent) {
    const RunResult result = Extract(archive, "-y", out);
    EXPECT_TRUE(result.ok()) << result.report;
    const auto tree = Out(out);
    EXPECT_EQ(tree.count(present), 1u) << out;
    EXPECT_EQ(tree.count(absent), 0u) << out;
#ifndef _WIN32
    EXPECT_FALSE(HeldOpen(archive));
#endif
  };

  ASSERT_TRUE(WriteTestFile(archive, original));
  extracts("first", annie, bnnie);
  extracts("again", annie, bnnie);

  // Replaced by a rename, as an updater replaces it: the rename must succeed
  // (nothing holds the file), and the new directory is read.
  ASSERT_TRUE(WriteTestFile(scratch_.path() + "new.zip", respelt));
  ASSERT_TRUE(platform::MoveReplacing(scratch_.path() + "new.zip", archive));
  extracts("replaced", bnnie, annie);

#ifndef _WIN32
  // Rewritten in place with its old time: only the change time tells.
  const auto time = std::filesystem::last_write_time(FsPath(archive));
  ASSERT_TRUE(WriteTestFile(archive, original));
  std::filesystem::last_write_time(FsPath(archive), time);
  extracts("rewritten", annie, bnnie);
#endif
}

TEST_F(ExtractTest, LongListingsStillEndInTheVerdict) {
  const Text archive = scratch_.path() + "many.zip";
  ASSERT_EQ(Shell("python3 -c \"import sys, zipfile\n"
                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                  "    [z.writestr('DATA/f%04d.txt' % i, 'x') for i in range(3000)]\" " +
                  Quoted(archive)),
            0);
  const RunResult result =
      RunLibrary("x \"" + archive + "\" -o\"" + scratch_.path() + "out\" -y", nullptr, 2048);
  EXPECT_TRUE(result.ok()) << result.report;
  EXPECT_LT(result.report.size(), 2048u);
  EXPECT_EQ(Out().size(), 3000u);
}

}  // namespace
}  // namespace archiver_testing
