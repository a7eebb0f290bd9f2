// The game's ZipContentsHints.txt tells which numbered archive in its Game
// folder holds each champion's skins and textures. The hint texts are read
// into plain texts and turned into archive file names on demand.
#pragma once

#include <optional>

#include "base/text.h"

namespace skinpack {

// The hint texts as read, and the game folder they were read from.
struct ArchiveHints {
  Text SkinsHintText;
  Text TexturesHintText;
  Text HintsGameFolder;
};

// The text between the first start marker (searched from `start`, else from
// the beginning) and the first end marker after it; empty when either is
// missing. `inner_start` receives the position just past the start marker as
// soon as that is found, `inner_length` the length between the markers once
// the end marker is found. A `maximum_length` cuts the result to its first
// bytes; with `refuse_longer` true a longer inner text gives the empty text
// instead (an omitted maximum then counts as 0).
Text TextBetween(const Text& text, const Text& start_marker, const Text& end_marker,
                 std::optional<int> start = std::nullopt, int* inner_length = nullptr,
                 std::optional<int> maximum_length = std::nullopt, int* inner_start = nullptr,
                 bool refuse_longer = false);

// Reads <game_folder>Game\ZipContentsHints.txt into SkinsHintText and
// TexturesHintText and remembers game_folder in HintsGameFolder. The folder
// text is joined as it stands, like the pack paths. A missing or unreadable
// file leaves both texts empty.
void ReadArchiveHints(ArchiveHints& state, const Text& game_folder);

// File names (without folder) of the archives holding the champion's skin
// files and texture files: "CharacterSkins" + number + ".zip", or
// "CharacterSkins.zip" for number 0 and for a champion the hints do not
// name with a plain number.
Text SkinArchiveFor(const ArchiveHints& state, const Text& champion);
Text TextureArchiveFor(const ArchiveHints& state, const Text& champion);

}  // namespace skinpack
