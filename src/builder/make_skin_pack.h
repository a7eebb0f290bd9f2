// The pack build: takes one skin's folders out of the game's archives into a
// work folder, renames them to the champion's base names and adds the work
// folder to the pack archive.
#pragma once

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "builder/build_sink.h"
#include "data/archive_hints.h"
#include "data/ini_store.h"

namespace skinpack {

// How a click on the make button ended. The window shows the user everything
// itself; front ends without a window (the command line) turn this into an
// exit status.
enum class ClickOutcome {
  kWrongPath,          // no Game\Characters.zip in the game folder: "路径错误"
  kUnknownSkin,        // the champion/skin pair is not in the skin table
  kPackMade,           // the pack was written; the time message was shown
  kSkinFilesNotFound,  // no archive held the skin's folder; the pack is untouched
  kPackNotMade,        // the compression failed; its reason was shown
  kCancelled,          // the window was closed during the build; the pack is untouched
};

// The program-wide values a build (and a look into the pack) reads and leaves
// behind: the hint texts (read again when the game folder changed), the two
// tables, and the archive list and loop counter of the last build.
struct BuildState : ArchiveHints {
  IniStore SkinTable;
  IniStore CompanionTable;
  TextList ChampionArchives;
  std::int32_t LoopCounter = 0;
};

// Builds the pack at `pack_path` from the archives under `game_folder` (which
// must end with a separator: game paths are joined to it as they stand).
// Particles are renamed and sound banks copied only when
// `with_particles_and_sounds` is 1. The make button is disabled while it runs
// and enabled again once the closing message has been closed. Returns
// kPackMade, kSkinFilesNotFound, kPackNotMade or kCancelled.
ClickOutcome MakeSkinPack(BuildState& state, BuildSink& window, const Text& champion,
                          const Text& skin_number, const Text& game_folder, const Text& pack_path,
                          std::optional<int> with_particles_and_sounds = std::nullopt);

// Milliseconds from `start` to `end`, two readings of the wrapping 32-bit
// millisecond counter; right across a wrap.
std::uint32_t ElapsedMilliseconds(std::int32_t start, std::int32_t end);
// "使用时间 " + seconds + "秒", the seconds written as ToText writes a double.
Text TimeUsedMessage(std::uint32_t elapsed_ms);

}  // namespace skinpack
