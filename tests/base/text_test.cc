/*
 * Checks the byte-string helpers: cutting by byte positions, prefix tests, searching, trimming,
 * splitting, replacing, joining and comparing, plus number and byte-buffer conversions. Positions
 * are 1-based, so "=" in "a=b=c" is found at 2, and in the cases below out-of-range arguments give
 * clamped, empty or -1 results. The searching, trimming, splitting and replacing helpers walk
 * whole GBK characters, so a lead byte and its trail byte are stepped over together and a trail
 * byte is never matched, folded or taken for a blank; TextLeft, TextRight and TextMid cut at raw
 * byte counts. Floating-point text follows a 13-significant-digit "%g" form with three-digit
 * exponents.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::Gbk;

// A double-byte character whose second byte is the letter A (0x41).
const Text kTrailA = "\x81\x41";
// A GBK full-width space, which TrimBothEnds and RemoveAllSpaces treat as a blank, as they do
// 0x20.
const Text kFullWidthSpace = "\xA1\xA1";

// TextMid takes a 1-based start and a length: start 3 with length 5 of "abc" clamps to "c", while
// a start of 0, a start past the end, or a zero or negative length gives "". TextLeft and
// TextRight clamp counts above the length and give "" for counts of zero or less. TextLength
// counts bytes, so four GBK characters count 8.
TEST(TextCutting, LeftRightMidCountBytes) {
  struct Case {
    Text got, want;
  } cases[] = {
      {TextMid("abc", 3, 5), "c"},
      {TextMid("abc", 4, 1), ""},
      {TextMid("abc", 0, 2), ""},
      {TextMid("abc", 2, 0), ""},
      {TextMid("abc", 1, -1), ""},
      {TextMid("abcdef", 2, 3), "bcd"},
      {TextLeft("abc", 10), "abc"},
      {TextLeft("abc", 0), ""},
      {TextLeft("abc", -2), ""},
      {TextRight("abc", 2), "bc"},
      {TextRight("abc", 10), "abc"},
      {TextRight("abc", -1), ""},
      // The cutting primitives may split a double-byte character.
      {TextLeft(Gbk("英雄"), 1), "\xD3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(TextLength(Gbk("英雄联盟")), 8);
}

// Bytes are compared exactly, so case matters; an empty prefix matches any text, including an
// empty one.
TEST(TextStartsWith, ExactBytes) {
  EXPECT_TRUE(TextStartsWith("Skin_Name", "Skin"));
  EXPECT_TRUE(TextStartsWith("abc", ""));
  EXPECT_TRUE(TextStartsWith("", ""));
  EXPECT_FALSE(TextStartsWith("Skin", "skin"));
  EXPECT_FALSE(TextStartsWith("ab", "abc"));
}

// FindText returns a 1-based position or -1; a start below 1 acts as 1, and a start past the end
// gives -1. An empty sought text gives 1 while the start lies within a non-empty text, and -1
// otherwise. In kTrailA + "A" (0x81 0x41 0x41) the scan steps over the pair and finds the real "A"
// at 3; in "联盟" each earlier character is two bytes wide, so the match begins at byte 5.
TEST(FindText, PositionsAndStarts) {
  struct Case {
    Text text, sought;
    std::optional<int> start;
    bool fold;
    int want;
  } cases[] = {
      {"a=b=c", "=", std::nullopt, false, 2},
      {"a=b=c", "=", 3, false, 4},  // a position in the whole text
      {"a=b=c", "=", 6, false, -1},
      {"a=b=c", "=", 0, false, 2},
      {"a=b=c", "=", -5, false, 2},
      {"a=b=c", "b=c", 3, false, 3},
      {"a=b=c", "c=", std::nullopt, false, -1},
      {"abc", "", std::nullopt, false, 1},
      {"abc", "", 3, false, 1},
      {"abc", "", 4, false, -1},
      {"", "", std::nullopt, false, -1},
      {"", "a", std::nullopt, false, -1},
      {"abc", "abcd", std::nullopt, false, -1},
      {"xSKINy", "skin", std::nullopt, false, -1},
      {"xSKINy", "skin", std::nullopt, true, 2},
      // Never matches on the second byte of a double-byte character.
      {kTrailA, "A", std::nullopt, false, -1},
      {kTrailA + "A", "A", std::nullopt, false, 3},
      {"x" + kTrailA, "A", std::nullopt, false, -1},
      // Steps are counted from where the scan begins: from 2 the 0x41 is a lead.
      {kTrailA, "A", 2, false, 2},
      // Case folding touches ASCII letters only, never a trail byte.
      {"\x81\x61", "A", std::nullopt, true, -1},
      {Gbk("英雄联盟"), Gbk("联盟"), std::nullopt, false, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.text, c.sought, c.start, c.fold), c.want)
        << "'" << c.sought << "' in '" << c.text << "' from " << c.start.value_or(1);
  }
}

// Trimming removes 0x20 and full-width spaces from both ends, and RemoveAllSpaces removes them
// everywhere; tabs, CR and LF stay.
TEST(Spaces, TrimAndRemoveInCharacterSteps) {
  struct Case {
    Text text, trimmed, without_spaces;
  } cases[] = {
      {"  ab c  ", "ab c", "abc"},
      {kFullWidthSpace + "x" + kFullWidthSpace, "x", "x"},
      {"\tx ", "\tx", "\tx"},  // a tab is not a space
      {"x\r\n", "x\r\n", "x\r\n"},
      {" " + kFullWidthSpace + "  " + kFullWidthSpace, "", ""},
      {"", "", ""},
      // 0xA1 0xA1 inside "\x81\xA1" + "\xA1\x41" is not a space: steps start at the lead byte.
      {"\x81\xA1\xA1\x41", "\x81\xA1\xA1\x41", "\x81\xA1\xA1\x41"},
      // The second byte of a character is never taken for a blank.
      {"\x81\x20", "\x81\x20", "\x81\x20"},
      {" \x81\x20 ", "\x81\x20", "\x81\x20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBothEnds(c.text), c.trimmed) << c.text;
    EXPECT_EQ(RemoveAllSpaces(c.text), c.without_spaces) << c.text;
  }
}

// A final separator adds no empty piece but a leading one does, and ",," gives two empty pieces;
// empty text gives none, and an empty separator returns the whole text as one piece. A maximum
// keeps only that many pieces and drops the rest: 2 on "a,b,c" gives a and b, 0 gives none, and a
// negative maximum means no limit.
TEST(SplitText, Pieces) {
  struct Case {
    Text text, separator;
    std::optional<int> maximum;
    TextList want;
  } cases[] = {
      {"a\r\n\r\nb", "\r\n", std::nullopt, {"a", "", "b"}},
      {"a\r\nb\r\n", "\r\n", std::nullopt, {"a", "b"}},
      {"\r\na", "\r\n", std::nullopt, {"", "a"}},
      {"abc", "\r\n", std::nullopt, {"abc"}},
      {"", "\r\n", std::nullopt, {}},
      {"abc", "", std::nullopt, {"abc"}},
      {"a,b,c", ",", 0, {}},
      {"a,b,c", ",", 1, {"a"}},
      {"a,b,c", ",", 2, {"a", "b"}},
      {"a,b,c", ",", 3, {"a", "b", "c"}},
      {"a,b,c", ",", -1, {"a", "b", "c"}},
      {",,", ",", std::nullopt, {"", ""}},
      // A separator byte inside a double-byte character does not split it.
      {"\x81\x2C"
       "a,b",
       ",",
       std::nullopt,
       {"\x81\x2C"
        "a",
        "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator, c.maximum), c.want) << c.text;
  }
}

// A missing replacement deletes the matches, which are taken left to right without overlap;
// inserted text is not searched again. A start below 1 acts as 1 and one past the end changes
// nothing; start 2 in "a-a-a" skips the first "a". A count of 0 replaces nothing, a negative count
// replaces every match, and an empty sought text changes nothing.
TEST(ReplaceSubtext, Occurrences) {
  struct Case {
    Text text, sought;
    std::optional<Text> replacement;
    std::optional<int> start, count;
    bool case_sensitive;
    Text want;
  } cases[] = {
      {"ab_x", "ab", std::nullopt, std::nullopt, std::nullopt, true, "_x"},
      {"Skin01_a_Skin01", "Skin01", "Base", std::nullopt, std::nullopt, true, "Base_a_Base"},
      {"aaaa", "aa", "b", std::nullopt, std::nullopt, true, "bb"},     // no overlaps
      {"aaa", "a", "aa", std::nullopt, std::nullopt, true, "aaaaaa"},  // not searched again
      {"a-a-a", "a", "b", 2, std::nullopt, true, "a-b-b"},
      {"a-a-a", "a", "b", std::nullopt, 2, true, "b-b-a"},
      {"a-a-a", "a", "b", std::nullopt, 0, true, "a-a-a"},
      {"a-a-a", "a", "b", std::nullopt, -1, true, "b-b-b"},
      {"a-a-a", "a", "b", 6, std::nullopt, true, "a-a-a"},
      {"a-a-a", "a", "b", -3, std::nullopt, true, "b-b-b"},
      {"abc", "", "x", std::nullopt, std::nullopt, true, "abc"},
      {"", "a", "x", std::nullopt, std::nullopt, true, ""},
      {"abcab", "bca", "", std::nullopt, std::nullopt, true, "ab"},
      {"xa", "ab", "z", std::nullopt, std::nullopt, true, "xa"},  // too few bytes left
      {"SKIN01 skin01", "skin01", "Base", std::nullopt, std::nullopt, false, "Base Base"},
      {"SKIN01 skin01", "skin01", "Base", std::nullopt, std::nullopt, true, "SKIN01 Base"},
      {kTrailA + "A", "A", "B", std::nullopt, std::nullopt, true, kTrailA + "B"},
      // From a start on a trail byte, steps begin there.
      {kTrailA, "A", "B", 2, std::nullopt, true,
       "\x81"
       "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceSubtext(c.text, c.sought, c.replacement, c.start, c.count, c.case_sensitive),
              c.want)
        << c.text << " / " << c.sought;
  }
}

// JoinTexts concatenates in order; CompareText orders by unsigned bytes with case significant, so
// 0x81 sorts after 'a' (0x61); BlankText gives that many spaces, none for zero or a negative
// count.
TEST(JoinAndCompare, ByteOrder) {
  EXPECT_EQ(JoinTexts(Text("a"), Text(""), Text("bc")), "abc");
  EXPECT_EQ(CompareText("abc", "abc"), 0);
  EXPECT_LT(CompareText("", "a"), 0);
  EXPECT_GT(CompareText("b", "a"), 0);
  EXPECT_NE(CompareText("Jinx", "jinx"), 0);
  EXPECT_GT(CompareText("\x81", "a"), 0);  // unsigned bytes
  EXPECT_EQ(BlankText(3), "   ");
  EXPECT_EQ(BlankText(0), "");
  EXPECT_EQ(BlankText(-4), "");
}

// The value is truncated toward zero and the low 32 bits of the 64-bit result are kept as a signed
// number: 2^31 wraps to INT32_MIN and -2^31 - 1 to INT32_MAX, while infinities, NaN and values
// beyond the 64-bit range give 0.
TEST(ToInteger, TruncatesAndTakesLow32Bits) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::int32_t want;
  } cases[] = {
      {99.9, 99},
      {-1.5, -1},
      {37.99, 37},
      {0.0, 0},
      {inf, 0},
      {-inf, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {4294967296.0 + 5.0, 5},    // 2^32 + 5: the low 32 bits
      {2147483648.0, INT32_MIN},  // 2^31 wraps
      {-2147483649.0, INT32_MAX},
      {1e30, 0},  // out of the 64-bit range
  };
  for (const Case& c : cases) EXPECT_EQ(ToInteger(c.value), c.want) << c.value;
  // volatile keeps both divisions at run time, so a real NaN and a real infinity reach ToInteger
  // instead of constants worked out at compile time.
  volatile double zero = 0.0;
  EXPECT_EQ(ToInteger(zero / zero), 0);
  EXPECT_EQ(ToInteger(1.0 / zero), 0);
}

TEST(ToText, Integers) {
  EXPECT_EQ(ToText(std::int64_t{0}), "0");
  EXPECT_EQ(ToText(std::int64_t{-42}), "-42");
  EXPECT_EQ(ToText(std::int64_t{1234567}), "1234567");
}

// At most 13 significant digits are printed and trailing zeros and the point are dropped; the
// exponent form, with a sign and at least three digits, is used when the exponent is below -4 or
// at least 13, so 0.0001 stays fixed and 0.00001 becomes "1e-005".
TEST(ToText, FloatingAsWindowsG13) {
  struct Case {
    double value;
    const char* want;
  } cases[] = {
      {12.345, "12.345"},
      {5.0, "5"},
      {0.5, "0.5"},
      {0.001, "0.001"},
      {1.0 / 3.0, "0.3333333333333"},
      {1e12, "1000000000000"},
      {1e13, "1e+013"},
      {2.0 / 3.0, "0.6666666666667"},
      {1e20, "1e+020"},
      {0.00001, "1e-005"},
      {2000.0 / 1000.0, "2"},
      {12345.0 / 1000.0, "12.345"},
      {0.0, "0"},
      {-2.5, "-2.5"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1.5e-7, "1.5e-007"},
      {-1.25e15, "-1.25e+015"},
      {1e100, "1e+100"},
      {1e-300, "1e-300"},
      {9999999999999.4, "9999999999999"},
      {9999999999999.5, "1e+013"},  // rounding carries into the exponent
      {123456789012.34567, "123456789012.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToText(c.value), c.want);
}

// ToText of bytes stops at the first zero byte; BlankBytes gives zero bytes, none for counts of
// zero or less. FindBytes gives the 1-based start of the first match, looking past zero bytes
// ("ab" in x,0,a,b,a,b is at 3), and -1 for an empty needle or no match. BytesFromAddress copies
// the given count, and nothing for a zero count or a null address.
TEST(Bytes, ToTextBlankFindAndCopy) {
  EXPECT_EQ(ToText(Bytes{'a', 'b', 0, 'c', 'd'}), "ab");
  EXPECT_EQ(ToText(Bytes{'a', 'b'}), "ab");
  EXPECT_EQ(ToText(Bytes{}), "");
  EXPECT_EQ(BlankBytes(3), (Bytes{0, 0, 0}));
  EXPECT_TRUE(BlankBytes(0).empty());
  EXPECT_TRUE(BlankBytes(-1).empty());

  const Bytes haystack{'x', 0, 'a', 'b', 'a', 'b'};
  EXPECT_EQ(FindBytes(haystack, "ab"), 3);
  EXPECT_EQ(FindBytes(haystack, std::string_view("\0a", 2)), 2);
  EXPECT_EQ(FindBytes(haystack, "ba"), 4);
  EXPECT_EQ(FindBytes(haystack, "abc"), -1);
  EXPECT_EQ(FindBytes(haystack, ""), -1);
  EXPECT_EQ(FindBytes(Bytes{}, "a"), -1);

  const char source[] = {'q', 0, 'r'};
  EXPECT_EQ(BytesFromAddress(source, 3), (Bytes{'q', 0, 'r'}));
  EXPECT_TRUE(BytesFromAddress(source, 0).empty());
  EXPECT_TRUE(BytesFromAddress(nullptr, 4).empty());
}

}  // namespace
}  // namespace skinpack
