// The pack build: takes one skin's folders out of the game's archives into a
// work folder, renames them to the champion's base names and adds the work
// folder to the pack archive.
#pragma once

#include <cstdint>
#include <optional>

#include "app/main_window.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/window_handlers.h"

namespace skinpack {

// Builds the pack at `pack_path` from the archives under `game_folder` (which
// must end with a separator: game paths are joined to it as they stand).
// Particles are renamed and sound banks copied only when
// `with_particles_and_sounds` is 1. The make button is disabled while it runs
// and enabled again once the closing message has been closed. Returns
// kPackMade, kSkinFilesNotFound, kPackNotMade or kCancelled.
ClickOutcome MakeSkinPack(ProgramState& state, WindowPort& window, const Text& champion,
                          const Text& skin_number, const Text& game_folder, const Text& pack_path,
                          std::optional<int> with_particles_and_sounds = std::nullopt);

// Milliseconds from `start` to `end`, two readings of the wrapping 32-bit
// millisecond counter; right across a wrap.
std::uint32_t ElapsedMilliseconds(std::int32_t start, std::int32_t end);
// "使用时间 " + seconds + "秒", the seconds written as ToText writes a double.
Text TimeUsedMessage(std::uint32_t elapsed_ms);
// The lines of an archiver report that say why it failed, each after a line
// break; the lines naming errors when there are any, at most a few.
Text ReasonLines(const Text& report);
// The closing message of a failed compression: says the pack was not made and
// why, from the archiver's report.
Text PackNotMadeMessage(const Text& report);

}  // namespace skinpack
