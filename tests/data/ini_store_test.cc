/*
 * Tests IniStore, an in-memory store of section, key and value entries that can load CR LF text or
 * files and write itself back to a file. LoadText empties the caller's buffer, reads header and
 * key lines with fixed trimming rules, and adds the result to whatever the store already holds.
 * Set, Get, Delete, Clear and the count and name queries all work on the same Entries and Sections
 * members, which the tests compare directly. LoadFile is checked for how it differs from LoadText
 * in line ends and stop bytes, and SaveFile is checked by loading its output into a second store.
 */
#include "data/ini_store.h"

#include <gtest/gtest.h>

#include <ostream>

#include "base/files.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using ::skinpack::testing::Gbk;
using ::skinpack::testing::ScratchFolder;
using ::skinpack::testing::WriteTestFile;

using Entries = std::vector<IniEntry>;

// One parse case: the raw text, the entries LoadText must produce in order as section, key and
// value, and the section names it must list.
struct LineRuleCase {
  const char* name;
  Text text;  // lines separated by CR LF
  Entries entries;
  TextList sections;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LineRuleCase& c, std::ostream* os) { *os << c.name; }

// Full-width space in GBK.
const Text kWideSpace = "\xA1\xA1";

// Parameterized fixture: each instantiated case reaches the test body through GetParam.
class LineRules : public ::testing::TestWithParam<LineRuleCase> {};

TEST_P(LineRules, LoadTextStoresTheExpectedEntries) {
  const LineRuleCase& c = GetParam();
  IniStore store;
  // A copy is needed because GetParam returns a const case and LoadText empties the text it is
  // given.
  Text text = c.text;
  EXPECT_TRUE(store.LoadText(text));
  EXPECT_EQ(store.Entries, c.entries);
  EXPECT_EQ(store.Sections, c.sections);
}

// Traced examples from the cases below. Header "[A]x" gives section "A]": the header line loses
// its first and last byte whatever they are, so nothing checks for a closing bracket. "[" and "[]"
// leave the current section empty, so b=2 and c=3 are dropped until [T] sets one again. "=v" has
// an empty key and is dropped, while "e=" keeps an empty value. A repeated header appends new
// entries but is listed in Sections only once.
INSTANTIATE_TEST_SUITE_P(
    IniStore, LineRules,
    ::testing::Values(
        LineRuleCase{"Header", "[Skin_Name]\r\na=1", {{"Skin_Name", "a", "1"}}, {"Skin_Name"}},
        LineRuleCase{"HeaderTrimmedFirst",
                     "  [Skin_Name]  \r\n" + kWideSpace + "a=1" + kWideSpace,
                     {{"Skin_Name", "a", "1"}},
                     {"Skin_Name"}},
        LineRuleCase{"BlanksInsideBracketsKept",
                     "[ Skin_Name ]\r\na=1",
                     {{" Skin_Name ", "a", "1"}},
                     {" Skin_Name "}},
        LineRuleCase{"LastByteDroppedWhateverItIs", "[A]x\r\na=1", {{"A]", "a", "1"}}, {"A]"}},
        LineRuleCase{"ShortHeadersMakeSectionEmpty",
                     "[S]\r\na=1\r\n[\r\nb=2\r\n[]\r\nc=3\r\n[T]\r\nd=4",
                     {{"S", "a", "1"}, {"T", "d", "4"}},
                     {"S", "T"}},
        LineRuleCase{"KeysBeforeFirstHeaderDropped", "a=1\r\n[S]\r\nb=2", {{"S", "b", "2"}}, {"S"}},
        LineRuleCase{"SpacesAroundEqualsKept", "[S]\r\nJinx = 2", {{"S", "Jinx ", " 2"}}, {"S"}},
        LineRuleCase{"FirstEqualsSplits",
                     "[S]\r\nk=v=w\r\ne=\r\n=v",
                     {{"S", "k", "v=w"}, {"S", "e", ""}},
                     {"S"}},
        LineRuleCase{"BlankAndTabLines",
                     "[S]\r\n   \r\n" + kWideSpace + " " + kWideSpace + "\r\n\t\r\n\tk=v",
                     {{"S", "\tk", "v"}},
                     {"S"}},
        LineRuleCase{"NoCommentSyntax",
                     "[S]\r\n;c=1\r\n#x\r\n#y=2",
                     {{"S", ";c", "1"}, {"S", "#y", "2"}},
                     {"S"}},
        LineRuleCase{"RepeatedKeyReplacedInPlace",
                     "[S]\r\na=1\r\nb=2\r\na=3",
                     {{"S", "a", "3"}, {"S", "b", "2"}},
                     {"S"}},
        LineRuleCase{"RepeatedHeaderListedOnce",
                     "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3",
                     {{"S", "a", "1"}, {"T", "b", "2"}, {"S", "c", "3"}},
                     {"S", "T"}},
        // Only CR LF ends a line: the whole text is one header line here.
        LineRuleCase{"LfAloneIsNoLineEnd", "[S]\na=1\nb=2", {}, {}},
        LineRuleCase{"CrAloneIsNoLineEnd", "[S]\r\na=1\rb=2", {{"S", "a", "1\rb=2"}}, {"S"}},
        LineRuleCase{"GbkTextsKeptAsBytes",
                     Gbk("[Skin_附属]\r\n金=克 丝\r\n"),
                     {{Gbk("Skin_附属"), Gbk("金"), Gbk("克 丝")}},
                     {Gbk("Skin_附属")}}),
    testing::CaseName());

// LoadText always leaves its argument empty, and it returns false only when it was given nothing
// to read.
TEST(IniStoreLoadText, ConsumesTheCallersTextOnEveryCall) {
  IniStore store;
  Text text = "[S]\r\na=1";
  EXPECT_TRUE(store.LoadText(text));
  EXPECT_EQ(text, "");

  Text empty;
  EXPECT_FALSE(store.LoadText(empty));
  // The failed load cleared nothing, so the key from the first load is still counted.
  EXPECT_EQ(store.KeyCount(), 1);

  // Lines without any key still count as lines.
  Text no_keys = "garbage";
  // Text with no header and no '=' still returns true, though it adds no entry.
  EXPECT_TRUE(store.LoadText(no_keys));
  EXPECT_EQ(no_keys, "");
}

// Each load starts with no current section. The first text ends inside [S], yet "b=2" at the start
// of the second text is dropped because it comes before that text's own [T].
TEST(IniStoreLoadText, AddsToTheStoreAndStartsEachLoadWithoutSection) {
  IniStore store;
  Text first = "[S]\r\na=1";
  Text second = "b=2\r\n[T]\r\nc=3";
  store.LoadText(first);
  store.LoadText(second);
  EXPECT_EQ(store.Entries, (Entries{{"S", "a", "1"}, {"T", "c", "3"}}));
}

// A section and key pair that Set must refuse.
struct RefusedCase {
  Text section;
  Text key;
};

// The emptiness check trims ASCII blanks and the GBK full-width space, so a name made only of
// those is refused. A refused Set adds neither an entry nor a section name.
TEST(IniStoreSet, RefusesSectionsAndKeysThatAreEmptyAfterTrimming) {
  const RefusedCase cases[] = {
      {"", "k"}, {"  ", "k"}, {kWideSpace, "k"}, {"S", ""}, {"S", " "}, {"S", kWideSpace + " "},
  };
  for (const RefusedCase& c : cases) {
    IniStore store;
    EXPECT_FALSE(store.Set(c.section, c.key, "v")) << c.section << "/" << c.key;
    EXPECT_EQ(store.KeyCount(), 0);
    EXPECT_EQ(store.SectionCount(), 0);
    EXPECT_EQ(store.Get(c.section, c.key), "");
  }
}

// Trimming is only a validity check: " k" and "v " are stored unchanged, and a tab is not treated
// as a blank, so "\t" is a valid key. Get then compares section and key byte for byte and with
// case, so "k", " S" and "s" all miss.
TEST(IniStoreSet, StoresArgumentsUntrimmedAndComparesExactly) {
  IniStore store;
  EXPECT_TRUE(store.Set("S", " k", "v "));
  EXPECT_TRUE(store.Set("S", "\t", "tab is no space"));
  EXPECT_EQ(store.Entries, (Entries{{"S", " k", "v "}, {"S", "\t", "tab is no space"}}));
  EXPECT_EQ(store.Get("S", " k"), "v ");
  EXPECT_EQ(store.Get("S", "k"), "");
  EXPECT_EQ(store.Get(" S", " k"), "");
  EXPECT_EQ(store.Get("s", " k"), "");
  EXPECT_EQ(store.Get("S", "\t"), "tab is no space");
}

// Set on an existing section and key pair overwrites the value where it stands: (S,a) stays first
// and keeps its place ahead of (T,a).
TEST(IniStoreSet, ReplacesAValueInPlace) {
  IniStore store;
  store.Set("S", "a", "1");
  store.Set("T", "a", "2");
  store.Set("S", "b", "3");
  EXPECT_TRUE(store.Set("S", "a", "4"));
  EXPECT_EQ(store.Entries, (Entries{{"S", "a", "4"}, {"T", "a", "2"}, {"S", "b", "3"}}));
  EXPECT_EQ(store.Sections, (TextList{"S", "T"}));
}

// Get returns an empty text both for a stored empty value and for a missing key. Only KeyCount
// shows that the empty value is really there.
TEST(IniStoreGet, StoredEmptyValueAndAbsentKeyLookAlike) {
  IniStore store;
  store.Set("S", "empty", "");
  EXPECT_EQ(store.Get("S", "empty"), "");
  EXPECT_EQ(store.Get("S", "absent"), "");
  EXPECT_EQ(store.Get("  ", "empty"), "");
  EXPECT_EQ(store.KeyCount(), 1);
}

// Text shared by the fixture's tests: S holds a and b, T holds c, then S is reopened with d. That
// gives four entries in two sections, with three keys for S.
class IniStoreFilled : public ::testing::Test {
 protected:
  void SetUp() override {
    Text text = "[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n[S]\r\nd=4";
    store.LoadText(text);
  }
  IniStore store;
};

TEST_F(IniStoreFilled, CountsAndNames) {
  EXPECT_EQ(store.SectionCount(), 2);
  EXPECT_EQ(store.KeyCount(), 4);
  EXPECT_EQ(store.KeyCount(Text("S")), 3);
  EXPECT_EQ(store.KeyCount(Text("T")), 1);
  EXPECT_EQ(store.KeyCount(Text(" ")), 0);
  EXPECT_EQ(store.KeyCount(Text("U")), 0);

  // SectionNames replaces the list's earlier contents rather than appending to them, and returns
  // the number of names, in first-seen order.
  TextList names = {"left", "over", "names"};
  EXPECT_EQ(store.SectionNames(names), 2);
  EXPECT_EQ(names, (TextList{"S", "T"}));

  TextList keys = {"left over"};
  // Keys come in entry order across both S blocks, and the leftover element is discarded.
  EXPECT_EQ(store.KeyNames("S", keys), 3);
  EXPECT_EQ(keys, (TextList{"a", "b", "d"}));
  // An unknown section gives a count of zero and still empties the list.
  EXPECT_EQ(store.KeyNames("U", keys), 0);
  EXPECT_TRUE(keys.empty());
}

// Delete with a section only removes every entry of that section, in both of its blocks, and also
// removes its name from Sections.
TEST_F(IniStoreFilled, DeleteWithoutKeyRemovesTheWholeSection) {
  EXPECT_TRUE(store.Delete("S"));
  EXPECT_EQ(store.Entries, (Entries{{"T", "c", "3"}}));
  EXPECT_EQ(store.Sections, (TextList{"T"}));
}

// Deleting a single key leaves the section listed even when it no longer holds any key.
TEST_F(IniStoreFilled, DeleteWithKeyRemovesOnlyThatKeyAndKeepsTheName) {
  EXPECT_TRUE(store.Delete("T", Text("c")));
  EXPECT_EQ(store.KeyCount(), 3);
  EXPECT_EQ(store.Get("T", "c"), "");
  EXPECT_EQ(store.Sections, (TextList{"S", "T"}));
  // Storing into the emptied section does not list it a second time.
  EXPECT_TRUE(store.Set("T", "e", "5"));
  EXPECT_EQ(store.Sections, (TextList{"S", "T"}));
}

// Delete returns false only when the section or key trims to empty. An unknown section, an absent
// key and an untrimmed near-match all return true and change nothing, as the unchanged counts
// show.
TEST_F(IniStoreFilled, DeleteResults) {
  EXPECT_FALSE(store.Delete(" "));
  EXPECT_FALSE(store.Delete(kWideSpace, Text("a")));
  EXPECT_TRUE(store.Delete("U"));
  EXPECT_TRUE(store.Delete("S", Text("absent")));
  EXPECT_TRUE(store.Delete("S ", Text("a")));  // not trimmed: nothing matches
  EXPECT_EQ(store.KeyCount(), 4);
  EXPECT_EQ(store.SectionCount(), 2);
}

// Clear empties Entries but keeps Sections. A later Set on S does not list it again, and a new
// section U is appended after the kept names.
TEST_F(IniStoreFilled, ClearKeepsSectionNames) {
  store.Clear();
  EXPECT_EQ(store.KeyCount(), 0);
  EXPECT_EQ(store.SectionCount(), 2);
  EXPECT_EQ(store.Get("S", "a"), "");
  store.Set("S", "a", "again");
  store.Set("U", "x", "new");
  EXPECT_EQ(store.Sections, (TextList{"S", "T", "U"}));
}

// The copy and the assignment must not share state with store. The assignment also drops
// assigned's earlier Z entry, because the loop sees exactly four keys.
TEST_F(IniStoreFilled, CopiesAreDeepAndIndependent) {
  IniStore copy(store);
  IniStore assigned;
  assigned.Set("Z", "z", "z");
  assigned = store;
  store.Set("S", "a", "changed");
  store.Delete("T");
  for (const IniStore* other : {&copy, &assigned}) {
    EXPECT_EQ(other->Get("S", "a"), "1");
    EXPECT_EQ(other->Get("T", "c"), "3");
    EXPECT_EQ(other->Sections, (TextList{"S", "T"}));
    EXPECT_EQ(other->KeyCount(), 4);
  }
}

// Fixture whose files live in a scratch folder that the test-support helper provides.
class IniStoreFiles : public ::testing::Test {
 protected:
  Text WriteFile(const Text& name, const std::string& content) {
    // The name is joined by plain concatenation, so folder.path() has to end with a separator.
    const Text path = folder.path() + name;
    EXPECT_TRUE(WriteTestFile(path, content));
    return path;
  }
  ScratchFolder folder;
  IniStore store;
};

// LoadFile ends a line at LF whether or not a CR comes before it, unlike LoadText. "  [T]  " is
// trimmed to T, and the blanks around '=' stay in key and value.
TEST_F(IniStoreFiles, LoadFileEndsLinesAtLfWithOrWithoutCr) {
  const Text path = WriteFile("a.ini", "[S]\na=1\r\n  [T]  \r\nb = 2\nc=3");
  EXPECT_TRUE(store.LoadFile(path));
  EXPECT_EQ(store.Entries, (Entries{{"S", "a", "1"}, {"T", "b ", " 2"}, {"T", "c", "3"}}));
}

TEST_F(IniStoreFiles, LoadFileStopsAtZeroOrCtrlZByte) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte inside the std::string. Reading stops at that byte, so "b=2"
  // before it is kept and "c=3" after it is lost.
  const Text zero = WriteFile("zero.ini", "[S]\r\na=1\r\nb=2\0\r\nc=3\r\n"s);
  EXPECT_TRUE(store.LoadFile(zero));
  EXPECT_EQ(store.Entries, (Entries{{"S", "a", "1"}, {"S", "b", "2"}}));

  IniStore other;
  // A Ctrl-Z byte alone on a line likewise ends the read, so c=3 is never stored.
  const Text ctrl_z = WriteFile("ctrlz.ini", "[S]\r\na=1\r\n\x1A\r\nc=3\r\n");
  EXPECT_TRUE(other.LoadFile(ctrl_z));
  EXPECT_EQ(other.Entries, (Entries{{"S", "a", "1"}}));
}

// Like LoadText, LoadFile starts without a current section and adds to the entries already in the
// store.
TEST_F(IniStoreFiles, LoadFileStartsWithoutSectionAndAddsToTheStore) {
  Text text = "[S]\r\na=1";
  store.LoadText(text);
  EXPECT_TRUE(store.LoadFile(WriteFile("b.ini", "b=2\r\n[T]\r\nc=3\r\n")));
  EXPECT_EQ(store.Entries, (Entries{{"S", "a", "1"}, {"T", "c", "3"}}));
}

TEST_F(IniStoreFiles, LoadFileOfEmptyFileIsTrue) {
  EXPECT_TRUE(store.LoadFile(WriteFile("empty.ini", "")));
  EXPECT_EQ(store.KeyCount(), 0);
}

// Neither a missing file nor an empty path changes the entry that was set earlier.
TEST_F(IniStoreFiles, LoadFileFailsWithoutFileAndLeavesStoreUnchanged) {
  store.Set("S", "a", "1");
  EXPECT_FALSE(store.LoadFile(folder.path() + "missing.ini"));
  EXPECT_FALSE(store.LoadFile(""));
  EXPECT_EQ(store.Entries, (Entries{{"S", "a", "1"}}));
}

// A value that holds '=' and a GBK section name must survive the save and the reload unchanged, in
// the same order.
TEST_F(IniStoreFiles, SaveFileWritesEveryEntryBackReadably) {
  Text text = Gbk("[S]\r\na=1\r\nb=x=y\r\n[Skin_附属]\r\nJinx=JinxMine");
  store.LoadText(text);
  const Text path = folder.path() + "saved.ini";
  EXPECT_TRUE(store.SaveFile(path));
  IniStore reloaded;
  EXPECT_TRUE(reloaded.LoadFile(path));
  EXPECT_EQ(reloaded.Entries, store.Entries);
}

// A path that is blank after trimming is refused. A path into a missing folder fails, and the
// write does not create that folder.
TEST_F(IniStoreFiles, SaveFileReportsBlankPathAndFailedWrites) {
  store.Set("S", "a", "1");
  EXPECT_FALSE(store.SaveFile(""));
  EXPECT_FALSE(store.SaveFile("  " + kWideSpace));
  EXPECT_FALSE(store.SaveFile(folder.path() + "no such folder\\saved.ini"));
  EXPECT_FALSE(FileExists(folder.path() + "no such folder"));
}

}  // namespace
}  // namespace skinpack
