#include "frontends/cli/cli_actions.h"

#include "base/files.h"
#include "base/messages.h"
#include "builder/make_skin_pack.h"
#include "builder/pack_contents.h"
#include "builder/pack_records.h"
#include "data/skin_catalog.h"
#include "platform/console.h"

namespace skinpack::cli {
namespace {

void Say(std::FILE* out, const Text& text) {
  platform::WriteText(out, text + "\n");
  std::fflush(out);
}

// The same test a build makes before it starts.
bool GameFolderValid(const Text& game_folder) {
  return FileExists(game_folder + "Game\\Characters.zip");
}

Text PackPath(const Text& game_folder) { return game_folder + "Game\\skinbase.zip"; }

}  // namespace

int ListSkins(const ProgramState& state, const Text& filter, std::FILE* out) {
  const std::vector<SkinRow> rows = FindSkins(state.SkinTable, filter);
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
    Say(out, Text(messages::kPackUnreadable) + ReasonLines(listing.reason));
    return kExitPackNotChanged;
  }
  if (listing.champions.empty()) {
    Say(out, messages::kNoChampionInstalled);
    return kExitNothingFound;
  }
  for (const InstalledChampion& installed : listing.champions) {
    if (!installed.skin) {
      Say(out, JoinTexts(installed.champion, Text(" "), Text(messages::kSkinNotShown)));
      continue;
    }
    Say(out, SkinRowText({installed.champion, *installed.skin,
                          SkinDisplayName(state.SkinTable, installed.champion, *installed.skin)}));
  }
  return kExitDone;
}

int RemoveFromPack(const ProgramState& state, const Text& champion, const Text& game_folder,
                   std::FILE* out) {
  if (!GameFolderValid(game_folder)) {
    Say(out, messages::kWrongPath);
    return kExitWrongPath;
  }
  // Typed in any letter case, the champion is the table's; one the table
  // lacks is still taken out as typed.
  const Text table_name = ChampionNamed(state.SkinTable, champion);
  const Text name = table_name.empty() ? champion : table_name;
  const RemoveResult result = RemoveChampion(state, name, PackPath(game_folder));
  switch (result.outcome) {
    case RemoveOutcome::kNothingThere:
      Say(out, messages::kNothingToRemove);
      return kExitNothingFound;
    case RemoveOutcome::kInUse:
      Say(out, messages::kPackInUse);
      return kExitPackNotChanged;
    case RemoveOutcome::kLockNotTaken:
      Say(out, JoinTexts(Text(messages::kLockFileNotCreated), Text("\n"), result.reason));
      return kExitPackNotChanged;
    case RemoveOutcome::kFailed:
      Say(out, Text(messages::kRemoveFailed) + ReasonLines(result.reason));
      return kExitPackNotChanged;
    case RemoveOutcome::kRemoved:
    case RemoveOutcome::kPackEmptied:
      break;
  }
  Say(out, JoinTexts(Text(messages::kRemovedPrefix), name, Text(messages::kRemovedOf),
                     ToText(std::int64_t{result.files}), Text(messages::kRemovedSuffix)));
  if (result.outcome == RemoveOutcome::kPackEmptied) Say(out, messages::kPackEmptiedRemoved);
  return kExitDone;
}

int CheckPackAgainstGame(const ProgramState& state, const Text& game_folder, std::FILE* out) {
  if (!GameFolderValid(game_folder)) {
    Say(out, messages::kWrongPath);
    return kExitWrongPath;
  }
  const PackCheck check = CheckPack(game_folder);
  const PackListing listing = check.failed ? PackListing{} : ListInstalled(state, PackPath(game_folder));
  if (check.failed || listing.failed) {
    Say(out, Text(messages::kPackUnreadable) +
                 ReasonLines(check.failed ? check.reason : listing.reason));
    return kExitPackNotChanged;
  }
  for (const InstalledChampion& installed : listing.champions) {
    if (!installed.recorded) Say(out, installed.champion + messages::kNoRecordToCheck);
  }
  if (check.out_of_date.empty()) {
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
    Say(out, Text(messages::kPackUnreadable) + ReasonLines(records.reason));
    return kExitPackNotChanged;
  }
  if (records.records.empty()) {
    Say(out, messages::kNoRecords);
    return kExitNothingFound;
  }
  TextList failed;
  for (const SkinRecord& record : records.records) {
    Say(out, Text(messages::kRefreshingPrefix) + RecordedSkinText(record));
    const std::vector<RefreshedSkin> done = RefreshSkins(state, window, game_folder, {record});
    if (done.empty() || done.front().outcome != ClickOutcome::kPackMade) {
      failed.push_back(RecordedSkinText(record));
      if (!done.empty() && done.front().outcome == ClickOutcome::kCancelled) break;
    }
  }
  if (!failed.empty()) {
    Say(out, messages::kRefreshFailed);
    for (const Text& skin : failed) Say(out, "  " + skin);
    return kExitPackNotChanged;
  }
  Say(out, messages::kRefreshDone);
  return kExitDone;
}

}  // namespace skinpack::cli
