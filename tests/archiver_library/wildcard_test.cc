// Wildcard matching and entry-name checks, on GBK texts: "\" may be the second
// byte of a double-byte character, and so may an ASCII letter.
#include "archiver/library/wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/library/entry_name.h"
#include "archiver/library/gbk_path.h"
#include "base/wildcards.h"

namespace archiver {
namespace {

// GBK 0x81 0x5C: a character whose second byte is "\".
const std::string kTrail5C = "\x81\x5C";
// GBK 0x81 0x41 / 0x81 0x61: characters whose second bytes are "A" / "a".
const std::string kTrailUpperA = "\x81\x41";
const std::string kTrailLowerA = "\x81\x61";

TEST(MatchesEntryComponentTest, Table) {
  struct Case {
    std::string pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {"*", "anything", true},
      {"*.*", "no_dot", true},  // as on Windows
      {"*.dds", "Jinx.DDS", true},
      {"*.dds", "Jinx.dds.bak", false},
      {"Skin0?", "skin01", true},
      {"Skin0?", "Skin010", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"", "", true},
      {"", "a", false},
      {"Jinx", "JINX", true},
      // "?" takes a double-byte character whole.
      {"?.txt", kTrail5C + ".txt", true},
      {"??.txt", kTrail5C + ".txt", false},
      // Letters folded, second bytes of double-byte characters not.
      {kTrailUpperA, kTrailUpperA, true},
      {kTrailUpperA, kTrailLowerA, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcards::MatchesEntryComponent(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  }
}

TEST(SplitPathTest, SeparatorsRunsAndDoubleByteCharacters) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(SplitPath(R"(C:\Temp\\Characterskin\\)"), (Strings{"C:", "Temp", "Characterskin"}));
  EXPECT_EQ(SplitPath("a//b\\/c"), (Strings{"a", "b", "c"}));
  EXPECT_EQ(SplitPath("DATA\\" + kTrail5C + "\\x.txt"), (Strings{"DATA", kTrail5C, "x.txt"}));
  EXPECT_TRUE(EndsWithSeparator("a\\\\"));
  EXPECT_FALSE(EndsWithSeparator("a\\" + kTrail5C));
  EXPECT_EQ(StripTrailingSeparators(R"(C:\Temp\\\)"), R"(C:\Temp)");
  EXPECT_EQ(StripTrailingSeparators(R"(C:\\)"), R"(C:\)");
  EXPECT_EQ(StripTrailingSeparators("//"), "/");
  EXPECT_EQ(StripTrailingSeparators("a" + kTrail5C), "a" + kTrail5C);
}

TEST(PathWildcardTest, FoldersSelectTheirSubtreeAndRecursionAnyDepth) {
  const std::vector<std::string> skin = {"DATA", "Characters", "Jinx", "Skins", "Skin01", "a.dds"};
  const std::vector<std::string> other = {"X", "DATA", "Characters", "Jinx", "Skins", "Skin01"};
  const std::vector<std::string> folder = {"DATA", "Characters"};

  const PathWildcard exact(R"(DATA\Characters\Jinx\Skins\Skin01)");
  EXPECT_TRUE(exact.Selects(skin, false));
  EXPECT_FALSE(exact.Selects(other, false));
  EXPECT_TRUE(exact.Selects(other, true));
  EXPECT_FALSE(exact.Selects(folder, true));  // the folders above it are not selected

  EXPECT_TRUE(PathWildcard("data/characters/*/skins/skin0?").Selects(skin, false));
  EXPECT_TRUE(PathWildcard(R"(.\DATA\\Characters\)").Selects(skin, false));
  EXPECT_TRUE(PathWildcard("*.dds").Selects(skin, true));
  EXPECT_FALSE(PathWildcard("*.dds").Selects(skin, false));
  EXPECT_TRUE(PathWildcard("*.*").Selects(skin, false));
  EXPECT_FALSE(PathWildcard("").Selects(skin, true));
}

// The quick test on whole names may let a name through that then fails to
// match, but must never turn away a name that matches.
TEST(PathWildcardTest, QuickTestNeverRejectsAMatch) {
  struct Case {
    std::string pattern, name;
    bool recursive, selects, may_select;
  };
  const Case cases[] = {
      {R"(DATA\Characters\Jinx\Skins\Skin01)", "data/CHARACTERS/jinx/skins/SKIN01/a.dds", false,
       true, true},
      {R"(DATA\Characters\Jinx\Skins\Skin01)", "X/DATA/Characters/Jinx/Skins/Skin01/a.dds", true,
       true, true},
      {R"(DATA\Characters\Jinx\Skins\Skin01)", "DATA/Characters/Ahri/Skins/Skin01/a.dds", true,
       false, false},
      {R"(DATA\Characters\Jinx\Skins\Skin01)", "DATA/Characters/Jinx/Skins/Skin02/a.dds", true,
       false, false},
      // Both names are in the text, but not as the components asked for.
      {R"(DATA\Characters\Jinx\Skins\Skin01)", "DATA/Characters/Jinx/Skins/Skin011/Skin01.dds",
       false, false, true},
      {"data/*/jinx/skins/skin0?", "DATA/Characters/Jinx/Skins/Skin01/a.dds", false, true, true},
      {"*.dds", "DATA/a.txt", true, false, true},
      // Second bytes of double-byte characters count as written.
      {"DATA/" + kTrailUpperA, "data/" + kTrailUpperA + "/x", false, true, true},
      {"DATA/" + kTrailUpperA, "DATA/" + kTrailLowerA + "/x", false, false, true},
      {"DATA/" + kTrail5C, "DATA\\" + kTrail5C + "\\x", false, true, true},
  };
  for (const Case& c : cases) {
    const PathWildcard wildcard(c.pattern);
    std::vector<std::string_view> components;
    SplitPathViews(c.name, components);
    EXPECT_EQ(wildcard.Selects(components, c.recursive), c.selects) << c.pattern << " ~ " << c.name;
    EXPECT_EQ(wildcard.MaySelect(c.name), c.may_select) << c.pattern << " ~ " << c.name;
  }
}

TEST(EntryNameTest, UnsafeNamesAreRefused) {
  struct Case {
    std::string name;
    std::string refusal;  // part of it; empty for a safe name
  };
  const Case cases[] = {
      {"DATA/a.txt", ""},
      {"./DATA//a.txt", ""},
      {"../evil.txt", "leaves"},
      {"a/../../up.txt", "leaves"},
      {"..\\evil.txt", "leaves"},
      {"/abs.txt", "absolute"},
      {"\\abs.txt", "absolute"},
      {"C:/drive.txt", "drive"},
      {"C:drive.txt", ":"},
      {"ok/file.txt:stream", ":"},
      {"/", "absolute"},
      {"", "empty"},
      // The second byte of a double-byte character is no separator; the
      // component then ends in dots, which Windows would drop.
      {kTrail5C + "../x", "dot"},
      {kTrail5C + "/x", ""},
      // Devices on Windows, whatever the case, extension and folder.
      {"ok/CON", "device"},
      {"ok/com9.txt", "device"},
      {"Lpt1/x.txt", "device"},
      {"ok/COM10.txt", ""},
      {"ok/CONSOLE", ""},
      {"trailing. /x", "blank"},
  };
  for (const Case& c : cases) {
    const EntryPath path = ParseEntryName(c.name);
    if (c.refusal.empty()) {
      EXPECT_EQ(path.refusal, "") << c.name;
    } else {
      EXPECT_NE(path.refusal.find(c.refusal), std::string::npos) << c.name << ": " << path.refusal;
    }
  }
  const EntryPath folder = ParseEntryName("DATA/Characters/");
  EXPECT_TRUE(folder.is_directory);
  EXPECT_EQ(folder.components, (std::vector<std::string>{"DATA", "Characters"}));
  EXPECT_FALSE(ParseEntryName("DATA/" + kTrail5C).is_directory);
}

}  // namespace
}  // namespace archiver
