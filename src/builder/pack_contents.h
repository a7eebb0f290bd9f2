// What a pack holds of each champion, and taking one champion back out.
#pragma once

#include <optional>

#include "base/text.h"
#include "builder/make_skin_pack.h"

namespace skinpack {

// The folders of the pack a build for `champion` fills, as archive
// wildcards: the champion's and its companion units' character folders and
// its two sound-bank folders.
TextList ChampionFolders(const BuildState& state, const Text& champion);

struct InstalledChampion {
  Text champion;            // as the table spells it
  // The skin its record names; for a pack made before records, the skin the
  // newest files come from, when their names show it.
  std::optional<int> skin;
  bool recorded = false;  // the skin comes from the champion's record
};

struct PackListing {
  bool failed = false;                       // the pack exists but could not be read
  Text reason;                               // the archiver's report of a failure
  std::vector<InstalledChampion> champions;  // alphabetical, case aside
};

// The champions of the built-in table whose files the pack at `pack_path`
// holds, with the skin their records name. A missing pack holds none.
PackListing ListInstalled(const BuildState& state, const Text& pack_path);

enum class RemoveOutcome {
  kRemoved,       // the champion's files are gone from the pack
  kPackEmptied,   // they were all it held: the pack is gone
  kNothingThere,  // the pack (or no pack) holds nothing of the champion
  kInUse,         // a build or another removal holds the pack's lock; untouched
  kLockNotTaken,  // the lock file could not be made (reason: its path); untouched
  kFailed,        // the pack could not be read or changed; it is as it was
};

struct RemoveResult {
  RemoveOutcome outcome = RemoveOutcome::kNothingThere;
  int files = 0;  // files of the champion removed
  Text reason;    // the archiver's report of a failure, or the lock file's path
};

// Removes from the pack everything a build for `champion` puts there (see
// ChampionFolders), nothing else. When what stays holds no file but the
// pack's marker, the pack is removed as a whole. Holds the pack's lock, as a
// build does, from before the pack is read until it has been changed.
RemoveResult RemoveChampion(const BuildState& state, const Text& champion, const Text& pack_path);

}  // namespace skinpack
