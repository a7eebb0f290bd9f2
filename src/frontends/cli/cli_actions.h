// The command line's own actions beside the build: finding a skin in the
// built-in table, the champions a pack holds, and taking one back out. Each
// prints what it found or did and returns the exit status.
#pragma once

#include <cstdio>

#include "app/program_state.h"
#include "base/text.h"
#include "builder/build_sink.h"

namespace skinpack::cli {

// Exit statuses shared by every action.
inline constexpr int kExitDone = 0;
inline constexpr int kExitWrongPath = 1;
inline constexpr int kExitNothingFound = 2;
inline constexpr int kExitPackNotChanged = 3;
inline constexpr int kExitOutOfDate = 4;

// --list [TEXT]: "Jinx 1 黑帮狂花 金克丝" lines; 2 when nothing matched.
int ListSkins(const ProgramState& state, const Text& filter, std::FILE* out);

// --installed: one line per champion the pack holds, with its skin where the
// file names show it; 2 when it holds none, 3 when it cannot be read.
int ListInstalledChampions(const ProgramState& state, const Text& game_folder, std::FILE* out);

// --remove: takes the champion's files out of the pack; 2 when it holds none
// of them, 3 when the pack could not be changed.
int RemoveFromPack(const ProgramState& state, const Text& champion, const Text& game_folder,
                   std::FILE* out);

// --check: the recorded skins whose game files changed since they were built;
// 0 when none did (or nothing is recorded), 4 when some did, 3 when the pack
// cannot be read.
int CheckPackAgainstGame(const ProgramState& state, const Text& game_folder, std::FILE* out);

// --refresh: builds every recorded skin again from the game as it is now, each
// champion in one replacement; 0 when all were built, 3 when any was not (it
// stays as it was), 2 when nothing is recorded.
int RefreshPack(ProgramState& state, BuildSink& window, const Text& game_folder, std::FILE* out);

}  // namespace skinpack::cli
