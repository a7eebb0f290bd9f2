// The command lines the program sends the archiver library.
#include <gtest/gtest.h>

#include "archiver/archiver_commands.h"
#include "commands_test_support.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::FakeArchiverTest;
using testing::Gbk;
using testing::ScratchFolder;

// Keeps the wildcards in the order given, which the extraction lines depend on: the first item is
// placed after the output folder and every later one becomes an -i! switch.
PatternList Patterns(std::initializer_list<const char*> patterns) {
  PatternList list;
  for (const char* pattern : patterns) list.push_back(testing::Pattern(pattern));
  return list;
}

// ---- Compression ---------------------------------------------------------

struct CompressCase {
  const char* name;
  Text archive;
  Text source;
  // nullopt leaves out the password switch, while a present but empty Text still yields a bare
  // "-p", as GivenEmptyPassword shows.
  std::optional<Text> password;
  // Traced through the cases below: level nullopt or 0 gives -mx5; method 2 gives Deflate, 0 LZMA,
  // 1 LZMA2, and any other value an empty name after the prefix; solid and recurse add -ms=on and
  // -r only when they equal 1, so 2 adds nothing.
  std::optional<int> level, solid, method, recurse;
  // The whole line, compared byte for byte, including the quotes around the archive and the
  // source.
  Text expected;
};

class CompressLine : public ::testing::TestWithParam<CompressCase> {};

TEST_P(CompressLine, IsBuiltPieceByPiece) {
  const CompressCase& c = GetParam();
  // Only seven arguments are passed here, leaving out the list of folders that
  // CompressLineReplacing gives as an eighth.
  EXPECT_EQ(
      BuildCompressCommand(c.archive, c.source, c.password, c.level, c.solid, c.method, c.recurse),
      c.expected);
}

// An archive path holding a Gbk-converted, non-ASCII folder name; the expected lines splice it in
// unchanged, so the builder must copy those bytes as they are.
const Text kPack = Gbk("E:\\Program Files\\英雄联盟\\Game\\skinbase.zip");
// Ends in a backslash, and the compress line keeps exactly that one, whereas extraction appends
// another to its folder.
const Text kWork = "C:\\Temp\\Characterskin\\";

// Each folder in the eighth argument becomes -d!"folder", appended after -mmt in the order given,
// with the non-ASCII name quoted as it is.
TEST(CompressLineReplacing, EndsWithOneQuotedDropSwitchPerFolder) {
  const Text folder = Gbk("DATA\\Characters\\英雄");
  EXPECT_EQ(BuildCompressCommand(kPack, kWork, std::nullopt, 1, std::nullopt, 2, std::nullopt,
                                 {"DATA\\Characters\\Jinx", folder}),
            "a \"" + kPack + "\" \"" + kWork + "\" -hide -mx1 -mm=Deflate -mmt" +
                " -d!\"DATA\\Characters\\Jinx\" -d!\"" + folder + "\"");
}

// The switch order follows EverySwitchInOrder: the command, the quoted archive and source, -ms=on
// before -hide, the password right after -hide, then -mx, the method, -mmt, and -r last. The
// method prefix is -mm= only when the text after the archive's last dot is exactly "zip". So
// "D:\p.zip.bak", "D:\a.zip b", "D:\a.zip\pack" and "P.ZIP" all give -m0=, while "D:\v1.2 x\p.zip"
// gives -mm= despite its earlier dot.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompressLine,
    ::testing::Values(
        // What the pack build passes: level 1, Deflate, the rest omitted.
        CompressCase{"PackBuild",
                     kPack,
                     kWork,
                     {},
                     1,
                     {},
                     2,
                     {},
                     "a \"" + kPack + "\" \"" + kWork + "\" -hide -mx1 -mm=Deflate -mmt"},
        CompressCase{"AllOmitted",
                     "x.7z",
                     "src",
                     {},
                     {},
                     {},
                     {},
                     {},
                     "a \"x.7z\" \"src\" -hide -mx5 -m0=LZMA -mmt"},
        CompressCase{"LevelZeroMeansFive",
                     "p.zip",
                     "s",
                     {},
                     0,
                     {},
                     2,
                     {},
                     "a \"p.zip\" \"s\" -hide -mx5 -mm=Deflate -mmt"},
        CompressCase{"LevelNine",
                     "p.zip",
                     "s",
                     {},
                     9,
                     {},
                     2,
                     {},
                     "a \"p.zip\" \"s\" -hide -mx9 -mm=Deflate -mmt"},
        CompressCase{"MethodZeroIsLzma",
                     "p.zip",
                     "s",
                     {},
                     1,
                     {},
                     0,
                     {},
                     "a \"p.zip\" \"s\" -hide -mx1 -mm=LZMA -mmt"},
        CompressCase{"MethodOneIsLzma2",
                     "p.7z",
                     "s",
                     {},
                     1,
                     {},
                     1,
                     {},
                     "a \"p.7z\" \"s\" -hide -mx1 -m0=LZMA2 -mmt"},
        CompressCase{"UnknownMethodIsEmpty",
                     "p.zip",
                     "s",
                     {},
                     1,
                     {},
                     3,
                     {},
                     "a \"p.zip\" \"s\" -hide -mx1 -mm= -mmt"},
        CompressCase{"UnknownMethodOtherType",
                     "p.7z",
                     "s",
                     {},
                     1,
                     {},
                     -1,
                     {},
                     "a \"p.7z\" \"s\" -hide -mx1 -m0= -mmt"},
        // Only ".zip" byte for byte selects -mm=.
        CompressCase{"UpperCaseZip",
                     "P.ZIP",
                     "s",
                     {},
                     1,
                     {},
                     2,
                     {},
                     "a \"P.ZIP\" \"s\" -hide -mx1 -m0=Deflate -mmt"},
        CompressCase{"MixedCaseZip",
                     "p.Zip",
                     "s",
                     {},
                     1,
                     {},
                     2,
                     {},
                     "a \"p.Zip\" \"s\" -hide -mx1 -m0=Deflate -mmt"},
        CompressCase{"NoExtension",
                     "D:\\pack",
                     "s",
                     {},
                     1,
                     {},
                     2,
                     {},
                     "a \"D:\\pack\" \"s\" -hide -mx1 -m0=Deflate -mmt"},
        CompressCase{"DotOnlyInFolderName",
                     "D:\\a.zip\\pack",
                     "s",
                     {},
                     1,
                     {},
                     2,
                     {},
                     "a \"D:\\a.zip\\pack\" \"s\" -hide -mx1 -m0=Deflate -mmt"},
        CompressCase{"BlankAfterTheDot",
                     "D:\\a.zip b",
                     "s",
                     {},
                     1,
                     {},
                     2,
                     {},
                     "a \"D:\\a.zip b\" \"s\" -hide -mx1 -m0=Deflate -mmt"},
        CompressCase{"DottedFolderThenZip",
                     "D:\\v1.2 x\\p.zip",
                     "s",
                     {},
                     1,
                     {},
                     2,
                     {},
                     "a \"D:\\v1.2 x\\p.zip\" \"s\" -hide -mx1 -mm=Deflate -mmt"},
        CompressCase{"ZipThenMore",
                     "D:\\p.zip.bak",
                     "s",
                     {},
                     1,
                     {},
                     2,
                     {},
                     "a \"D:\\p.zip.bak\" \"s\" -hide -mx1 -m0=Deflate -mmt"},
        // Solid and recurse count only as 1.
        CompressCase{"SolidAndRecurseTwo",
                     "p.zip",
                     "s",
                     {},
                     1,
                     2,
                     2,
                     2,
                     "a \"p.zip\" \"s\" -hide -mx1 -mm=Deflate -mmt"},
        CompressCase{"GivenEmptyPassword",
                     "p.zip",
                     "s",
                     Text(),
                     1,
                     {},
                     2,
                     {},
                     "a \"p.zip\" \"s\" -hide -p -mx1 -mm=Deflate -mmt"},
        CompressCase{"EverySwitchInOrder", "p.zip", "s", Text("pass word"), 7, 1, 2, 1,
                     "a \"p.zip\" \"s\" -ms=on -hide -ppass word -mx7 -mm=Deflate -mmt -r"}),
    testing::CaseName());

// ---- Extraction ----------------------------------------------------------

// The lines are checked through ExtractFromArchive itself, with the library
// replaced: the folder and list it changes are part of the line.
class ExtractLine : public FakeArchiverTest {
 protected:
  // Declared before archive because archive's initialiser uses it; members initialise in
  // declaration order, so swapping the two would read an unconstructed folder.
  ScratchFolder scratch;
  // An existing archive, with a Chinese name to show the text passes as it is.
  const Text archive = scratch / Gbk("英雄联盟.zip");
  void SetUp() override {
    FakeArchiverTest::SetUp();
    // ExtractFromArchive makes no library call when the archive file is missing, as
    // commands_run_test shows, so without this file no line would be recorded.
    ASSERT_TRUE(testing::WriteTestFile(archive, "PK"));
  }
  // Adds plain double quotes around the text with no escaping, which matches how the routine
  // quotes the archive.
  Text Quoted(const Text& text) const { return "\"" + text + "\""; }
};

// The folder already ends in a backslash, yet the routine appends one more, both to the caller's
// variable and to the -o switch. With no list, the single pattern goes straight after the folder.
// The call returns false because the fake's default report holds the success line.
TEST_F(ExtractLine, PackBuildCallWithAFolderEndingInABackslash) {
  Text folder = "C:\\Temp\\Characterskin\\";
  EXPECT_FALSE(ExtractFromArchive(archive, folder, std::nullopt,
                                  Text("DATA\\Characters\\Jinx\\Skins\\Skin01")));
  ASSERT_EQ(fake().command_lines.size(), 1u);
  EXPECT_EQ(fake().command_lines[0], "x \"" + archive +
                                         "\" -o\"C:\\Temp\\Characterskin\\\\\" "
                                         "\"DATA\\Characters\\Jinx\\Skins\\Skin01\" -r -hide -y");
  EXPECT_EQ(folder, "C:\\Temp\\Characterskin\\\\");
}

struct ExtractCase {
  const char* name;
  std::optional<Text> password;
  std::optional<Text> pattern;
  // The caller's list as it stands before the call; the test copies it because the routine appends
  // to the list it is given.
  PatternList list;
  Text expected_head;  // before the archive
  Text expected_tail;  // after the output folder
};

class ExtractCases : public ExtractLine, public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(ExtractCases, BuildTheLine) {
  const ExtractCase& c = GetParam();
  PatternList list = c.list;
  Text folder = "out";
  // "out" has no trailing backslash, so the routine turns it into "out\" and the expected line
  // carries -o"out\". The return value is ignored here; only the line and the list are checked.
  ExtractFromArchive(archive, folder, c.password, c.pattern, &list);
  ASSERT_EQ(fake().command_lines.size(), 1u);
  EXPECT_EQ(fake().command_lines[0],
            c.expected_head + " " + Quoted(archive) + " -o\"out\\\" " + c.expected_tail);
  // The routine appends exactly one item to the caller's list.
  EXPECT_EQ(list.size(), c.list.size() + 1);
}

// With an empty list, the pattern goes after the folder, or "*.*" when the pattern is omitted or
// empty, and no -i! appears. With a non-empty list, item 0 stays after the folder, while items 1
// onwards and then the pattern become -i! switches before the archive. An omitted or empty pattern
// then gives -i!"". For list A, B and pattern C: x -i!"B" -i!"C" "archive" -o"out\" "A" -r -hide
// -y -ppw. The password goes last, unquoted and unescaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractCases,
    ::testing::Values(
        ExtractCase{"OmittedPatternMeansEverything", {}, {}, {}, "x", "\"*.*\" -r -hide -y"},
        ExtractCase{"EmptyPatternMeansEverything", {}, Text(), {}, "x", "\"*.*\" -r -hide -y"},
        ExtractCase{"PatternAloneHasNoInclude", {}, Text("A\\B"), {}, "x", "\"A\\B\" -r -hide -y"},
        // The list's first item stays after the folder; the pattern argument
        // becomes the last include switch.
        ExtractCase{"ListAndPattern", Text("pw"), Text("C"), Patterns({"A", "B"}),
                    "x -i!\"B\" -i!\"C\"", "\"A\" -r -hide -y -ppw"},
        ExtractCase{
            "ListAndEmptyPattern", {}, Text(), Patterns({"A"}), "x -i!\"\"", "\"A\" -r -hide -y"},
        ExtractCase{"ListAndOmittedPattern",
                    {},
                    {},
                    Patterns({"A", "B"}),
                    "x -i!\"B\" -i!\"\"",
                    "\"A\" -r -hide -y"},
        ExtractCase{"GivenEmptyPassword", Text(), Text("A"), {}, "x", "\"A\" -r -hide -y -p"},
        ExtractCase{"PasswordIsNeverQuoted",
                    Text("a \"b"),
                    Text("A"),
                    {},
                    "x",
                    "\"A\" -r -hide -y -pa \"b"}),
    testing::CaseName());

// The list persists across calls: each extraction appends its resolved pattern, so later calls
// emit every earlier item after the first as an -i! switch.
TEST_F(ExtractLine, TheListKeepsTheAppendedItems) {
  PatternList list = Patterns({"A"});
  Text folder = "out";
  ExtractFromArchive(archive, folder, std::nullopt, Text("B"), &list);
  // The list is non-empty now, so the omitted pattern is stored as "" rather than "*.*". The
  // folder, already "out\" from the first call, becomes "out\\".
  ExtractFromArchive(archive, folder, std::nullopt, std::nullopt, &list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].pattern, "B");
  EXPECT_EQ(list[2].pattern, "");
  EXPECT_EQ(fake().command_lines[1],
            "x -i!\"B\" -i!\"\" " + Quoted(archive) + " -o\"out\\\\\" \"A\" -r -hide -y");
  // A list that started empty gets "*.*" only for its first item.
  PatternList fresh;
  // With an empty list the omitted pattern resolves to "*.*"; on the second call the list already
  // holds that item, so the omission resolves to "".
  ExtractFromArchive(archive, folder, std::nullopt, std::nullopt, &fresh);
  ExtractFromArchive(archive, folder, std::nullopt, std::nullopt, &fresh);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0].pattern, "*.*");
  EXPECT_EQ(fresh[1].pattern, "");
}

// The backslash is appended whether or not the folder already ends in one, so a reused folder
// variable grows by one per call: three calls leave three.
TEST_F(ExtractLine, EachCallAddsOneMoreBackslashToTheFolder) {
  Text folder = "C:\\Temp\\Characterskin";
  for (int call = 0; call < 3; ++call) {
    ExtractFromArchive(archive, folder, std::nullopt, Text("A"));
  }
  EXPECT_EQ(folder, "C:\\Temp\\Characterskin\\\\\\");
  ASSERT_EQ(fake().command_lines.size(), 3u);
  EXPECT_NE(fake().command_lines[0].find(" -o\"C:\\Temp\\Characterskin\\\" "), Text::npos);
  EXPECT_NE(fake().command_lines[2].find(" -o\"C:\\Temp\\Characterskin\\\\\\\" "), Text::npos);
}

// Unlike ExtractFromArchive, the builder adds no backslash to the folder and no "*.*". It takes
// the list as complete, placing item 0 after the folder and each later item as an -i! switch
// before the archive.
TEST(ExtractCommand, BuildsFromACompletedList) {
  EXPECT_EQ(BuildExtractCommand("a.zip", "o\\", std::nullopt, Patterns({"*.*"})),
            "x \"a.zip\" -o\"o\\\" \"*.*\" -r -hide -y");
  EXPECT_EQ(BuildExtractCommand("a.zip", "o\\", Text("p"), Patterns({"A", "B", "C"})),
            "x -i!\"B\" -i!\"C\" \"a.zip\" -o\"o\\\" \"A\" -r -hide -y -pp");
}

}  // namespace
}  // namespace skinpack
