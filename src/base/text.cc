/*
 * Byte-level helpers for GBK text: slicing, searching, trimming, splitting, replacing, and
 * conversions between numbers, bytes and text. Searches and rewrites walk the text one character
 * at a time through CharacterStep, so a match or a space is only recognised where a character
 * begins, never inside a double-byte character. StartIndex and TextSize turn the caller's int
 * positions and counts into clamped size_t values before any std::string call, so negative or
 * omitted arguments never wrap.
 */
#include "base/text.h"

#include "base/gbk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace skinpack {
namespace {

std::size_t CharacterStep(const Text& text, std::size_t i) { return gbk::CharLength(text, i); }

// The space characters: 0x20 and the full-width space A1 A1. Gives the
// number of bytes the space takes at index i, or 0 when there is none there.
std::size_t SpaceAt(const Text& text, std::size_t i) {
  if (text[i] == ' ') return 1;
  // A 0xA1 in the last byte has no partner and counts as no space; the i + 1 check keeps the read
  // inside the text.
  if (static_cast<unsigned char>(text[i]) == 0xA1 && i + 1 < text.size() &&
      static_cast<unsigned char>(text[i + 1]) == 0xA1) {
    return 2;
  }
  return 0;
}

using gbk::FoldAscii;

// Callers keep at + sought.size() <= text.size(), so neither branch reads past the text; with
// folding, bytes are compared one by one.
bool MatchesAt(const Text& text, std::size_t at, const Text& sought, bool fold_case) {
  if (!fold_case) return text.compare(at, sought.size(), sought) == 0;
  for (std::size_t k = 0; k < sought.size(); ++k) {
    if (FoldAscii(text[at + k]) != FoldAscii(sought[k])) return false;
  }
  return true;
}

// The 0-based index a 1-based start position names; omitted or below 1 is 1.
std::size_t StartIndex(std::optional<int> start) {
  const int position = start.value_or(1);
  // Example: start 5 gives index 4; start 0 or -3 gives 0, the same as an omitted start.
  return position < 1 ? 0 : static_cast<std::size_t>(position) - 1;
}

std::size_t TextSize(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

int TextLength(const Text& text) { return static_cast<int>(text.size()); }

Text TextLeft(const Text& text, int n) { return text.substr(0, TextSize(n)); }

Text TextRight(const Text& text, int n) {
  // Clamping keeps text.size() - count from wrapping: TextRight("abcdef", 10) gives the whole
  // text, TextRight("abcdef", 3) gives "def".
  const std::size_t count = std::min(TextSize(n), text.size());
  return text.substr(text.size() - count);
}

Text TextMid(const Text& text, int start, int n) {
  // A start below 1 or past the last byte, or a non-positive n, gives empty text; otherwise substr
  // clamps the length, so TextMid("abcdef", 5, 9) gives "ef".
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || n <= 0) return {};
  return text.substr(static_cast<std::size_t>(start) - 1, TextSize(n));
}

bool TextStartsWith(const Text& text, const Text& prefix) {
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

int FindText(const Text& text, const Text& sought, std::optional<int> start,
             bool case_insensitive) {
  const std::size_t begin = StartIndex(start);
  if (begin >= text.size()) return -1;
  if (sought.empty()) return 1;
  // Candidates begin only at character starts: in "a", one double-byte character, then "b",
  // seeking "b" tries indices 0, 1 and 3 and returns 4.
  for (std::size_t i = begin; text.size() - i >= sought.size(); i += CharacterStep(text, i)) {
    if (MatchesAt(text, i, sought, case_insensitive)) return static_cast<int>(i) + 1;
  }
  return -1;
}

Text TrimBothEnds(const Text& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t space = SpaceAt(text, i);
    if (space == 0) break;
    i += space;
  }
  // first is past the leading spaces; end moves only after a non-space character, so trailing
  // spaces fall outside the result while inner ones stay: "  a b  " gives "a b", and all-space
  // text gives empty.
  const std::size_t first = i;
  std::size_t end = first;  // just past the last character that is not a space
  while (i < text.size()) {
    const std::size_t space = SpaceAt(text, i);
    if (space != 0) {
      i += space;
    } else {
      i += CharacterStep(text, i);
      end = i;
    }
  }
  return text.substr(first, end - first);
}

Text RemoveAllSpaces(const Text& text) {
  Text kept;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t space = SpaceAt(text, i);
    if (space != 0) {
      i += space;
      continue;
    }
    // Whole characters are copied, so a double-byte character is never split and its bytes are
    // never read as a space.
    const std::size_t step = CharacterStep(text, i);
    kept.append(text, i, step);
    i += step;
  }
  return kept;
}

TextList SplitText(const Text& text, const Text& separator, std::optional<int> maximum) {
  TextList pieces;
  // Empty text or a maximum of 0 gives no pieces; an empty separator cannot split, so the text
  // comes back as one piece.
  if (text.empty() || maximum == 0) return pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  // A negative maximum never stops the split, like an omitted one.
  const bool limited = maximum.has_value() && *maximum > 0;
  const std::size_t limit = limited ? static_cast<std::size_t>(*maximum) : 0;
  std::size_t piece_start = 0;
  std::size_t i = 0;
  while (text.size() - i >= separator.size()) {
    if (MatchesAt(text, i, separator, false)) {
      pieces.push_back(text.substr(piece_start, i - piece_start));
      // Reaching the limit returns at once and drops the rest: "a,b,c" with maximum 2 gives "a"
      // and "b".
      if (limited && pieces.size() == limit) return pieces;
      i += separator.size();
      piece_start = i;
    } else {
      i += CharacterStep(text, i);
    }
  }
  // Only a non-empty remainder is added, so "a,b," gives "a" and "b", while "a,,b" keeps its inner
  // empty piece.
  if (piece_start < text.size()) pieces.push_back(text.substr(piece_start));
  return pieces;
}

Text ReplaceSubtext(const Text& text, const Text& sought, std::optional<Text> replacement,
                    std::optional<int> start, std::optional<int> count, bool case_sensitive) {
  const std::size_t begin = StartIndex(start);
  // Empty text, empty sought, a start past the end or a count of 0 return the text unchanged.
  if (text.empty() || sought.empty() || begin >= text.size() || count == 0) return text;
  // A negative count replaces every occurrence, like an omitted one.
  const bool limited = count.has_value() && *count > 0;
  const int limit = limited ? *count : 0;
  const Text with = replacement.value_or(Text());

  Text result = text.substr(0, begin);
  int replaced = 0;
  std::size_t i = begin;
  while (text.size() - i >= sought.size()) {
    if (MatchesAt(text, i, sought, !case_sensitive)) {
      result += with;
      i += sought.size();
      // Example: "aXbXc", sought "X", replacement "-", count 1: the match at index 1 appends "-",
      // the count reaches 1 and the loop stops, then the tail "bXc" is appended, giving "a-bXc".
      if (limited && ++replaced == limit) break;
    } else {
      const std::size_t step = CharacterStep(text, i);
      result.append(text, i, step);
      i += step;
    }
  }
  result.append(text, i, Text::npos);
  return result;
}

int CompareText(const Text& a, const Text& b) {
  const int order = a.compare(b);  // char_traits<char> compares as unsigned bytes
  // std::string::compare only promises a sign; this reduces it to exactly -1, 0 or 1.
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

Text BlankText(int n) { return Text(TextSize(n), ' '); }

std::int32_t ToInteger(double value) {
  if (!std::isfinite(value)) return 0;
  const double truncated = std::trunc(value);
  // Out of the 64-bit range the conversion yields the "integer indefinite"
  // value 0x8000000000000000, whose low 32 bits are zero.
  if (truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0) return 0;
  const auto wide = static_cast<std::int64_t>(truncated);
  // The low 32 bits read as signed: 3.9 gives 3, -3.9 gives -3, 4294967297.0 gives 1 and
  // 2147483648.0 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

Text ToText(std::int64_t value) { return std::to_string(value); }

// "%.13g" as the Windows C runtime writes it: the exponent has at least three
// digits. Built here from exactly rounded digits so every OS and C runtime
// gives the same text.
Text ToText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

  char buffer[64];
  const auto converted =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 12);
  const std::string_view scientific(buffer, static_cast<std::size_t>(converted.ptr - buffer));
  // scientific: [-]d.dddddddddddde(+|-)dd
  const bool negative = scientific.front() == '-';
  const std::size_t mantissa_start = negative ? 1 : 0;
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (std::size_t k = mantissa_start; k < e; ++k) {
    if (scientific[k] != '.') digits += scientific[k];
  }
  int exponent = 0;
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);

  auto strip_fraction = [](std::string number) {
    if (number.find('.') == std::string::npos) return number;
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    return number;
  };

  Text result = negative ? "-" : "";
  // The %g rule for precision 13: fixed notation for exponents -4 to 12, exponential otherwise.
  if (exponent >= -4 && exponent < 13) {
    std::string plain;
    if (exponent >= 0) {
      const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
      // Example: 1234.5 gives digits "1234500000000" and exponent 3, so "1234.500000000", stripped
      // to "1234.5".
      plain = digits.substr(0, integer_digits) + "." + digits.substr(integer_digits);
    } else {
      plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    result += strip_fraction(plain);
  } else {
    result += strip_fraction(digits.substr(0, 1) + "." + digits.substr(1));
    result += exponent < 0 ? "e-" : "e+";
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    // Padded to three exponent digits: 1e13 becomes "1e+013" and 1e-5 becomes "1e-005".
    if (magnitude.size() < 3) result += std::string(3 - magnitude.size(), '0');
    result += magnitude;
  }
  return result;
}

Text ToText(const Bytes& bytes) {
  std::size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0) ++length;
  return Text(reinterpret_cast<const char*>(bytes.data()), length);
}

Bytes BlankBytes(int n) { return Bytes(TextSize(n), 0); }

int FindBytes(const Bytes& bytes, std::string_view sought) {
  if (sought.empty() || sought.size() > bytes.size()) return -1;
  // Unlike FindText, this tries every byte offset and gives -1 for an empty sought; a hit is a
  // 1-based offset.
  for (std::size_t i = 0; i + sought.size() <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, sought.data(), sought.size()) == 0) {
      return static_cast<int>(i) + 1;
    }
  }
  return -1;
}

Bytes BytesFromAddress(const void* address, int n) {
  if (address == nullptr || n <= 0) return {};
  const auto* first = static_cast<const std::uint8_t*>(address);
  return Bytes(first, first + n);
}

}  // namespace skinpack
