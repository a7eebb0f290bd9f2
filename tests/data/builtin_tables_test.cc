/*
 * Pins down the built-in tables through their exact bytes and through how they load into IniStore:
 * the skins table, the companion table, the champion archive list and the banner. The counts and
 * rows are fixed here, so any edit to a table shows up as a failed test.
 */
#include "data/builtin_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "base/messages.h"
#include "data/ini_store.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using ::skinpack::testing::Gbk;

// Splits at every CR LF, keeping empty pieces (also a last empty one).
std::vector<std::string> LinesOf(const Text& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (;;) {
    // Only a CR LF pair splits the text. A lone CR or LF stays inside a piece, which lets the line
    // test catch it.
    const std::size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  // The piece after the last CR LF is kept even when it is empty.
  lines.push_back(text.substr(begin));
  return lines;
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Takes the text by value, because LoadText empties what it is given, as the copy test shows.
IniStore Loaded(Text text) {
  IniStore store;
  EXPECT_TRUE(store.LoadText(text));
  return store;
}

TEST(SkinsText, HasItsLineStructure) {
  const Text text = SkinsText();
  const std::vector<std::string> lines = LinesOf(text);
  // 704 pieces: the header, 124 number rows, a blank line, the second header and 577 name rows,
  // with 703 CR LF pairs between them.
  ASSERT_EQ(lines.size(), 704u);
  EXPECT_EQ(lines.front(), "[Skin_Number]");
  EXPECT_EQ(lines[125], "");
  EXPECT_EQ(lines[126], "[Skin_Name]");
  EXPECT_NE(lines.back(), "");  // no CR LF after the last row
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "lone CR or LF in " << line;
    EXPECT_EQ(line.find('\0'), std::string::npos);
  }
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 703);
}

// LoadText leaves its argument empty, while SkinsText hands out a fresh full copy on every call.
TEST(SkinsText, EachCallGivesAFullCopy) {
  Text first = SkinsText();
  const std::size_t size = first.size();
  IniStore store;
  store.LoadText(first);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(SkinsText().size(), size);
}

TEST(SkinsText, LoadsIntoTwoSectionsOf124And577Keys) {
  const IniStore store = Loaded(SkinsText());
  EXPECT_EQ(store.KeyCount(), 701);
  EXPECT_EQ(store.Sections, (TextList{"Skin_Number", "Skin_Name"}));
  EXPECT_EQ(store.KeyCount(Text("Skin_Number")), 124);
  EXPECT_EQ(store.KeyCount(Text("Skin_Name")), 577);
}

// Number keys run in strictly descending order, ignoring case, and each value is a single digit
// from 1 to 9. The name keys follow that same order, counting each champion down: Jinx=2 gives
// Jinx[2] and then Jinx[1].
TEST(SkinsText, NameKeysFollowFromTheSkinCountsInDescendingChampionOrder) {
  const IniStore store = Loaded(SkinsText());
  TextList expected_keys;
  std::string previous_champion;
  for (const IniEntry& entry : store.Entries) {
    if (entry.Section != "Skin_Number") continue;
    if (!previous_champion.empty()) {
      EXPECT_LT(Lowered(entry.Key), Lowered(previous_champion)) << entry.Key;
    }
    previous_champion = entry.Key;
    ASSERT_EQ(entry.Value.size(), 1u) << entry.Key;
    const int count = entry.Value[0] - '0';
    ASSERT_TRUE(count >= 1 && count <= 9) << entry.Key;
    for (int n = count; n >= 1; --n) {
      expected_keys.push_back(entry.Key + "[" + std::to_string(n) + "]");
    }
  }
  TextList name_keys;
  store.KeyNames("Skin_Name", name_keys);
  EXPECT_EQ(name_keys, expected_keys);
  EXPECT_EQ(store.Get("Skin_Number", "DrMundo"), "7");
  EXPECT_EQ(store.Get("Skin_Number", "Annie"), "9");
}

// These are byte lengths of the double-byte text, and both bounds are actually reached.
TEST(SkinsText, DisplayNamesAre7To28Bytes) {
  const IniStore store = Loaded(SkinsText());
  std::size_t shortest = 100, longest = 0;
  for (const IniEntry& entry : store.Entries) {
    if (entry.Section != "Skin_Name") continue;
    EXPECT_GE(entry.Value.size(), 7u) << entry.Key;
    EXPECT_LE(entry.Value.size(), 28u) << entry.Key;
    shortest = std::min(shortest, entry.Value.size());
    longest = std::max(longest, entry.Value.size());
  }
  EXPECT_EQ(shortest, 7u);
  EXPECT_EQ(longest, 28u);
}

// The rows are checked exactly as written, including the double space and the full-width
// punctuation.
TEST(SkinsText, HoldsTheQuotedRowsExactly) {
  const std::vector<std::string> lines = LinesOf(SkinsText());
  EXPECT_EQ(lines[127], Gbk("Zyra[3]=SKT T1 婕拉"));
  EXPECT_EQ(lines.back(), Gbk("Aatrox[1]=仲裁圣骑 亚托克斯"));
  const char* rows[] = {
      "Jinx[2]=神龙烈焰 金克丝",
      "Jinx[1]=黑帮狂花 金克丝",
      "Trundle[2]=垃圾场  特朗德尔",
      "Ziggs[4]=雪球也能爆炸！ 吉格斯",
      "Udyr[4]=这货不是乌迪尔",
      "Teemo[4]=提莫:'约德尔人的一大步'",
      "Annie[8]=“你看见过我的熊猫吗？”安妮",
  };
  for (const char* row : rows) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), Gbk(row)), lines.end()) << row;
  }
  const auto jinx2 = std::find(lines.begin(), lines.end(), Gbk("Jinx[2]=神龙烈焰 金克丝"));
  ASSERT_NE(jinx2, lines.end());
  EXPECT_EQ(*(jinx2 + 1), Gbk("Jinx[1]=黑帮狂花 金克丝"));
  // Annie[8]'s value is the 28-byte longest one.
  const std::size_t annie_value = Gbk("“你看见过我的熊猫吗？”安妮").size();
  EXPECT_EQ(annie_value, 28u);
}

// Get does no case folding and no trimming, and an index outside a champion's count gives an empty
// result.
TEST(SkinsText, LookupsAreExact) {
  const IniStore store = Loaded(SkinsText());
  EXPECT_EQ(store.Get("Skin_Name", "Jinx[1]"), Gbk("黑帮狂花 金克丝"));
  EXPECT_EQ(store.Get("Skin_Name", "Trundle[2]"), Gbk("垃圾场  特朗德尔"));
  EXPECT_EQ(store.Get("Skin_Name", "Jinx[3]"), "");
  EXPECT_EQ(store.Get("Skin_Name", "Jinx[0]"), "");
  EXPECT_EQ(store.Get("Skin_Name", "jinx[1]"), "");
  EXPECT_EQ(store.Get(" Skin_Name", "Jinx[1]"), "");
}

// 35 pieces: the header, 33 rows and an empty last piece, because the text ends in CR LF.
TEST(CompanionText, Is1021BytesWithEveryLineEndingInCrLf) {
  const Text text = CompanionText();
  EXPECT_EQ(text.size(), 1021u);
  const std::vector<std::string> lines = LinesOf(text);
  ASSERT_EQ(lines.size(), 35u);
  EXPECT_EQ(lines.front(), Gbk("[Skin_附属]"));
  EXPECT_EQ(lines[1], "Annie=AnnieTibbers");
  EXPECT_EQ(lines[33], "Heimerdinger=HeimerTBlue,HeimerTYellow");
  EXPECT_EQ(lines.back(), "");
}

TEST(CompanionText, LoadsIntoOneSectionOf33Keys) {
  const IniStore store = Loaded(CompanionText());
  // The section constant must match the table's header so that lookups find it.
  const Text section = messages::kCompanionSection;
  EXPECT_EQ(section, Gbk("Skin_附属"));
  EXPECT_EQ(store.KeyCount(), 33);
  EXPECT_EQ(store.Sections, TextList{section});
  EXPECT_EQ(store.Get(section, "Udyr"),
            "UdyrPhoenix,UdyrPhoenixUlt,UdyrTiger,UdyrTigerUlt,UdyrTurtle,UdyrTurtleUlt,UdyrUlt");
  EXPECT_EQ(store.Get(section, "Xerath"), "AscXerath,XerathArcaneBarrageLauncher");
  EXPECT_EQ(store.Get(section, "Ahri"), "");
}

TEST(ChampionArchiveList, NamesFiveArchives) {
  EXPECT_EQ(ChampionArchiveList(),
            (TextList{"Aatrox.zip", "Azir.zip", "Jinx.zip", "Lucian.zip", "Yasuo.zip"}));
}

// The banner is a 58-byte prefix, nine digits and ")!", which makes 69 bytes with no line end.
TEST(SkinMarkerBanner, Is69BytesEndingWithoutLineEnd) {
  const Bytes banner = SkinMarkerBanner();
  const std::string text(banner.begin(), banner.end());
  ASSERT_EQ(text.size(), 69u);
  const std::string prefix = "This hero resources package is generated by tamrik(QQ qun ";
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  const std::string number = text.substr(prefix.size(), 9);
  EXPECT_TRUE(std::all_of(number.begin(), number.end(), [](char c) {
    return c >= '0' && c <= '9';
  })) << number;
  EXPECT_EQ(text.substr(67), ")!");
}

}  // namespace
}  // namespace skinpack
