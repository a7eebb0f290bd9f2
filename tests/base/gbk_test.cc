#include "base/gbk.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(Gbk, LeadBytesAreTheRangeFromx81ToxFE) {
  struct Case {
    unsigned char byte;
    bool lead;
  };
  for (const Case& c : {Case{0x7F, false}, Case{0x80, false}, Case{0x81, true}, Case{0xA1, true},
                        Case{0xFE, true}, Case{0xFF, false}, Case{'\\', false}}) {
    EXPECT_EQ(gbk::IsLeadByte(c.byte), c.lead) << static_cast<int>(c.byte);
  }
}

TEST(Gbk, CharactersStepOverTrailBytesAndStandAloneAtTheEnd) {
  const std::string_view text = "a\xB0\\\xFF\x81"sv;  // a, a character ending in "\", 0xFF, a lone lead
  EXPECT_EQ(gbk::CharLength(text, 0), 1u);
  EXPECT_EQ(gbk::CharLength(text, 1), 2u);
  EXPECT_EQ(gbk::CharLength(text, 3), 1u);
  EXPECT_EQ(gbk::CharLength(text, 4), 1u);
}

TEST(Gbk, TheLastSeparatorIsNeverATrailByte) {
  EXPECT_EQ(gbk::LastSeparator("DATA\\\xB0\\"sv), 4u);  // the final "\" belongs to the character
  EXPECT_EQ(gbk::LastSeparator("a/b\\c"sv), 3u);
  EXPECT_EQ(gbk::LastSeparator("\x80\\"sv), 1u);  // 0x80 is a character of its own
  EXPECT_EQ(gbk::LastSeparator("name"sv), std::string_view::npos);
}

TEST(Gbk, FoldingTouchesAsciiCapitalsOnly) {
  EXPECT_EQ(gbk::FoldAscii('J'), 'j');
  EXPECT_EQ(gbk::FoldAscii('j'), 'j');
  EXPECT_EQ(gbk::FoldAscii('\\'), '\\');
  EXPECT_EQ(gbk::FoldAscii('\xC1'), '\xC1');  // a lead or trail byte stays as it is
}

}  // namespace
