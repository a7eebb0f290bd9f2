/*
 * Tests how the archive hints are read and used. TextBetween cuts out the text between two markers
 * and writes back where that text starts and how long it is. SkinArchiveFor and TextureArchiveFor
 * turn a champion's entry in the matching hint part into a numbered archive name, and fall back to
 * the unnumbered one. ReadArchiveHints loads ZipContentsHints.txt from the game folder into both
 * parts and remembers which folder they came from.
 */
#include "data/archive_hints.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/test_support.h"

namespace skinpack {
namespace {

using ::skinpack::testing::Gbk;
using ::skinpack::testing::MakeFolders;
using ::skinpack::testing::ScratchFolder;
using ::skinpack::testing::WriteTestFile;

// Preset in both out-values so a test can tell "not written" apart from any real result.
constexpr int kUntouched = -99;

struct BetweenCase {
  const char* name;
  Text text, start_marker, end_marker;
  std::optional<int> start;
  std::optional<int> maximum_length;
  bool refuse_longer;
  Text expected;
  int expected_inner_start;   // kUntouched: not written back
  int expected_inner_length;  // kUntouched: not written back
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const BetweenCase& c, std::ostream* os) { *os << c.name; }

class TextBetweenCases : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenCases, ResultAndWrittenBackValues) {
  const BetweenCase& c = GetParam();
  int inner_start = kUntouched;
  int inner_length = kUntouched;
  EXPECT_EQ(TextBetween(c.text, c.start_marker, c.end_marker, c.start, &inner_length,
                        c.maximum_length, &inner_start, c.refuse_longer),
            c.expected);
  EXPECT_EQ(inner_start, c.expected_inner_start);
  EXPECT_EQ(inner_length, c.expected_inner_length);
}

// Positions are 1-based: in "x<abc>y" the a is the third byte, so 3. The length written back is
// the full inner length even when the result is cut, as "MaximumCuts" shows: 6 written back, 3
// returned. The start is written as soon as the start marker is found, and the length only once
// the end marker is found. With refuse_longer and no maximum the result is empty.
INSTANTIATE_TEST_SUITE_P(
    ArchiveHints, TextBetweenCases,
    ::testing::Values(
        BetweenCase{"Plain", "x<abc>y", "<", ">", {}, {}, false, "abc", 3, 3},
        BetweenCase{"FirstEndAfterStart", "a>b<cd>e>", "<", ">", {}, {}, false, "cd", 5, 2},
        BetweenCase{"NoStartMarker", "abc>", "<", ">", {}, {}, false, "", kUntouched, kUntouched},
        BetweenCase{"NoEndMarker", "x<abc", "<", ">", {}, {}, false, "", 3, kUntouched},
        // The end marker is sought only after the start marker, never inside it.
        BetweenCase{"EndInsideStartMarker", "xAB", "AB", "B", {}, {}, false, "", 4, kUntouched},
        BetweenCase{"AdjacentMarkers", "x<>y", "<", ">", {}, {}, false, "", 3, 0},
        BetweenCase{"FromStartPosition", "<a>x<bc>", "<", ">", 2, {}, false, "bc", 6, 2},
        BetweenCase{"StartPastEnd", "<a>", "<", ">", 9, {}, false, "", kUntouched, kUntouched},
        BetweenCase{"MaximumCuts", "<abcdef>", "<", ">", {}, 3, false, "abc", 2, 6},
        BetweenCase{"MaximumZero", "<abc>", "<", ">", {}, 0, false, "", 2, 3},
        BetweenCase{"RefuseLonger", "<abcdef>", "<", ">", {}, 3, true, "", 2, 6},
        BetweenCase{"RefuseNotLonger", "<abc>", "<", ">", {}, 3, true, "abc", 2, 3},
        BetweenCase{"RefuseWithoutMaximum", "<abc>", "<", ">", {}, {}, true, "", 2, 3},
        BetweenCase{"MultiByteMarkers",
                    "CharacterSkins: Jinx,1 CharacterTextures: x",
                    "CharacterSkins:",
                    "CharacterTextures:",
                    {},
                    {},
                    false,
                    " Jinx,1 ",
                    16,
                    8}),
    testing::CaseName());

// A start of 3 in "a=b=c" skips the first '=', finds the second, and then finds no end marker
// after it, so the result is empty.
TEST(TextBetween, OptionalArgumentsMayBeOmitted) {
  EXPECT_EQ(TextBetween("Jinx,12 Ahri,0 ", "Jinx,", " "), "12");
  EXPECT_EQ(TextBetween("a=b=c", "=", "=", 3), "");
}

struct ArchiveCase {
  const char* name;
  Text hint_text;
  Text champion;
  Text expected_number;  // empty: the unnumbered archive
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

class ArchiveNames : public ::testing::TestWithParam<ArchiveCase> {};

// Each part only drives its own lookup. With the other part empty, the other lookup gives the
// unnumbered archive.
TEST_P(ArchiveNames, SkinsAndTexturesFromTheirOwnHintText) {
  const ArchiveCase& c = GetParam();
  ArchiveHints skins_state;
  skins_state.SkinsHintText = c.hint_text;
  EXPECT_EQ(SkinArchiveFor(skins_state, c.champion), "CharacterSkins" + c.expected_number + ".zip");
  EXPECT_EQ(TextureArchiveFor(skins_state, c.champion), "CharacterTextures.zip");

  ArchiveHints textures_state;
  textures_state.TexturesHintText = c.hint_text;
  EXPECT_EQ(TextureArchiveFor(textures_state, c.champion),
            "CharacterTextures" + c.expected_number + ".zip");
  EXPECT_EQ(SkinArchiveFor(textures_state, c.champion), "CharacterSkins.zip");
}

// An entry is the name, a comma, plain digits, and then a space. 0 means the unnumbered archive,
// leading zeros are kept, the first match wins, and names are case-sensitive. The name must start
// the text or follow a character that cannot be part of a name; letters, digits and underscore all
// count as name characters.
INSTANTIATE_TEST_SUITE_P(
    ArchiveHints, ArchiveNames,
    ::testing::Values(
        ArchiveCase{"Numbered", " Ahri,3 Jinx,12 Zed,1 ", "Jinx", "12"},
        ArchiveCase{"ZeroIsUnnumbered", " Jinx,0 Ahri,3 ", "Jinx", ""},
        ArchiveCase{"LeadingZerosKept", " Jinx,07 ", "Jinx", "07"},
        ArchiveCase{"Absent", " Ahri,3 ", "Jinx", ""}, ArchiveCase{"EmptyHints", "", "Jinx", ""},
        ArchiveCase{"NoSpaceAfterLastNumber", " Ahri,3 Jinx,12", "Jinx", ""},
        ArchiveCase{"FirstOccurrenceWins", " Jinx,4 Jinx,5 ", "Jinx", "4"},
        ArchiveCase{"CaseSensitive", " jinx,4 ", "Jinx", ""},
        ArchiveCase{"NameAtStartOfPart", "Jinx,4 ", "Jinx", "4"},
        // A champion's name must not be the tail of a longer one.
        ArchiveCase{"NotTheTailOfALongerName", " AscXerath,5 Xerath,2 ", "Xerath", "2"},
        ArchiveCase{"LongerNameItself", " AscXerath,5 Xerath,2 ", "AscXerath", "5"},
        ArchiveCase{"OnlyInsideALongerName", " AscXerath,5 ", "Xerath", ""},
        ArchiveCase{"AfterUnderscoreOrDigit", " Nidalee_Cougar,4 2Cougar,6 ", "Cougar", ""},
        ArchiveCase{"AfterLineEnd", "\r\nJinx,4 ", "Jinx", "4"},
        // A double-byte character ending in a letter byte is no part of a name...
        ArchiveCase{"AfterDoubleByteCharacter",
                    "\x81"
                    "aJinx,7 ",
                    "Jinx", "7"},
        // ...and a name never begins on its second byte.
        ArchiveCase{"NotOnASecondByte",
                    "\x81"
                    "Jinx,7 ",
                    "Jinx", ""},
        // Only a plain number names an archive; line ends and further entries
        // before the next space must not become part of a file name.
        ArchiveCase{"LineEndBeforeSpace", " Jinx,12\r\nAhri,3 ", "Jinx", ""},
        ArchiveCase{"NotANumber", " Jinx,..\\x ", "Jinx", ""},
        ArchiveCase{"EmptyNumber", " Jinx, 3 ", "Jinx", ""}),
    testing::CaseName());

// Fixture that writes the hints file under "<scratch>Game\" and reads it into one ArchiveHints.
class ReadHints : public ::testing::Test {
 protected:
  // The game folder text as the window holds it: ending in a separator, so
  // "Game\" joins on directly.
  Text GameFolder() const { return folder.path(); }
  void WriteHints(const std::string& content) {
    ASSERT_TRUE(MakeFolders(folder.path() + "Game"));
    ASSERT_TRUE(WriteTestFile(folder.path() + "Game\\ZipContentsHints.txt", content));
  }
  ScratchFolder folder;
  ArchiveHints state;
};

// The version line is ignored. The skins part runs up to the CharacterTextures: marker, so it
// keeps the line end. The textures part runs to the end of the file, line end included.
TEST_F(ReadHints, ReadsBothPartsFromTheGameFolder) {
  WriteHints("Version 1\r\nCharacterSkins: Ahri,0 Jinx,3 \r\nCharacterTextures: Jinx,7 Zed,2 \r\n");
  ReadArchiveHints(state, GameFolder());
  EXPECT_EQ(state.SkinsHintText, " Ahri,0 Jinx,3 \r\n");
  EXPECT_EQ(state.TexturesHintText, " Jinx,7 Zed,2 \r\n");
  EXPECT_EQ(state.HintsGameFolder, GameFolder());
  EXPECT_EQ(SkinArchiveFor(state, "Jinx"), "CharacterSkins3.zip");
  EXPECT_EQ(TextureArchiveFor(state, "Jinx"), "CharacterTextures7.zip");
  EXPECT_EQ(SkinArchiveFor(state, "Ahri"), "CharacterSkins.zip");
  EXPECT_EQ(TextureArchiveFor(state, "Ahri"), "CharacterTextures.zip");
}

// The textures part ends early at a double-byte sentinel text in the file or at a zero byte, so
// Zed, which comes after either one, is not found.
TEST_F(ReadHints, TexturesPartEndsAtTheFilesOwnSentinelOrZeroByte) {
  using namespace std::string_literals;
  WriteHints(Gbk("CharacterSkins: Jinx,3 CharacterTextures: Jinx,7 尾巴 Zed,2 "));
  ReadArchiveHints(state, GameFolder());
  EXPECT_EQ(state.TexturesHintText, " Jinx,7 ");
  EXPECT_EQ(TextureArchiveFor(state, "Zed"), "CharacterTextures.zip");

  // The s suffix keeps the zero byte inside the string.
  WriteHints("CharacterSkins: Jinx,3 CharacterTextures: Jinx,7 \0Zed,2 "s);
  ReadArchiveHints(state, GameFolder());
  EXPECT_EQ(state.TexturesHintText, " Jinx,7 ");
}

struct BrokenHintsCase {
  const char* name;
  std::string content;
  Text skins, textures;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const BrokenHintsCase& c, std::ostream* os) { *os << c.name; }

class ReadBrokenHints : public ReadHints, public ::testing::WithParamInterface<BrokenHintsCase> {};

// The skins part needs both markers, while the textures part needs only its own. The markers are
// case-sensitive. If textures come first, their part runs to the end and takes in the skins
// marker, and the skins part is empty because its end marker is sought only after its start.
TEST_P(ReadBrokenHints, MissingMarkersGiveEmptyParts) {
  const BrokenHintsCase& c = GetParam();
  WriteHints(c.content);
  ReadArchiveHints(state, GameFolder());
  EXPECT_EQ(state.SkinsHintText, c.skins);
  EXPECT_EQ(state.TexturesHintText, c.textures);
}

INSTANTIATE_TEST_SUITE_P(
    ArchiveHints, ReadBrokenHints,
    ::testing::Values(
        BrokenHintsCase{"Empty", "", "", ""},
        BrokenHintsCase{"NoTexturesMarker", "CharacterSkins: Jinx,3 ", "", ""},
        BrokenHintsCase{"NoSkinsMarker", "CharacterTextures: Jinx,7 ", "", " Jinx,7 "},
        BrokenHintsCase{"LowerCaseMarkers", "characterskins: Jinx,3 charactertextures: Jinx,7 ", "",
                        ""},
        BrokenHintsCase{"TexturesBeforeSkins", "CharacterTextures: Jinx,7 CharacterSkins: Jinx,3 ",
                        "", " Jinx,7 CharacterSkins: Jinx,3 "}),
    testing::CaseName());

// The first read fills the hints so the test can show that the second read clears them.
TEST_F(ReadHints, MissingFileLeavesBothPartsEmptyAndRemembersTheFolder) {
  WriteHints("CharacterSkins: Jinx,3 CharacterTextures: Jinx,7 ");
  ReadArchiveHints(state, GameFolder());
  ASSERT_EQ(SkinArchiveFor(state, "Jinx"), "CharacterSkins3.zip");

  // A later read from a folder without the file drops the old hints.
  const Text other_folder = folder.path() + "elsewhere\\";
  ReadArchiveHints(state, other_folder);
  EXPECT_EQ(state.SkinsHintText, "");
  EXPECT_EQ(state.TexturesHintText, "");
  EXPECT_EQ(state.HintsGameFolder, other_folder);
  EXPECT_EQ(SkinArchiveFor(state, "Jinx"), "CharacterSkins.zip");
  EXPECT_EQ(TextureArchiveFor(state, "Jinx"), "CharacterTextures.zip");
}

// No separator is added, so a folder text without one names a path that does not exist, and the
// parts come out empty. The folder is still remembered as given.
TEST_F(ReadHints, FolderTextIsJoinedAsItStands) {
  WriteHints("CharacterSkins: Jinx,3 CharacterTextures: Jinx,7 ");
  // Without a final separator the path names "<folder>Game\...", which is not there.
  Text without_separator = folder.path();
  without_separator.pop_back();
  ReadArchiveHints(state, without_separator);
  EXPECT_EQ(state.SkinsHintText, "");
  EXPECT_EQ(state.HintsGameFolder, without_separator);
}

}  // namespace
}  // namespace skinpack
