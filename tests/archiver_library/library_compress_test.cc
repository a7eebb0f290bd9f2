// Compression and progress through Lzma.so's entry points. What we write must
// be read back without a warning by 7-Zip and Info-ZIP.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archiver_library/library_harness.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace archiver_testing {
namespace {

// Bytes that deflate squeezes, different for every seed.
std::string Data(std::size_t size, unsigned seed) {
  std::string data(size, '\0');
  // Unsigned arithmetic wraps modulo 2^32, so both the seed mixing and each step below stay
  // defined for any seed. Seed 0 starts at state 1.
  unsigned state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // The bits from 16 up, taken modulo 16, pick one of the 16 letters 'a' to 'p'. Each byte
    // therefore carries at most 4 of its 8 bits, which leaves deflate room to shrink it. For seed
    // 0 the first step gives state 1103527590, which shifts to 16838; modulo 16 that is 6, so the
    // first byte is 'g'.
    data[i] = static_cast<char>('a' + (state >> 16) % 16);
  }
  return data;
}

// Before every test the fixture lays out a small tree under src_. Add turns a source list and a
// switch string into an a command run through the library.
class CompressTest : public LibraryTest {
 protected:
  void SetUp() override {
    // A skip in SetUp also skips the test body. The tests here read archives back with python3, so
    // without it none of them runs.
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed to read archives back";
    // The pack builder's work folder, more or less.
    src_ = scratch_.path() + "src\\";
    ASSERT_TRUE(MakeFolders(src_ + "DATA\\Characters\\Jinx\\Skins\\Base\\Particles"));
    // Empty holds no file, so it checks that a bare folder still becomes an entry,
    // DATA/Characters/Jinx/Empty/ in kPackNames.
    ASSERT_TRUE(MakeFolders(src_ + "DATA\\Characters\\Jinx\\Empty"));
    // At 300000 bytes Base.skn is the largest file, and it is the entry whose compression method
    // the tests check.
    ASSERT_TRUE(
        WriteTestFile(src_ + "DATA\\Characters\\Jinx\\Skins\\Base\\Base.skn", Data(300000, 1)));
    ASSERT_TRUE(WriteTestFile(src_ + "DATA\\Characters\\Jinx\\Skins\\Base\\Particles\\q.troybin",
                              Data(5000, 2)));
    ASSERT_TRUE(WriteTestFile(src_ + "DATA\\Characters\\Jinx\\Skin.txt", "marker"));
    // A zero-byte file, which is expected to be stored (method 0) even when -mm=Deflate is given.
    ASSERT_TRUE(WriteTestFile(src_ + "DATA\\empty.txt", ""));
  }

  // Sources are pasted in as given, so callers quote them themselves. The callback, when given, is
  // handed straight to RunLibrary.
  RunResult Add(const Text& archive, const std::string& sources, const std::string& switches,
                ArchiverProgressCallback callback = nullptr) {
    return RunLibrary("a \"" + archive + "\" " + sources + " " + switches, callback);
  }

  Text src_;
};

// The names expected when the contents of src_ are added: relative to src_, with forward slashes,
// and with folder entries ending in '/', the empty folder included.
const std::set<std::string> kPackNames = {
    "DATA/",
    "DATA/Characters/",
    "DATA/Characters/Jinx/",
    "DATA/Characters/Jinx/Empty/",
    "DATA/Characters/Jinx/Skin.txt",
    "DATA/Characters/Jinx/Skins/",
    "DATA/Characters/Jinx/Skins/Base/",
    "DATA/Characters/Jinx/Skins/Base/Base.skn",
    "DATA/Characters/Jinx/Skins/Base/Particles/",
    "DATA/Characters/Jinx/Skins/Base/Particles/q.troybin",
    "DATA/empty.txt",
};

TEST_F(CompressTest, FolderWithFinalSeparatorsAddsItsContents) {
  const Text archive = scratch_.path() + "skinbase.zip";
  // The pack builder's source ends in a run of backslashes.
  const RunResult result = Add(archive, "\"" + src_ + "\\\\\\\"", "-hide -mx1 -mm=Deflate -mmt");
  // Both the ok flag and the exit code are checked, since a run could report success in one and
  // not the other.
  EXPECT_TRUE(result.ok()) << result.report;
  EXPECT_EQ(result.code, 0);
  // Comparing sets checks the names only, not their order in the archive.
  EXPECT_EQ(EntryNames(archive), kPackNames);
  ExpectToolsAccept(archive);

  // Deflated except the empty file; read back, it is the same tree.
  const auto facts = DescribeArchive(archive);
  // In the zip method field 8 is deflate and 0 is stored. The empty file is stored although
  // deflate was asked for.
  EXPECT_EQ(facts.at("DATA/Characters/Jinx/Skins/Base/Base.skn").compress_type, 8);
  EXPECT_EQ(facts.at("DATA/empty.txt").compress_type, 0);
  const Text out = scratch_.path() + "out\\";
  // Extracting with x and -o into a fresh folder, then comparing whole trees, checks contents as
  // well as names.
  ASSERT_TRUE(RunLibrary("x \"" + archive + "\" -o\"" + out + "\" -y").ok());
  EXPECT_EQ(ReadTree(out), ReadTree(src_));
}

TEST_F(CompressTest, FolderWithoutSeparatorGoesUnderItsOwnName) {
  const Text archive = scratch_.path() + "own.zip";
  EXPECT_TRUE(Add(archive, "\"" + scratch_.path() + "src\"", "-mx1").ok());
  std::set<std::string> expected;
  for (const std::string& name : kPackNames) expected.insert("src/" + name);
  expected.insert("src/");
  EXPECT_EQ(EntryNames(archive), expected);
  // A file goes under its bare name.
  const Text single = scratch_.path() + "single.zip";
  // A single file's path gives an entry with its bare name and none of the folders above it.
  EXPECT_TRUE(Add(single, "\"" + src_ + "DATA\\Characters\\Jinx\\Skin.txt\"", "").ok());
  EXPECT_EQ(EntryNames(single), std::set<std::string>{"Skin.txt"});
}

TEST_F(CompressTest, WildcardSourcesWithAndWithoutRecursion) {
  const Text flat = scratch_.path() + "flat.zip";
  // Without -r, *.txt matches only in DATA itself, so the deeper Skin.txt is not taken.
  EXPECT_TRUE(Add(flat, "\"" + src_ + "DATA\\*.txt\"", "").ok());
  EXPECT_EQ(EntryNames(flat), std::set<std::string>{"empty.txt"});
  const Text deep = scratch_.path() + "deep.zip";
  // With -r, *.t* matches Skin.txt, q.troybin and empty.txt at any depth. Names are relative to
  // DATA. The folders on the way to a match come along, while Empty/, which holds no match, and
  // Base.skn do not.
  EXPECT_TRUE(Add(deep, "\"" + src_ + "DATA\\*.t*\"", "-r").ok());
  EXPECT_EQ(
      EntryNames(deep),
      (std::set<std::string>{"Characters/", "Characters/Jinx/", "Characters/Jinx/Skins/",
                             "Characters/Jinx/Skins/Base/", "Characters/Jinx/Skins/Base/Particles/",
                             "Characters/Jinx/Skin.txt",
                             "Characters/Jinx/Skins/Base/Particles/q.troybin", "empty.txt"}));
  // A wildcard that matches nothing is a failure, and it says so in the report.
  const RunResult none = Add(scratch_.path() + "none.zip", "\"" + src_ + "*.xyz\"", "-r");
  EXPECT_FALSE(none.ok());
  EXPECT_NE(none.report.find("No files match"), std::string::npos) << none.report;
}

TEST_F(CompressTest, UpdateReplacesSameNamesAndCopiesTheRestByteForByte) {
  const Text archive = scratch_.path() + "pack.zip";
  // An archive another tool wrote, stored and deflated entries, one of which
  // our update replaces under a name that differs in letter case only.
  ASSERT_EQ(
      Shell("python3 -c \"import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "    z.writestr('data/characters/jinx/skin.txt', 'old marker')\n"
            "    z.writestr('keep/stored.bin', b'stored' * 1000)\n"
            "    z.writestr('keep/deflated.bin', b'deflated' * 1000, zipfile.ZIP_DEFLATED)\" " +
            Quoted(archive)),
      0);
  // Digests and methods taken before the update are compared afterwards, so a kept entry must come
  // through with the same raw digest and method.
  const auto before = DescribeArchive(archive);
  // One trailing backslash adds the contents of src_, with names matching those of the existing
  // archive apart from letter case.
  const RunResult result = Add(archive, "\"" + src_ + "\\\"", "-mx1 -mm=Deflate -mmt");
  EXPECT_TRUE(result.ok()) << result.report;
  // The report says the archive was updated rather than created, because it already existed.
  EXPECT_NE(result.report.find("Updating archive"), std::string::npos);
  const auto after = DescribeArchive(archive);
  for (const char* kept : {"keep/stored.bin", "keep/deflated.bin"}) {
    ASSERT_EQ(after.count(kept), 1u) << kept;
    EXPECT_EQ(after.at(kept).raw_digest, before.at(kept).raw_digest) << kept;
    EXPECT_EQ(after.at(kept).compress_type, before.at(kept).compress_type) << kept;
  }
  // The lower-case skin.txt is replaced by DATA/Characters/Jinx/Skin.txt, not kept beside it. The
  // total is 11 new names plus the 2 kept ones, 13.
  EXPECT_EQ(after.count("data/characters/jinx/skin.txt"), 0u);
  EXPECT_EQ(after.size(), kPackNames.size() + 2);
  ExpectToolsAccept(archive);
  const Text out = scratch_.path() + "out\\";
  ASSERT_TRUE(RunLibrary("x \"" + archive + "\" -o\"" + out + "\" -y").ok());
  // The extracted file holds the new content, not "old marker".
  EXPECT_EQ(ReadTestFile(out + "DATA\\Characters\\Jinx\\Skin.txt"), "marker");
  // b'stored' * 1000 is 6 times 1000 bytes, 6000.
  EXPECT_EQ(ReadTestFile(out + "keep\\stored.bin").size(), 6000u);
}

TEST_F(CompressTest, DroppedFoldersLeaveInTheSameWriteThatAddsTheNewFiles) {
  const Text archive = scratch_.path() + "pack.zip";
  // An earlier build of another skin: files the new one lacks, one it shares
  // under another letter case, another champion and a folder named alike.
  ASSERT_EQ(
      Shell("python3 -c \"import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "    z.writestr('DATA/Characters/Jinx/', '')\n"
            "    z.writestr('DATA/Characters/Jinx/Skins/Base/Old_Skin01.dds', 'skin 1')\n"
            "    z.writestr('data/characters/jinx/skins/base/base.skn', 'skin 1 model')\n"
            "    z.writestr('DATA/Characters/JinxMine/Skins/Base/Mine.skn', 'mine 1')\n"
            "    z.writestr('DATA/Characters/Jinxed/keep.dds', 'alike', zipfile.ZIP_DEFLATED)\n"
            "    z.writestr('DATA/Characters/Annie/keep.skn', b'annie' * 500, zipfile.ZIP_DEFLATED)\n"
            "    z.writestr('DATA/Sounds/Jinx/Old.bnk', 'sound 1')\" " +
            Quoted(archive)),
      0);
  const auto before = DescribeArchive(archive);
  // Each -d! names a folder to drop from the old archive. DATA\Characters\Jinx drops
  // Old_Skin01.dds. JINXMINE is matched despite its letter case and forward slash.
  // DATA\Sounds\Jinx drops Old.bnk. DATA\Nowhere matches nothing, and the run still succeeds.
  const RunResult result =
      Add(archive, "\"" + src_ + "\\\"",
          "-mx1 -mm=Deflate -d!\"DATA\\Characters\\Jinx\" -d!DATA/characters/JINXMINE "
          "-d!\"DATA\\Sounds\\Jinx\" -d!\"DATA\\Nowhere\"");
  ASSERT_TRUE(result.ok()) << result.report;
  // Each dropped entry is reported under its stored name after "Deleting" and two spaces.
  EXPECT_NE(result.report.find("Deleting  DATA/Characters/JinxMine/Skins/Base/Mine.skn"),
            std::string::npos)
      << result.report;
  // Jinxed and Annie stay, since a dropped folder matches whole name components only: Jinx does
  // not take Jinxed.
  std::set<std::string> expected = kPackNames;
  expected.insert({"DATA/Characters/Jinxed/keep.dds", "DATA/Characters/Annie/keep.skn"});
  EXPECT_EQ(EntryNames(archive), expected);
  const auto after = DescribeArchive(archive);
  // The untouched neighbours are copied byte for byte, not recompressed.
  for (const char* kept : {"DATA/Characters/Jinxed/keep.dds", "DATA/Characters/Annie/keep.skn"}) {
    EXPECT_EQ(after.at(kept).raw_digest, before.at(kept).raw_digest) << kept;
  }
  ExpectToolsAccept(archive);

  // Nothing written when the new files cannot be added: the dropped entries stay.
  const std::string written = ReadTestFile(archive);
  // The missing source fails the add, and -d!DATA must not have been applied on its own: the file
  // is byte for byte what it was.
  EXPECT_FALSE(Add(archive, "\"" + src_ + "missing\\\"", "-d!DATA").ok());
  EXPECT_EQ(ReadTestFile(archive), written);
  // The switch belongs to a alone.
  for (const std::string& line : {"d \"" + archive + "\" DATA -d!DATA", "a \"" + archive + "\" \"" +
                                     src_ + "\" -d!"}) {
    // A -d! on the d command, and a bare -d! with no folder, are both refused as command line
    // errors (code 7) without touching the archive.
    const RunResult refused = RunLibrary(line);
    EXPECT_EQ(refused.code, 7) << line;
    EXPECT_EQ(ReadTestFile(archive), written);
  }
}

// Returning 0 cancels and 1 lets the run go on. The cancel comes at state 1, the first progress
// update after the start.
int ARCHIVER_CALL CancelAtFirstUpdate(void*, unsigned, unsigned state, void*) {
  return state == 1 ? 0 : 1;
}

// Global because RemoveFileAtStart is a plain function reached only through the callback
// arguments. It is set before the run that uses it.
Text file_to_remove;

// The file is deleted at state 0, the start, after the sources were listed. Returning 1 lets the
// run go on, so the failure comes when the library opens the file.
int ARCHIVER_CALL RemoveFileAtStart(void*, unsigned, unsigned state, void*) {
  if (state == 0) platform::DeleteFile(file_to_remove);
  return 1;
}

TEST_F(CompressTest, FailuresLeaveTheOldArchiveAsItWas) {
  const Text archive = scratch_.path() + "pack.zip";
  // A valid archive is built first; original keeps its bytes so every failure below can be
  // compared against them.
  ASSERT_TRUE(Add(archive, "\"" + src_ + "\\\"", "-mx1").ok());
  const std::string original = ReadTestFile(archive);
  ASSERT_FALSE(original.empty());
  // The checks, in order: failure, a nonzero code, the expected message, the archive's bytes
  // unchanged, and nothing new directly in the scratch folder.
  auto expect_unchanged = [&](const RunResult& result, const char* says) {
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.code, 0);
    EXPECT_NE(result.report.find(says), std::string::npos) << result.report;
    EXPECT_EQ(ReadTestFile(archive), original);
    // No temporary file is left beside it.
    std::set<std::string> names;
    for (const auto& [name, content] : ReadTree(scratch_.path())) {
      // Names with a '/' lie in subfolders such as src/. Only files directly in the scratch
      // folder, where a temporary archive would sit beside pack.zip, are kept.
      if (name.find('/') == std::string::npos) names.insert(name);
    }
    EXPECT_EQ(names, std::set<std::string>{"pack.zip"});
  };

  // A source folder that does not exist fails before any writing.
  expect_unchanged(Add(archive, "\"" + scratch_.path() + "missing\\\"", "-mx1"), "Cannot find");
  // A file that goes away after it was listed fails while the archive is
  // written: the callback removes it when the library starts writing. It is
  // larger than what the deflate workers take ahead of time (4 MB), so it is
  // read only while the archive is written, never before the removal.
  const Text gone = scratch_.path() + "gone\\";
  ASSERT_TRUE(MakeFolders(gone));
  ASSERT_TRUE(WriteTestFile(gone + "a.txt", "fine"));
  // At 5,000,000 bytes this file is above the 4 MB the workers read ahead.
  ASSERT_TRUE(WriteTestFile(gone + "b.txt", Data(5'000'000, 3)));
  file_to_remove = gone + "b.txt";
  expect_unchanged(Add(archive, "\"" + gone + "\"", "-mx1", RemoveFileAtStart), "Cannot open file");
  // The folder is removed so that later adds and tree reads do not meet it.
  ASSERT_TRUE(platform::DeleteFile(gone + "a.txt"));
  ASSERT_TRUE(platform::RemoveDirectory(gone));

  // A callback that cancels while the archive is written. The parts are
  // deflated while the archive is written (above the workers' 4 MB), so the
  // write lasts well past the first progress update, however fast the disk.
  const Text big = scratch_.path() + "big\\";
  ASSERT_TRUE(MakeFolders(big));
  // Eight parts of 5,000,000 bytes each, 40 MB in all.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(WriteTestFile(big + "part" + std::to_string(i) + ".bin", Data(5'000'000, i)));
  }
  expect_unchanged(Add(archive, "\"" + big + "\"", "-mx1", CancelAtFirstUpdate), "cancelled");
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(platform::DeleteFile(big + "part" + std::to_string(i) + ".bin"));
  ASSERT_TRUE(platform::RemoveDirectory(big));
  // Naming LZMA for a zip archive fails with "not supported" and leaves the archive as it was.
  expect_unchanged(Add(archive, "\"" + src_ + "\"", "-mm=LZMA"), "not supported");

  // A file of the archive's name that is no zip archive is left alone.
  ASSERT_TRUE(WriteTestFile(archive, "plain text, not an archive"));
  // The helper is not used here because the file's bytes are no longer those of original. The
  // plain-text file must still be left exactly as written.
  const RunResult not_zip = Add(archive, "\"" + src_ + "\"", "-mx1");
  EXPECT_FALSE(not_zip.ok());
  EXPECT_NE(not_zip.report.find("Cannot open the archive"), std::string::npos) << not_zip.report;
  EXPECT_EQ(ReadTestFile(archive), "plain text, not an archive");
}

TEST_F(CompressTest, LevelsAndStoring) {
  std::map<std::string, std::uintmax_t> sizes;
  // -mx0 and -mm=Copy store; the other sets deflate. Archives are named by how many sizes are
  // recorded so far, 0.zip to 4.zip.
  for (const char* switches : {"-mx0", "-mx1", "-mx9", "-mx5 -mm=Copy", "-mx9 -mmt=2"}) {
    SCOPED_TRACE(switches);
    const Text archive = scratch_.path() + std::to_string(sizes.size()) + ".zip";
    EXPECT_TRUE(Add(archive, "\"" + src_ + "\\\"", switches).ok());
    const auto facts = DescribeArchive(archive);
    const bool stored =
        std::string(switches) == "-mx0" || std::string(switches).find("Copy") != std::string::npos;
    EXPECT_EQ(facts.at("DATA/Characters/Jinx/Skins/Base/Base.skn").compress_type, stored ? 0 : 8);
    sizes[switches] = ReadTestFile(archive).size();
    ExpectToolsAccept(archive);
  }
  // With 16-letter data, deflate at -mx1 must come under three quarters of the stored size.
  EXPECT_LT(sizes["-mx1"], sizes["-mx0"] * 3 / 4);
  // A higher level may not produce a larger archive than -mx1.
  EXPECT_LE(sizes["-mx9"], sizes["-mx1"]);
}

TEST_F(CompressTest, FastestLevelKeepsPoorlyCompressibleFilesInStoredBlocks) {
  // Bytes over 200 values shrink by about 4 % when deflated: at -mx1 that is
  // not worth the time, at higher levels it is taken.
  std::string poor(400'000, '\0');
  // This is the same step as Data's, but taken modulo 200, so the bytes range over 200 of the 256
  // values.
  unsigned state = 7;
  for (char& c : poor) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>((state >> 16) % 200);
  }
  const Text folder = scratch_.path() + "poor\\";
  ASSERT_TRUE(MakeFolders(folder));
  ASSERT_TRUE(WriteTestFile(folder + "bank.bnk", poor));
  std::map<std::string, std::uintmax_t> sizes;
  for (const char* switches : {"-mx1 -mmt", "-mx5"}) {
    SCOPED_TRACE(switches);
    const Text archive = scratch_.path() + std::to_string(sizes.size()) + ".zip";
    EXPECT_TRUE(Add(archive, "\"" + folder + "\"", switches).ok());
    EXPECT_EQ(DescribeArchive(archive).at("bank.bnk").compress_type, 8);
    ExpectToolsAccept(archive);
    const Text out = scratch_.path() + "out" + std::to_string(sizes.size()) + "\\";
    EXPECT_TRUE(RunLibrary("x \"" + archive + "\" -o\"" + out + "\" -y").ok());
    EXPECT_EQ(ReadTestFile(out + "bank.bnk"), poor);
    sizes[switches] = ReadTestFile(archive).size();
  }
  EXPECT_GT(sizes["-mx1 -mmt"], poor.size());
  EXPECT_LT(sizes["-mx5"], poor.size());
  // A file that compresses well is still deflated at -mx1.
  const Text good = scratch_.path() + "good.zip";
  // Overwriting bank.bnk with 16-letter data shows that -mx1 still deflates what shrinks well: the
  // archive must be under 300000 bytes.
  ASSERT_TRUE(WriteTestFile(folder + "bank.bnk", Data(400'000, 3)));
  EXPECT_TRUE(Add(good, "\"" + folder + "\"", "-mx1").ok());
  EXPECT_LT(ReadTestFile(good).size(), 400'000u * 3 / 4);
}

TEST_F(CompressTest, UnsupportedMethodsAndTypesFailCleanly) {
  struct Case {
    const char* archive;
    const char* switches;
    const char* says;
  };
  // Each case gives the archive name, the switches and the expected message. A .7z name is refused
  // with any method, and so is a name without an extension.
  const Case cases[] = {
      {"a.zip", "-mm=LZMA", "not supported"},      {"a.zip", "-m0=LZMA2", "not supported"},
      {"a.7z", "-m0=LZMA", "not supported"},       {"a.7z", "-mx1", "Archive type not supported"},
      {"a", "-mx1", "Archive type not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.archive) + " " + c.switches);
    const RunResult result = Add(scratch_.path() + c.archive, "\"" + src_ + "\"", c.switches);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.report.find(c.says), std::string::npos) << result.report;
    // A refused add creates no archive file at all.
    EXPECT_EQ(platform::Inspect(scratch_.path() + c.archive), platform::EntryKind::kMissing);
  }
  // The extension is compared in either case.
  EXPECT_TRUE(Add(scratch_.path() + "UPPER.ZIP", "\"" + src_ + "\"", "-m0=Deflate").ok());
}

TEST_F(CompressTest, PasswordEncryptsWithAes256) {
  const Text archive = scratch_.path() + "secret.zip";
  EXPECT_TRUE(Add(archive, "\"" + src_ + "\\\"", "-mx1 -pSecret").ok());
  const auto facts = DescribeArchive(archive);
  const EntryFacts& skn = facts.at("DATA/Characters/Jinx/Skins/Base/Base.skn");
  EXPECT_EQ(skn.flag_bits & 1, 1);   // encrypted
  EXPECT_EQ(skn.compress_type, 99);  // WinZip AES
  // 7zz is optional. When it is present, the right password must pass its test and a wrong one
  // must fail.
  if (HaveTool("7zz")) {
    std::string output;
    EXPECT_EQ(Shell("7zz t -pSecret " + Quoted(archive), &output), 0) << output;
    EXPECT_NE(Shell("7zz t -pWrong " + Quoted(archive), &output), 0);
  }
  const Text out = scratch_.path() + "out\\";
  // Without -p the extraction fails. With the password it succeeds, and the tree matches the
  // source.
  EXPECT_FALSE(RunLibrary("x \"" + archive + "\" -o\"" + out + "\" -y").ok());
  EXPECT_TRUE(RunLibrary("x \"" + archive + "\" -o\"" + out + "\" -y -pSecret").ok());
  EXPECT_EQ(ReadTree(out), ReadTree(src_));
}

TEST_F(CompressTest, GbkNamesAreStoredAsFlaggedUtf8) {
  // The folder and file names on disk go through Gbk, while the entry looked up in the archive is
  // the UTF-8 literal itself.
  const Text folder = scratch_.path() + Gbk("英雄") + "\\";
  ASSERT_TRUE(MakeFolders(folder));
  ASSERT_TRUE(WriteTestFile(folder + Gbk("皮肤.txt"), "skin"));
  const Text archive = scratch_.path() + "names.zip";
  EXPECT_TRUE(Add(archive, "\"" + folder + "\"", "-mx1").ok());
  const auto facts = DescribeArchive(archive);
  ASSERT_EQ(facts.count("皮肤.txt"), 1u);
  // 0x800 is general-purpose bit 11, the zip standard's flag for UTF-8 names.
  EXPECT_EQ(facts.at("皮肤.txt").flag_bits & 0x800, 0x800);
  ExpectToolsAccept(archive);
  const Text out = scratch_.path() + "out\\";
  EXPECT_TRUE(RunLibrary("x \"" + archive + "\" -o\"" + out + "\" -y").ok());
  // The entry comes back out under the Gbk form of its name.
  EXPECT_EQ(ReadTestFile(out + Gbk("皮肤.txt")), "skin");
}

TEST_F(CompressTest, LargeFilesAreStreamed) {
  const Text folder = scratch_.path() + "large\\";
  ASSERT_TRUE(MakeFolders(folder));
  // 6,000,000 bytes, above the workers' 4 MB, beside a 1000-byte file, so one archive mixes both
  // sizes.
  ASSERT_TRUE(WriteTestFile(folder + "large.bin", Data(6'000'000, 7)));
  ASSERT_TRUE(WriteTestFile(folder + "small.bin", Data(1000, 8)));
  const Text archive = scratch_.path() + "large.zip";
  EXPECT_TRUE(Add(archive, "\"" + folder + "\"", "-mx1 -mmt").ok());
  ExpectToolsAccept(archive);
  EXPECT_EQ(DescribeArchive(archive).at("large.bin").compress_type, 8);
  const Text out = scratch_.path() + "out\\";
  EXPECT_TRUE(RunLibrary("x \"" + archive + "\" -o\"" + out + "\" -y").ok());
  EXPECT_EQ(ReadTree(out), ReadTree(folder));
}

// Every file is read through one of two data sources shared by all entries,
// the n-th open being the n-th file: files the workers deflate (more of them
// than the workers run ahead), empty and large ones libzip reads itself, in
// turn, must each keep their own bytes, with and without encryption.
TEST_F(CompressTest, ManyFilesOfEveryKindKeepTheirOwnData) {
  const Text folder = scratch_.path() + "many\\";
  for (int sub = 0; sub < 2; ++sub) {
    const Text sub_folder = folder + "f" + std::to_string(sub) + "\\";
    ASSERT_TRUE(MakeFolders(sub_folder));
    // 700 files per subfolder, 1400 in all, of 100 to 399 bytes. Where i % 97 == 5 (i = 5, 102,
    // 199, 296, 393, 490, 587 and 684) the file is empty, and i = 350 is 4,300,000 bytes, so the
    // kinds are interleaved.
    for (int i = 0; i < 700; ++i) {
      const unsigned seed = static_cast<unsigned>(sub * 1000 + i);
      std::string data = Data(100 + i % 300, seed);
      if (i % 97 == 5) data.clear();
      if (i == 350) data = Data(4'300'000, seed);
      char name[16];
      // The %04d form gives 0000.bin to 0699.bin. The longest, 9 bytes with its terminator, fits
      // in name[16], and names sort in the order they were written.
      std::snprintf(name, sizeof name, "%04d.bin", i);
      ASSERT_TRUE(WriteTestFile(sub_folder + name, data));
    }
  }
  int run = 0;
  // The three sets are deflate with -mmt, stored, and encrypted at level 5 with -mmt=1.
  for (const std::string switches : {"-mx1 -mmt", "-mx0", "-mx5 -mmt=1 -pSecret"}) {
    SCOPED_TRACE(switches);
    const Text archive = scratch_.path() + "many" + std::to_string(run) + ".zip";
    const Text out = scratch_.path() + "out" + std::to_string(run++) + "\\";
    ASSERT_TRUE(Add(archive, "\"" + folder + "\"", switches).ok());
    // Info-ZIP reads no AES; 7-Zip tests the encrypted archive.
    const bool encrypted = switches.ends_with("Secret");
    std::string output;
    if (!encrypted) ExpectToolsAccept(archive);
    if (encrypted && HaveTool("7zz")) {
      EXPECT_EQ(Shell("7zz t -pSecret " + Quoted(archive), &output), 0) << output;
    }
    EXPECT_TRUE(
        RunLibrary("x \"" + archive + "\" -o\"" + out + "\" -y" + (encrypted ? " -pSecret" : ""))
            .ok());
    EXPECT_EQ(ReadTree(out), ReadTree(folder));
  }
}

// What a progress callback saw.
struct Seen {
  // Every state the callback got, in order.
  std::vector<unsigned> states;
  // A value of -1 means no callback has been seen yet.
  std::int32_t last_total = -1;
  std::int32_t last_written = -1;
  bool written_over_total = false;
};
// Record reaches the current Seen through this pointer. It is set just before each run and reset
// to null once the run returns, so it never points at a record that has gone out of scope.
Seen* seen = nullptr;

// Records the state and the latest sizes, and flags any call where written exceeds total. It
// returns 1 so the run continues.
int ARCHIVER_CALL Record(void*, unsigned, unsigned state, void* record) {
  seen->states.push_back(state);
  // The fourth argument is read as the ProgressRecord.
  const auto* progress = static_cast<const archiver::ProgressRecord*>(record);
  seen->last_total = progress->total_size;
  seen->last_written = progress->written_size;
  if (progress->written_size > progress->total_size) seen->written_over_total = true;
  return 1;
}

// Returning 0 at state 0 cancels before any work.
int ARCHIVER_CALL CancelAtStart(void*, unsigned, unsigned state, void*) {
  return state == 0 ? 0 : 1;
}

TEST_F(CompressTest, ProgressRunsFromStartToEndAndCanCancel) {
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(WriteTestFile(src_ + "part" + std::to_string(i) + ".bin", Data(2'000'000, i)));
  }
  // a must run first: it writes progress.zip, which x then extracts.
  for (const char* command : {"a", "x"}) {
    SCOPED_TRACE(command);
    Seen record;
    seen = &record;
    const Text archive = scratch_.path() + "progress.zip";
    const RunResult result =
        std::string(command) == "a"
            ? Add(archive, "\"" + src_ + "\\\"", "-mx1", Record)
            : RunLibrary("x \"" + archive + "\" -o\"" + scratch_.path() + "out\\\" -y", Record);
    seen = nullptr;
    EXPECT_TRUE(result.ok()) << result.report;
    // There are at least two calls. The first has state 0, the last has state 2, and every call
    // between them has state 1.
    ASSERT_GE(record.states.size(), 2u);
    EXPECT_EQ(record.states.front(), 0u);
    EXPECT_EQ(record.states.back(), 2u);
    for (std::size_t i = 1; i + 1 < record.states.size(); ++i) EXPECT_EQ(record.states[i], 1u);
    EXPECT_GT(record.last_total, 12'000'000);
    // The final call reports everything written, and at no call did written pass total.
    EXPECT_EQ(record.last_written, record.last_total);
    EXPECT_FALSE(record.written_over_total);
  }
  // An extraction cancelled at the start fails, says so, and never creates its output folder.
  const RunResult cancelled = RunLibrary(
      "x \"" + scratch_.path() + "progress.zip\" -o\"" + scratch_.path() + "cancelled\\\" -y",
      CancelAtStart);
  EXPECT_FALSE(cancelled.ok());
  EXPECT_NE(cancelled.report.find("cancelled"), std::string::npos) << cancelled.report;
  EXPECT_EQ(platform::Inspect(scratch_.path() + "cancelled"), platform::EntryKind::kMissing);
}

TEST_F(CompressTest, BadCommandLinesTouchNothing) {
  const Text archive = scratch_.path() + "pack.zip";
  ASSERT_TRUE(Add(archive, "\"" + src_ + "\\\"", "-mx1").ok());
  const std::string original = ReadTestFile(archive);
  const std::string quoted_archive = "\"" + archive + "\"";
  const std::string source = "\"" + src_ + "\"";
  const std::string out = " -o\"" + scratch_.path() + "out\\\"";
  // Each line must be refused as a command line error before any file is touched. Unlike LZMA,
  // which fails with "not supported", PPMd is refused here as a command line error.
  const std::string lines[] = {
      "t " + quoted_archive + " " + source,
      "a " + quoted_archive + " " + source + " -mx12",
      "a " + quoted_archive + " " + source + " -mm=PPMd",
      "a " + quoted_archive + " " + source + " -q",
      "a " + source + " -mx1",  // the folder taken as the archive: nothing to add
      "x " + quoted_archive + out + " -zz",
      "x" + out + " -y",
      "x " + quoted_archive + " -o\"\"",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const RunResult result = RunLibrary(line);
    EXPECT_FALSE(result.ok());
    // Every refusal has exit code 7.
    EXPECT_EQ(result.code, 7);
    EXPECT_NE(result.report.find("Command Line Error"), std::string::npos) << result.report;
    EXPECT_EQ(ReadTestFile(archive), original);
    // The output folder is never created.
    EXPECT_EQ(platform::Inspect(scratch_.path() + "out"), platform::EntryKind::kMissing);
  }
}

}  // namespace
}  // namespace archiver_testing
