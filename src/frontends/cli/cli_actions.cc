/*
 * Carries out the command-line actions: listing skins, listing what the game's pack holds,
 * removing a champion, checking the pack's records against the game and rebuilding the recorded
 * skins. Actions that touch the game first test for Game\Characters.zip and work on the folder's
 * Game\skinbase.zip. Messages go to the given stream one line at a time, and each action returns a
 * kExit code.
 */
#include "frontends/cli/cli_actions.h"

#include <vector>

#include "app/window_handlers.h"
#include "base/files.h"
#include "base/messages.h"
#include "builder/failure_messages.h"
#include "builder/make_skin_pack.h"
#include "builder/pack_contents.h"
#include "builder/pack_records.h"
#include "data/skin_catalog.h"
#include "platform/console.h"

namespace skinpack::cli {
namespace {

void Say(std::FILE* out, const Text& text) {
  platform::WriteText(out, text + "\n");
  // Flushing after every line shows each message at once, before the long step that may follow it.
  std::fflush(out);
}

// The same test a build makes before it starts.
bool GameFolderValid(const Text& game_folder) {
  // The folder text is joined as it stands, so one without its final backslash fails this test.
  return FileExists(game_folder + "Game\\Characters.zip");
}

Text PackPath(const Text& game_folder) { return game_folder + "Game\\skinbase.zip"; }

// What a removal asks while the pack is rewritten: whether Ctrl-C (or the
// end of the session) asks it to stop.
class InterruptEvents final : public ProgressSink {
 public:
  // Captions and events have nowhere to go on the console; only the interrupt poll does anything.
  void SetCaption(const Text&) override {}
  void ProcessEvents() override {}
  bool QuitRequested() override { return platform::InterruptRequested(); }
};

// The champion as a build takes it: the table's name for its internal name in
// any letter case, its Chinese name, or a part of either that fits one
// champion; a name that fits none (or several) stays as typed.
Text ChampionAsBuildsTakeIt(const ProgramState& state, const Text& typed) {
  const Text resolved = ResolvedChampion(state, typed);
  return resolved.empty() ? typed : resolved;
}

}  // namespace

int ListSkins(const ProgramState& state, const Text& filter, const Text& typed_champion,
              std::FILE* out) {
  const Text champion = typed_champion.empty() ? Text() : ChampionAsBuildsTakeIt(state, typed_champion);
  std::vector<SkinRow> rows = FindSkins(state.SkinTable, filter);
  if (!champion.empty()) {
    // The filter is applied first, then the rows are narrowed to the one champion; a name that did
    // not resolve is compared as typed.
    std::erase_if(rows, [&](const SkinRow& row) { return row.champion != champion; });
  }
  if (rows.empty()) {
    Say(out, messages::kNoSkinMatches);
    return kExitNothingFound;
  }
  Text lines;
  for (const SkinRow& row : rows) lines += SkinRowText(row) + "\n";
  platform::WriteText(out, lines);
  std::fflush(out);
  return kExitDone;
}

int ListInstalledChampions(const ProgramState& state, const Text& game_folder, std::FILE* out) {
  if (!GameFolderValid(game_folder)) {
    Say(out, messages::kWrongPath);
    return kExitWrongPath;
  }
  const PackListing listing = ListInstalled(state, PackPath(game_folder));
  if (listing.failed) {
    Say(out, PackFailureMessage(FirstFailure(listing.reason), PackPath(game_folder),
                                PackWork::kRead));
    // A pack that cannot be read gives kExitPackNotChanged, distinct from a pack with no champion,
    // which gives kExitNothingFound.
    return kExitPackNotChanged;
  }
  if (listing.champions.empty()) {
    Say(out, messages::kNoChampionInstalled);
    return kExitNothingFound;
  }
  for (const InstalledChampion& installed : listing.champions) {
    // A champion whose skin number could not be told is still listed, with a note in place of its
    // skin.
    if (!installed.skin) {
      Say(out, JoinTexts(installed.champion, Text(" "), Text(messages::kSkinNotShown)));
      continue;
    }
    Say(out, SkinRowText({installed.champion, *installed.skin,
                          SkinDisplayName(state.SkinTable, installed.champion, *installed.skin)}));
  }
  return kExitDone;
}

int RemoveFromPack(const ProgramState& state, const Text& typed_champion, const Text& game_folder,
                   std::FILE* out) {
  if (!GameFolderValid(game_folder)) {
    Say(out, messages::kWrongPath);
    return kExitWrongPath;
  }
  // A champion the table lacks is still taken out as typed.
  const Text champion = ChampionAsBuildsTakeIt(state, typed_champion);
  InterruptEvents events;
  const RemoveResult result = RemoveChampion(state, champion, PackPath(game_folder), &events);
  Say(out, RemoveMessage(result, champion, PackPath(game_folder)));
  // The in-use, lock, failure and interrupt outcomes map to kExitPackNotChanged, while
  // kPackEmptied is treated as done, like kRemoved.
  switch (result.outcome) {
    case RemoveOutcome::kNothingThere:
      return kExitNothingFound;
    case RemoveOutcome::kInUse:
    case RemoveOutcome::kLockNotTaken:
    case RemoveOutcome::kFailed:
    case RemoveOutcome::kInterrupted:
      return kExitPackNotChanged;
    case RemoveOutcome::kRemoved:
    case RemoveOutcome::kPackEmptied:
      break;
  }
  return kExitDone;
}

int CheckPackAgainstGame(const ProgramState& state, const Text& game_folder, std::FILE* out) {
  if (!GameFolderValid(game_folder)) {
    Say(out, messages::kWrongPath);
    return kExitWrongPath;
  }
  const PackCheck check = CheckPack(game_folder);
  // The listing is read only when the check succeeded, and the failure reported is the check's
  // when it failed, else the listing's.
  const PackListing listing = check.failed ? PackListing{} : ListInstalled(state, PackPath(game_folder));
  if (check.failed || listing.failed) {
    Say(out, PackFailureMessage(FirstFailure(check.failed ? check.reason : listing.reason),
                                PackPath(game_folder), PackWork::kRead));
    return kExitPackNotChanged;
  }
  for (const InstalledChampion& installed : listing.champions) {
    // The listing shows champions that no record covers, which the check alone cannot see, so each
    // is named here.
    if (!installed.recorded) Say(out, installed.champion + messages::kNoRecordToCheck);
  }
  if (check.out_of_date.empty()) {
    // With nothing out of date, current == 0 means the pack holds no record at all.
    Say(out, check.current == 0 ? messages::kNoRecords : messages::kAllSkinsCurrent);
    return kExitDone;
  }
  for (const OutOfDateSkin& skin : check.out_of_date) {
    Say(out, Text(messages::kSkinOutOfDatePrefix) + RecordedSkinText(skin.record));
    Text files;
    for (const Text& file : skin.changed) files += (files.empty() ? "" : ", ") + file;
    Say(out, Text(messages::kChangedFilesPrefix) + files);
  }
  Say(out, messages::kRefreshHint);
  return kExitOutOfDate;
}

int RefreshPack(ProgramState& state, BuildSink& window, const Text& game_folder, std::FILE* out) {
  if (!GameFolderValid(game_folder)) {
    Say(out, messages::kWrongPath);
    return kExitWrongPath;
  }
  const PackRecords records = ReadPackRecords(PackPath(game_folder));
  if (records.failed) {
    Say(out, PackFailureMessage(FirstFailure(records.reason), PackPath(game_folder),
                                PackWork::kRead));
    return kExitPackNotChanged;
  }
  if (records.records.empty()) {
    Say(out, messages::kNoRecords);
    return kExitNothingFound;
  }
  TextList failed;
  for (const SkinRecord& record : records.records) {
    Say(out, Text(messages::kRefreshingPrefix) + RecordedSkinText(record));
    // Each record is passed alone, so a failure is tied to its own skin and the rest still run;
    // each call reads the hints again first.
    const std::vector<RefreshedSkin> done = RefreshSkins(state, window, game_folder, {record});
    if (done.empty() || done.front().outcome != ClickOutcome::kPackMade) {
      failed.push_back(RecordedSkinText(record));
      // A cancel stops the loop: later skins are neither rebuilt nor listed as failed.
      if (!done.empty() && done.front().outcome == ClickOutcome::kCancelled) break;
    }
  }
  if (!failed.empty()) {
    Say(out, messages::kRefreshFailed);
    for (const Text& skin : failed) Say(out, "  " + skin);
    // Any failed skin gives kExitPackNotChanged, even when other skins were rebuilt before it.
    return kExitPackNotChanged;
  }
  Say(out, messages::kRefreshDone);
  return kExitDone;
}

}  // namespace skinpack::cli
