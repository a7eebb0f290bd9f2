// What each build leaves in the pack about itself: a small INI file in the
// champion's own folder, DATA\Characters\<champion>\skinpack.ini (GBK). It
// names the skin, the program and the time, and the game files the build
// read with their sizes and modification times, so that a later look can
// tell which skin the pack holds and whether the game changed since.
//
// The record lives in the champion's folder, beside the Skin.txt marker: the
// game opens only the files its own data names, so it never reads it, and
// whatever replaces or removes the champion's folders replaces or removes
// the record with them.
#pragma once

#include <optional>
#include <vector>

#include "base/text.h"
#include "builder/build_sink.h"
#include "builder/make_skin_pack.h"

namespace skinpack {

// One game file a build read, by its path under the game folder
// ("Game\Jinx.zip"). Size in bytes and modification time in UTC
// ("2026-12-13 05:40:00"), both as texts.
struct RecordedFile {
  Text name;
  Text size;
  Text modified;
  bool operator==(const RecordedFile&) const = default;
};

struct SkinRecord {
  Text champion;
  Text skin_number;
  Text skin_name;   // the table's display name
  Text companions;  // the companion table's value, as the build took it
  Text version;     // of the program that built it
  Text time;        // when it was built, UTC
  std::vector<RecordedFile> files;
};

// The record's path under a folder laid out as the pack (the work folder).
Text RecordPath(const Text& folder, const Text& champion);

// The file under the game folder as it is now; size and time empty when it
// is missing.
RecordedFile StampGameFile(const Text& game_folder, const Text& name);

// Writes the record through the INI store; false when it could not be written.
bool WriteSkinRecord(const Text& path, const SkinRecord& record);
// Reads one record file; nothing when it is missing or names no champion.
std::optional<SkinRecord> ReadSkinRecord(const Text& path);

struct PackRecords {
  bool failed = false;              // the pack exists but could not be read
  Text reason;                      // the archiver's report of a failure
  std::vector<SkinRecord> records;  // one per champion, alphabetical
};
// Every record the pack holds. A missing pack holds none.
PackRecords ReadPackRecords(const Text& pack_path);

// The recorded files that differ from the game as it is now: another size or
// time, gone, or there when the build found it missing.
TextList ChangedFiles(const SkinRecord& record, const Text& game_folder);

struct OutOfDateSkin {
  SkinRecord record;
  TextList changed;  // ChangedFiles
};
struct PackCheck {
  bool failed = false;  // the pack could not be read
  Text reason;
  int current = 0;                         // records that match the game
  std::vector<OutOfDateSkin> out_of_date;  // records that do not
};
// Compares each record of the game folder's pack with the game.
PackCheck CheckPack(const Text& game_folder);

struct RefreshedSkin {
  SkinRecord record;
  ClickOutcome outcome;
};
// Builds each recorded skin again from the game as it is now, one build (one
// replacement of the champion in the pack) each, in order; the hints are read
// again first, as the update may have changed them. A build that fails leaves
// its champion as it was; the others go on.
std::vector<RefreshedSkin> RefreshSkins(BuildState& state, BuildSink& window,
                                        const Text& game_folder,
                                        const std::vector<SkinRecord>& records);

// The time now, UTC, as a record writes it.
Text BuildTimeText();

// "Jinx 2 神龙烈焰 金克丝", as the skin list writes a skin.
Text RecordedSkinText(const SkinRecord& record);

}  // namespace skinpack
