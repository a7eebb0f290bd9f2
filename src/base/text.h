// Text primitives over GBK byte strings. Positions are 1-based byte positions,
// -1 means "not found", and a scan advances one character at a time: a byte of
// 0x80 or more takes the next byte along (a double-byte GBK character).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skinpack {

using Text = std::string;               // GBK bytes; empty and absent are one value
using Bytes = std::vector<std::uint8_t>;
using TextList = std::vector<Text>;     // element i (1-based) is list[i - 1]

int TextLength(const Text& text);
Text TextLeft(const Text& text, int n);
Text TextRight(const Text& text, int n);
Text TextMid(const Text& text, int start, int n);
bool TextStartsWith(const Text& text, const Text& prefix);
int FindText(const Text& text, const Text& sought, std::optional<int> start = std::nullopt,
             bool case_insensitive = false);
Text TrimBothEnds(const Text& text);
Text RemoveAllSpaces(const Text& text);
TextList SplitText(const Text& text, const Text& separator,
                   std::optional<int> maximum = std::nullopt);
Text ReplaceSubtext(const Text& text, const Text& sought,
                    std::optional<Text> replacement = std::nullopt,
                    std::optional<int> start = std::nullopt,
                    std::optional<int> count = std::nullopt, bool case_sensitive = true);
// JoinTexts is plain concatenation: a + b + ... on Text.
template <typename... Texts>
Text JoinTexts(const Texts&... texts) {
  Text joined;
  (joined.append(texts), ...);
  return joined;
}
int CompareText(const Text& a, const Text& b);
Text BlankText(int n);

std::int32_t ToInteger(double value);
Text ToText(std::int64_t value);
Text ToText(double value);   // "%.13g" as the Windows C runtime writes it
Text ToText(const Bytes& bytes);

Bytes BlankBytes(int n);
int FindBytes(const Bytes& bytes, std::string_view sought);
Bytes BytesFromAddress(const void* address, int n);
inline int ElementCount(const TextList& list) { return static_cast<int>(list.size()); }

}  // namespace skinpack
