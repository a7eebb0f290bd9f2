/*
 * Writes and reads the per-champion record files (skinpack.ini) that a build puts in the pack
 * under DATA\Characters\<champion>\, checks them against the game folder, and rebuilds stale
 * skins. ReadPackRecords extracts all records into a temp folder it holds by lock, parses each
 * with ReadSkinRecord and sorts them by champion. CheckPack compares each record's stamped files
 * (size and UTC modification time) with the game files through ChangedFiles. RefreshSkins hands
 * records back to MakeSkinPack. WriteSkinRecord and ReadSkinRecord share one layout: a Skin
 * section plus File1, File2, ... sections.
 */
#include "builder/pack_records.h"

#include <algorithm>
#include <ctime>

#include "base/files.h"
#include "base/messages.h"
#include "archiver/archiver_commands.h"
#include "builder/pack_lock.h"
#include "builder/work_directory.h"
#include "data/ini_store.h"
#include "data/skin_catalog.h"
#include "platform/platform.h"

namespace skinpack {
namespace {

constexpr char kRecordName[] = "skinpack.ini";
constexpr char kSkinSection[] = "Skin";
// Sections "File1", "File2", ... one per game file.
constexpr char kFileSectionPrefix[] = "File";
// Folders a look into the pack extracts its records to, beside the work
// folder; one per reader at a time, so a few readers may run at once.
constexpr char kRecordsFolder[] = "Characterskin-records";
constexpr int kRecordsFolders = 4;

Text UtcText(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  const std::tm* utc = std::gmtime(&time);
  // When gmtime cannot convert the value, the raw seconds are written instead, so the stamp still
  // changes with the time.
  if (utc == nullptr) return ToText(seconds);
  char text[32];
  // The format is 19 characters and fits the 32-byte buffer.
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", utc);
  return text;
}

// The records under a folder laid out as the pack: one per champion folder.
std::vector<SkinRecord> RecordsUnder(const Text& folder) {
  std::vector<SkinRecord> records;
  const Text characters = folder + "DATA\\Characters\\";
  platform::FoundEntry entry;
  std::unique_ptr<platform::DirectorySearch> search =
      platform::FindFirst(characters + "*", &entry);
  if (!search) return records;
  do {
    // A subfolder without a readable record, or one missing Champion or Number, yields nothing.
    if (!entry.is_directory || entry.is_link || entry.name == "." || entry.name == "..") continue;
    if (std::optional<SkinRecord> record = ReadSkinRecord(RecordPath(folder, entry.name))) {
      records.push_back(std::move(*record));
    }
  } while (search->Next(&entry));
  // Sorting makes the order independent of the directory enumeration order.
  std::sort(records.begin(), records.end(), [](const SkinRecord& a, const SkinRecord& b) {
    return FoldedLess(a.champion, b.champion);
  });
  return records;
}

}  // namespace

Text RecordPath(const Text& folder, const Text& champion) {
  return JoinTexts(folder, Text("DATA\\Characters\\"), champion, Text("\\"), Text(kRecordName));
}

RecordedFile StampGameFile(const Text& game_folder, const Text& name) {
  // A game file that cannot be stamped keeps an empty size and time.
  RecordedFile file{name, Text(), Text()};
  platform::FileStamp stamp;
  if (platform::StampOf(game_folder + name, &stamp)) {
    file.size = ToText(static_cast<std::int64_t>(stamp.size));
    file.modified = UtcText(platform::ModifiedSeconds(stamp));
  }
  return file;
}

bool WriteSkinRecord(const Text& path, const SkinRecord& record) {
  IniStore store;
  store.Set(kSkinSection, "Champion", record.champion);
  store.Set(kSkinSection, "Number", record.skin_number);
  store.Set(kSkinSection, "Name", record.skin_name);
  store.Set(kSkinSection, "Companions", record.companions);
  store.Set(kSkinSection, "Version", record.version);
  store.Set(kSkinSection, "Time", record.time);
  // The reader does not use this count: it reads File sections until a Name is empty.
  store.Set(kSkinSection, "Files", ToText(static_cast<std::int64_t>(record.files.size())));
  for (std::size_t i = 0; i < record.files.size(); ++i) {
    // Sections are numbered from 1 so they match the reader's loop.
    const Text section = kFileSectionPrefix + ToText(static_cast<std::int64_t>(i + 1));
    store.Set(section, "Name", record.files[i].name);
    store.Set(section, "Size", record.files[i].size);
    store.Set(section, "Modified", record.files[i].modified);
  }
  // The INI store writes key by key onto what is there.
  platform::DeleteFile(path);
  // Success needs both the save and the file existing afterwards.
  return store.SaveFile(path) && FileExists(path);
}

std::optional<SkinRecord> ReadSkinRecord(const Text& path) {
  IniStore store;
  if (!store.LoadFile(path)) return std::nullopt;
  SkinRecord record;
  record.champion = store.Get(kSkinSection, "Champion");
  record.skin_number = store.Get(kSkinSection, "Number");
  // Without a champion or number the file counts as no record at all.
  if (record.champion.empty() || record.skin_number.empty()) return std::nullopt;
  record.skin_name = store.Get(kSkinSection, "Name");
  record.companions = store.Get(kSkinSection, "Companions");
  record.version = store.Get(kSkinSection, "Version");
  record.time = store.Get(kSkinSection, "Time");
  for (int i = 1;; ++i) {
    const Text section = kFileSectionPrefix + ToText(static_cast<std::int64_t>(i));
    const Text name = store.Get(section, "Name");
    // The first empty Name ends the list. For example, with File1 and File2 present and File3
    // absent, two files are read.
    if (name.empty()) break;
    record.files.push_back({name, store.Get(section, "Size"), store.Get(section, "Modified")});
  }
  return record;
}

PackRecords ReadPackRecords(const Text& pack_path) {
  PackRecords result;
  if (!FileExists(pack_path)) return result;
  // A folder of its own, held while it is used.
  const Text temp = GetTempDirectory();
  std::unique_ptr<platform::FileLock> lock;
  Text folder;
  for (int i = 1; i <= kRecordsFolders && !lock; ++i) {
    folder = temp + kRecordsFolder + (i == 1 ? Text() : ToText(static_cast<std::int64_t>(i))) +
             "\\";
    bool held_elsewhere = false;
    lock = LockWorkFolder(folder, &held_elsewhere);
  }
  if (!lock) {
    result.failed = true;
    // When all four are held, the reason names the lock file of the last folder tried.
    result.reason = JoinTexts(Text(messages::kLockFileNotCreated), Text("\n"),
                              WorkFolderLockPath(folder));
    return result;
  }
  // Clearing before extraction keeps an earlier reader's leftovers from mixing in; clearing again
  // after leaves nothing behind. The lock is released only when the function returns.
  DeleteDirectoryTree(folder);
  Text output = folder;
  // The pattern matches only record files exactly one level under each champion folder.
  const Text pattern = JoinTexts(Text("DATA\\Characters\\*\\"), Text(kRecordName));
  if (ExtractFromArchive(pack_path, output, std::nullopt, pattern, nullptr, nullptr,
                         &result.reason)) {
    result.failed = true;
  } else {
    result.reason.clear();
    result.records = RecordsUnder(folder);
  }
  DeleteDirectoryTree(folder);
  return result;
}

TextList ChangedFiles(const SkinRecord& record, const Text& game_folder) {
  TextList changed;
  for (const RecordedFile& file : record.files) {
    // Files are listed by their recorded names; a record with no files counts as current.
    if (!(StampGameFile(game_folder, file.name) == file)) changed.push_back(file.name);
  }
  return changed;
}

PackCheck CheckPack(const Text& game_folder) {
  PackCheck check;
  // The game folder must end with a separator, as MakeSkinPack requires.
  PackRecords records = ReadPackRecords(game_folder + "Game\\skinbase.zip");
  check.failed = records.failed;
  check.reason = records.reason;
  for (SkinRecord& record : records.records) {
    TextList changed = ChangedFiles(record, game_folder);
    if (changed.empty()) {
      ++check.current;
    } else {
      check.out_of_date.push_back({std::move(record), std::move(changed)});
    }
  }
  return check;
}

std::vector<RefreshedSkin> RefreshSkins(BuildState& state, BuildSink& window,
                                        const Text& game_folder,
                                        const std::vector<SkinRecord>& records) {
  std::vector<RefreshedSkin> refreshed;
  // The update may have moved skins to other numbered archives.
  state.HintsGameFolder = Text();
  for (const SkinRecord& record : records) {
    // Only a skin of the table is built, as from the window: a record is a
    // file anyone may have changed.
    const Text champion = ChampionNamed(state.SkinTable, record.champion);
    // The lookup key is "champion[number]" in the Skin_Name section; for example champion Ahri
    // with number 3 gives "Ahri[3]".
    if (champion.empty() ||
        state.SkinTable.Get("Skin_Name", JoinTexts(champion, Text("["), record.skin_number,
                                                   Text("]")))
            .empty()) {
      refreshed.push_back({record, ClickOutcome::kUnknownSkin});
      continue;
    }
    const ClickOutcome outcome =
        MakeSkinPack(state, window, champion, record.skin_number, game_folder,
                     game_folder + "Game\\skinbase.zip", 1);
    refreshed.push_back({record, outcome});
    // After a cancel, the remaining records get no entry, so the result can be shorter than
    // `records`.
    if (outcome == ClickOutcome::kCancelled) break;
  }
  return refreshed;
}

Text RecordedSkinText(const SkinRecord& record) {
  Text text = JoinTexts(record.champion, Text(" "), record.skin_number);
  if (!record.skin_name.empty()) text += " " + record.skin_name;
  return text;
}

Text BuildTimeText() {
  // This is the current time in the same UTC format as the file stamps.
  return UtcText(static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace skinpack
