/*
 * Exercises the file layer: whole-file reads and writes, existence checks with wildcards, copy and
 * rename, recursive folder deletion, pattern search through a FindHandle, line reading through a
 * FileHandle, INI writes, and uptime and run-directory queries. Each test builds its files under a
 * ScratchFolder, whose `/` operator joins a relative name onto its path. FindFiles works as a
 * cursor: the first call passes a pattern, later calls pass an empty pattern to continue on the
 * same handle, and an empty name ends the search. ReadLine is paired with IsAtEnd, which turns
 * true once no more text remains.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "support/transfer_cases.h"

namespace skinpack {
namespace {

using testing::AsBytes;
using testing::ExpectTransfers;
using testing::Gbk;
using testing::MakeFolders;
using testing::ReadTestFile;
using testing::ScratchFolder;
using testing::Transfer;
using testing::WriteTestFile;

// Collects every name FindFiles yields for a pattern, continuing with an empty pattern until an
// empty name ends the loop; the set makes the comparison independent of the order in which names
// are returned.
std::set<Text> ListAll(const Text& pattern) {
  std::set<Text> names;
  FindHandle handle;
  for (Text name = FindFiles(pattern, handle); !name.empty(); name = FindFiles("", handle)) {
    names.insert(name);
  }
  EXPECT_EQ(handle.search, nullptr);  // the search closes itself at the end
  return names;
}

TEST(WholeFiles, WriteThenRead) {
  ScratchFolder scratch;
  const Text path = scratch / "a.bin";
  const Bytes first = AsBytes("ab");
  const Bytes empty;
  const Bytes second = AsBytes(std::string_view("\0c", 2));
  // WriteWholeFile writes the listed buffers one after another; the empty one adds nothing and the
  // zero byte in the third is kept, so the file holds exactly four bytes.
  ASSERT_TRUE(WriteWholeFile(path, {&first, &empty, &second}));
  EXPECT_EQ(ReadWholeFile(path), (Bytes{'a', 'b', 0, 'c'}));

  // An existing file is emptied first.
  ASSERT_TRUE(WriteWholeFile(path, AsBytes("z")));
  EXPECT_EQ(ReadWholeFile(path), AsBytes("z"));
  // Writing no bytes leaves the file in place, empty rather than deleted.
  ASSERT_TRUE(WriteWholeFile(path, Bytes{}));
  EXPECT_TRUE(ReadWholeFile(path).empty());
  EXPECT_TRUE(FileExists(path));
}

// A failed write returns false and creates no file or folder; reading anything that is not a
// readable file gives empty bytes, the same result as an empty file.
TEST(WholeFiles, FailuresCreateNothing) {
  ScratchFolder scratch;
  EXPECT_FALSE(WriteWholeFile("", AsBytes("x")));
  // The parent folder does not exist, and the failed write must not create it.
  EXPECT_FALSE(WriteWholeFile(scratch / "missing\\a.txt", AsBytes("x")));
  EXPECT_FALSE(FileExists(scratch / "missing"));
  EXPECT_FALSE(WriteWholeFile(scratch.path(), AsBytes("x")));  // a folder
  EXPECT_TRUE(ReadWholeFile("").empty());
  EXPECT_TRUE(ReadWholeFile(scratch / "nothing.txt").empty());
  EXPECT_TRUE(ReadWholeFile(scratch.path()).empty());
}

// FileExists is true for files and folders alike, and a pattern with "*" or "?" counts as existing
// when at least one entry matches it.
TEST(FileExists, FilesFoldersAndWildcards) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeFolders(scratch / "Game\\DATA"));
  ASSERT_TRUE(WriteTestFile(scratch / "Game\\Characters.zip", "PK"));
  struct Case {
    Text path;
    bool exists;
  } cases[] = {
      {scratch / "Game\\Characters.zip", true},
      {scratch / "Game", true},  // a folder
      {scratch / "Game\\DATA", true},
      {scratch / "Game\\*.zip", true},
      {scratch / "Game\\Char?cters.zip", true},
      {scratch / "Game\\*.rar", false},
      {scratch / "Game\\Skins.zip", false},
      {scratch / "Nothing\\Characters.zip", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

// Both transfer tests hand the shared case table the operation it should check.
TEST(CopyFileTo, ReplacesAnExistingTarget) { ExpectTransfers(Transfer::kCopy); }

TEST(RenameFile, NeverReplacesAnExistingTarget) { ExpectTransfers(Transfer::kRename); }

// A whole folder moves with its contents, and a single file moves across folders; a missing
// source, a target folder that is not there, or an empty source gives false.
TEST(RenameFile, MovesFilesAndFolders) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeFolders(scratch / "Skin01\\inner"));
  ASSERT_TRUE(WriteTestFile(scratch / "Skin01\\inner\\x.txt", "x"));
  EXPECT_TRUE(RenameFile(scratch / "Skin01", scratch / "Base"));
  EXPECT_EQ(ReadTestFile(scratch / "Base\\inner\\x.txt"), "x");
  EXPECT_FALSE(FileExists(scratch / "Skin01"));

  EXPECT_TRUE(RenameFile(scratch / "Base\\inner\\x.txt", scratch / "y.txt"));
  EXPECT_EQ(ReadTestFile(scratch / "y.txt"), "x");
  EXPECT_FALSE(RenameFile(scratch / "missing.txt", scratch / "z.txt"));
  EXPECT_FALSE(RenameFile(scratch / "y.txt", scratch / "nofolder\\y.txt"));
  EXPECT_FALSE(RenameFile("", scratch / "z.txt"));
}

TEST(DeleteDirectoryTree, RemovesATreeDepthFirst) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeFolders(scratch / "Work\\DATA\\Characters\\Jinx\\Skins"));
  ASSERT_TRUE(WriteTestFile(scratch / "Work\\Skin.txt", "s"));
  ASSERT_TRUE(WriteTestFile(scratch / "Work\\DATA\\Characters\\Jinx\\Skins\\a.dds", "a"));
  ASSERT_TRUE(MakeFolders(scratch / "Work\\empty"));
  // A final separator and leading blanks are accepted.
  EXPECT_TRUE(DeleteDirectoryTree("  " + scratch / "Work\\"));
  EXPECT_FALSE(FileExists(scratch / "Work"));
  // scratch.path() ends in a separator, so its last byte is cut off to ask about the scratch
  // folder itself, which must survive the deletion of its child.
  const Text scratch_folder = TextLeft(scratch.path(), TextLength(scratch.path()) - 1);
  EXPECT_TRUE(FileExists(scratch_folder));  // only the named folder went
}

// Files and folders whose names begin with a dot are deleted like any others; a file, a missing
// path, and an empty or all-blank argument give false and remove nothing.
TEST(DeleteDirectoryTree, RemovesDotEntriesAndRefusesWhatIsNoFolder) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeFolders(scratch / "Work\\sub\\.git"));
  ASSERT_TRUE(WriteTestFile(scratch / "Work\\.thumbs", "k"));
  ASSERT_TRUE(WriteTestFile(scratch / "Work\\sub\\.git\\HEAD", "h"));
  ASSERT_TRUE(WriteTestFile(scratch / "Work\\sub\\gone.txt", "g"));
  EXPECT_TRUE(DeleteDirectoryTree(scratch / "Work"));
  EXPECT_FALSE(FileExists(scratch / "Work"));

  ASSERT_TRUE(WriteTestFile(scratch / "file.txt", "f"));
  EXPECT_FALSE(DeleteDirectoryTree(scratch / "file.txt"));
  EXPECT_EQ(ReadTestFile(scratch / "file.txt"), "f");
  EXPECT_FALSE(DeleteDirectoryTree(scratch / "missing"));
  EXPECT_FALSE(DeleteDirectoryTree(""));
  EXPECT_FALSE(DeleteDirectoryTree("   "));
}

// The search yields bare file names without their folder, matches letters regardless of case
// (B.TROYBIN fits *.troybin), and skips folders even when their names match.
TEST(FindFiles, YieldsFilesOnlyAndClosesAtTheEnd) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeFolders(scratch / "p\\folder.troybin"));
  ASSERT_TRUE(WriteTestFile(scratch / "p\\a.troybin", ""));
  ASSERT_TRUE(WriteTestFile(scratch / "p\\B.TROYBIN", ""));
  ASSERT_TRUE(WriteTestFile(scratch / "p\\c.dds", ""));
  ASSERT_TRUE(WriteTestFile(scratch / "p\\noext", ""));
  ASSERT_TRUE(WriteTestFile(scratch / "p\\.hidden", ""));

  EXPECT_EQ(ListAll(scratch / "p\\*.troybin"), (std::set<Text>{"a.troybin", "B.TROYBIN"}));
  // "*.*" also matches a name with no dot and a name that begins with one.
  EXPECT_EQ(ListAll(scratch / "p\\*.*"),
            (std::set<Text>{"a.troybin", "B.TROYBIN", "c.dds", "noext", ".hidden"}));
  EXPECT_EQ(ListAll(scratch / "p\\?.dds"), (std::set<Text>{"c.dds"}));
  EXPECT_EQ(ListAll(scratch / "p\\folder*"), (std::set<Text>{}));  // folders only
  EXPECT_EQ(ListAll(scratch / "missing\\*.*"), (std::set<Text>{}));

  FindHandle handle;
  // With no search open, an empty pattern has nothing to continue and yields "".
  EXPECT_EQ(FindFiles("", handle), "");  // nothing open
  EXPECT_EQ(FindFiles(scratch / "p\\c.dds", handle), "c.dds");
  // A new pattern replaces the open search.
  EXPECT_EQ(FindFiles(scratch / "p\\noext", handle), "noext");
  // The single-file pattern had only one match, so continuing ends that search.
  EXPECT_EQ(FindFiles("", handle), "");
  EXPECT_EQ(FindFiles(scratch / "p\\*.dds", handle), "c.dds");
  // CloseFind clears handle.search, and continuing afterwards yields nothing.
  CloseFind(handle);
  EXPECT_EQ(handle.search, nullptr);
  EXPECT_EQ(FindFiles("", handle), "");
  CloseFind(handle);  // closing twice is harmless
}

// One line-reader case: the raw file bytes and the lines expected before IsAtEnd turns true.
struct LineCase {
  const char* name;
  std::string content;
  std::vector<Text> lines;  // what ReadLine yields until IsAtEnd
};

TEST(ReadLine, LinesUntilTheEnd) {
  // A single 40000-byte line must come back whole.
  const std::string long_line(40000, 'x');
  // A double-byte character across the read-ahead boundary.
  const std::string straddling = std::string(16383, 'y') + "\xD3\xA2" + "z";
  // In these rows a line ends at LF with one CR before it removed, a final CR at the end of the
  // file is also removed, and a zero byte or Ctrl-Z (0x1A) ends the file's text; a GBK lead byte
  // takes the next byte with it, even LF or zero, so that byte does not end the line.
  const LineCase cases[] = {
      {"crlf", "a\r\nb", {"a", "b"}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"zero byte", std::string("x\0y\nz", 5), {"x"}},
      {"ctrl-z", "x\ny\x1Az", {"x", "y"}},
      {"final cr", "a\r", {"a"}},
      {"only one cr removed", "a\r\r\n", {"a\r"}},
      {"empty lines", "\n\r\n", {"", ""}},
      {"lead byte takes lf along", "\xB0\nb\nc", {"\xB0\nb", "c"}},
      {"lead byte takes zero along", std::string("\xB0\0b", 3), {std::string("\xB0\0b", 3)}},
      {"lead byte at the end", "a\xB0", {"a\xB0"}},
      {"long line", long_line + "\nend", {long_line, "end"}},
      {"straddling", straddling + "\n", {straddling}},
      {"gbk", Gbk("[Skin_附属]\r\n英雄=1"), {Gbk("[Skin_附属]"), Gbk("英雄=1")}},
  };
  ScratchFolder scratch;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Text path = scratch / "lines.txt";
    ASSERT_TRUE(WriteTestFile(path, c.content));
    FileHandle file = OpenFile(path);
    ASSERT_TRUE(file);
    std::vector<Text> lines;
    while (!IsAtEnd(file) && lines.size() < 10) lines.push_back(ReadLine(file));
    EXPECT_EQ(lines, c.lines);
    // Past the end, ReadLine returns "" and IsAtEnd stays true.
    EXPECT_EQ(ReadLine(file), "");
    EXPECT_TRUE(IsAtEnd(file));
    // CloseFile resets the handle so that it tests false.
    CloseFile(file);
    EXPECT_FALSE(file);
  }
}

// An empty file opens and is at its end at once; a handle from a failed open (empty path, missing
// file, folder) tests false, counts as at its end, reads "", and may be passed to CloseFile.
TEST(ReadLine, EmptyFileAndInvalidHandles) {
  ScratchFolder scratch;
  ASSERT_TRUE(WriteTestFile(scratch / "empty.txt", ""));
  FileHandle empty = OpenFile(scratch / "empty.txt");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(IsAtEnd(empty));
  EXPECT_EQ(ReadLine(empty), "");

  FileHandle none = OpenFile("");
  EXPECT_FALSE(none);
  EXPECT_TRUE(IsAtEnd(none));
  EXPECT_EQ(ReadLine(none), "");
  CloseFile(none);
  EXPECT_FALSE(OpenFile(scratch / "missing.txt"));
  EXPECT_FALSE(OpenFile(scratch.path()));
}

// The value goes into a file and section that did not exist; the expected text has a "[section]"
// line and a "key=value" line, each ending in CRLF, with the GBK bytes unchanged. An empty path or
// a missing folder gives false, and the folder is not created.
TEST(WriteIniValue, CreatesTheFileAndSection) {
  ScratchFolder scratch;
  const Text path = scratch / "store.ini";
  EXPECT_TRUE(WriteIniValue(path, Gbk("Skin_附属"), "Jinx", Gbk("金克丝")));
  EXPECT_NE(ReadTestFile(path).find(Gbk("[Skin_附属]\r\nJinx=金克丝\r\n")), std::string::npos);

  EXPECT_FALSE(WriteIniValue("", "A", "k", "v"));
  EXPECT_FALSE(WriteIniValue(scratch / "missing\\x.ini", "A", "k", "v"));
  EXPECT_FALSE(FileExists(scratch / "missing"));
}

TEST(System, UptimeAdvancesAndRunDirectoryExists) {
  const std::int32_t before = UptimeMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Both readings are subtracted as unsigned 32-bit values, so the difference stays right if the
  // millisecond counter wraps between them: 0xFFFFFFF0 before and 0x0000000E after give 0x1E, that
  // is 30.
  const std::int32_t elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(UptimeMs()) -
                                                         static_cast<std::uint32_t>(before));
  EXPECT_GE(elapsed, 25);
  // The upper bound catches a wrong subtraction; it is not a timing limit.
  EXPECT_LT(elapsed, 60000);

  // RunDirectory must give an existing folder with no trailing separator of either kind.
  const Text run_directory = RunDirectory();
  ASSERT_FALSE(run_directory.empty());
  EXPECT_NE(run_directory.back(), '\\');
  EXPECT_NE(run_directory.back(), '/');
  EXPECT_TRUE(FileExists(run_directory));
}

}  // namespace
}  // namespace skinpack
