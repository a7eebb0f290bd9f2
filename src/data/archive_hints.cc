#include "data/archive_hints.h"

#include "base/gbk.h"
#include "base/files.h"
#include "base/messages.h"

namespace skinpack {
namespace {

bool IsNameByte(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '_';
}

bool IsDecimalNumber(const Text& text) {
  if (text.empty()) return false;
  for (const char byte : text) {
    if (byte < '0' || byte > '9') return false;
  }
  return true;
}

// 1-based position of the first occurrence of `marker` that does not continue
// a longer name: "Xerath," must not match inside "AscXerath,". The scan goes
// in character steps so the trailing byte of a double-byte character is never
// taken for a name byte. -1 when there is none.
int FindWholeName(const Text& text, const Text& marker) {
  const int length = TextLength(text);
  const int marker_length = TextLength(marker);
  bool after_name_byte = false;
  int position = 1;
  while (position + marker_length - 1 <= length) {
    const unsigned char byte = static_cast<unsigned char>(text[position - 1]);
    if (!after_name_byte && text.compare(position - 1, marker.size(), marker) == 0) {
      return position;
    }
    const bool double_byte = gbk::IsLeadByte(byte) && position < length;
    after_name_byte = !double_byte && IsNameByte(byte);
    position += double_byte ? 2 : 1;
  }
  return -1;
}

// The archive number the hint text gives the champion: the text between
// champion "," and the next space. Anything but a plain decimal number (a
// missing entry, line ends or further entries before the space) is no number.
Text ArchiveNumber(const Text& hint_text, const Text& champion) {
  const Text marker = JoinTexts(champion, Text(","));
  const int position = FindWholeName(hint_text, marker);
  if (position == -1) return Text();
  const Text number = TextBetween(hint_text, marker, " ", position);
  return IsDecimalNumber(number) ? number : Text();
}

Text ArchiveName(const Text& hint_text, const Text& champion, const Text& stem) {
  const Text number = ArchiveNumber(hint_text, champion);
  if (number.empty() || number == "0") return JoinTexts(stem, Text(".zip"));
  return JoinTexts(stem, number, Text(".zip"));
}

}  // namespace

Text TextBetween(const Text& text, const Text& start_marker, const Text& end_marker,
                 std::optional<int> start, int* inner_length, std::optional<int> maximum_length,
                 int* inner_start, bool refuse_longer) {
  const int start_position = FindText(text, start_marker, start);
  if (start_position == -1) return Text();
  const int inside = start_position + TextLength(start_marker);
  if (inner_start) *inner_start = inside;
  const int end_position = FindText(text, end_marker, inside);
  if (end_position == -1) return Text();
  const int length = end_position - inside;
  if (inner_length) *inner_length = length;
  if (refuse_longer && length > maximum_length.value_or(0)) return Text();
  Text result = TextMid(text, inside, length);
  if (maximum_length) result = TextLeft(result, *maximum_length);
  return result;
}

void ReadArchiveHints(ArchiveHints& state, const Text& game_folder) {
  const Text path = JoinTexts(game_folder, Text("Game\\ZipContentsHints.txt"));
  // The sentinel closes the textures part at the end of the file.
  const Text hints = JoinTexts(ToText(ReadWholeFile(path)), Text(messages::kHintsSentinel));
  state.SkinsHintText = TextBetween(hints, "CharacterSkins:", "CharacterTextures:");
  state.TexturesHintText = TextBetween(hints, "CharacterTextures:", messages::kHintsSentinel);
  state.HintsGameFolder = game_folder;
}

Text SkinArchiveFor(const ArchiveHints& state, const Text& champion) {
  return ArchiveName(state.SkinsHintText, champion, "CharacterSkins");
}

Text TextureArchiveFor(const ArchiveHints& state, const Text& champion) {
  return ArchiveName(state.TexturesHintText, champion, "CharacterTextures");
}

}  // namespace skinpack
