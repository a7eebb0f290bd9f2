// What a GBK character is, for every layer alike (the OS seam, the core and
// the archiver library), so that they all split a path at the same places.
// A "\" may be the trail byte of a double-byte character: scans step over
// whole characters. Header only and free of OS headers: the seam links it.
#pragma once

#include <cstddef>
#include <string_view>

namespace gbk {

// The first byte of a double-byte character. 0x80 and 0xFF are single bytes
// in GBK, never leads.
constexpr bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
constexpr bool IsLeadByte(char byte) { return IsLeadByte(static_cast<unsigned char>(byte)); }

// Bytes taken by the character that starts at `at`: two for a lead byte with
// a byte after it, else one (a lead byte at the end stands alone).
constexpr std::size_t CharLength(std::string_view text, std::size_t at) {
  return IsLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// ASCII letters fold to lower case; every other byte, GBK trail bytes
// included, stays as it is.
constexpr char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the last separator character of `path` starts ("\" or "/", never a
// trail byte), or npos when there is none.
constexpr std::size_t LastSeparator(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); i += CharLength(path, i)) {
    if (IsSeparator(path[i])) last = i;
  }
  return last;
}

}  // namespace gbk
