#include "builder/pack_contents.h"

#include <algorithm>
#include <map>

#include "base/files.h"
#include "base/gbk.h"
#include "base/messages.h"
#include "archiver/archiver_commands.h"
#include "builder/pack_lock.h"
#include "builder/pack_records.h"
#include "data/skin_catalog.h"

namespace skinpack {
namespace {

// The components of an entry name or a wildcard: "/" and "\" both separate,
// stepping over double-byte characters whole (a second byte may be "\").
TextList Components(const Text& path) {
  TextList components;
  Text current;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (gbk::CharLength(path, i) == 2) {
      current += path.substr(i, 2);
      ++i;
    } else if (gbk::IsSeparator(path[i])) {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  if (!current.empty()) components.push_back(current);
  return components;
}

// Whether the entry lies in the folder (or is the folder).
bool IsUnder(const TextList& entry, const TextList& folder) {
  if (entry.size() < folder.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    if (!SameNameCaseAside(entry[i], folder[i])) return false;
  }
  return true;
}

bool IsFolderEntry(const Text& name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// The skin number a file name shows: the digits after "Skin0" (any case), as
// in Jinx_Skin01.skn; nothing when the name shows none.
std::optional<int> SkinNumberIn(const Text& file_name) {
  const int at = FindText(file_name, "Skin0", std::nullopt, true);
  if (at == -1) return std::nullopt;
  int number = 0;
  std::size_t i = static_cast<std::size_t>(at - 1) + 5;
  const std::size_t first = i;
  for (; i < file_name.size() && file_name[i] >= '0' && file_name[i] <= '9' && number < 100; ++i) {
    number = number * 10 + (file_name[i] - '0');
  }
  if (i == first || number == 0) return std::nullopt;
  return number;
}

const Text kCharactersFolder = "DATA\\Characters\\";

// Every unit folder of the pack that belongs to `champion`.
std::vector<TextList> ChampionFolderComponents(const BuildState& state, const Text& champion) {
  std::vector<TextList> folders;
  for (const Text& folder : ChampionFolders(state, champion)) folders.push_back(Components(folder));
  return folders;
}

bool IsUnderAny(const TextList& entry, const std::vector<TextList>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const TextList& folder) { return IsUnder(entry, folder); });
}

// A champion name names one folder: no wildcard, separator or quote, which
// would make the deletion's wildcards take other champions' folders too.
bool IsPlainName(const Text& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (gbk::IsLeadByte(c)) {
      ++i;
    } else if (c == '*' || c == '?' || c == '"' || c == '/' || c == '\\' || c < 0x20) {
      return false;
    }
  }
  return true;
}

}  // namespace

TextList ChampionFolders(const BuildState& state, const Text& champion) {
  TextList folders = {kCharactersFolder + champion};
  // A build takes the companion value whole, commas included, as one unit;
  // the units it names belong to the champion alone all the same.
  const Text companions = state.CompanionTable.Get(messages::kCompanionSection, champion);
  if (!companions.empty()) {
    folders.push_back(kCharactersFolder + companions);
    const TextList units = SplitText(companions, ",");
    if (units.size() > 1) {
      for (const Text& unit : units) {
        if (!unit.empty()) folders.push_back(kCharactersFolder + unit);
      }
    }
  }
  folders.push_back("DATA\\Sounds\\Wwise\\SFX\\Characters\\" + champion);
  folders.push_back("DATA\\Sounds\\Wwise\\VO\\zh_CN\\Characters\\" + champion);
  return folders;
}

PackListing ListInstalled(const BuildState& state, const Text& pack_path) {
  PackListing listing;
  if (!FileExists(pack_path)) return listing;
  TextList names;
  if (ListArchive(pack_path, names, &listing.reason)) {
    listing.failed = true;
    return listing;
  }
  listing.reason.clear();
  const TextList characters = Components(kCharactersFolder);
  const TextList sounds = Components("DATA\\Sounds\\Wwise");
  // By the table's spelling; the newest file's skin wins, as later builds'
  // files stand after earlier ones in the pack.
  std::map<Text, std::optional<int>> found;
  for (const Text& name : names) {
    const TextList entry = Components(name);
    Text unit;
    if (IsUnder(entry, characters) && entry.size() > characters.size()) {
      unit = entry[characters.size()];
    } else if (IsUnder(entry, sounds) && entry.size() > sounds.size() + 2) {
      // SFX\Characters\C or VO\<language>\Characters\C
      for (std::size_t i = sounds.size(); i + 1 < entry.size(); ++i) {
        if (SameNameCaseAside(entry[i], "Characters")) {
          unit = entry[i + 1];
          break;
        }
      }
    }
    if (unit.empty()) continue;
    const Text champion = ChampionNamed(state.SkinTable, unit);
    if (champion.empty()) continue;
    std::optional<int>& skin = found[champion];
    if (IsFolderEntry(name)) continue;
    const std::optional<int> number = SkinNumberIn(entry.back());
    if (number && !SkinDisplayName(state.SkinTable, champion, *number).empty()) skin = number;
  }
  // The records say exactly what each build put there.
  PackRecords records = ReadPackRecords(pack_path);
  if (records.failed) {
    listing.failed = true;
    listing.reason = records.reason;
    return listing;
  }
  std::map<Text, int> recorded;
  for (const SkinRecord& record : records.records) {
    const Text champion = ChampionNamed(state.SkinTable, record.champion);
    const std::optional<int> number = SkinNumberIn("Skin0" + record.skin_number);
    if (champion.empty() || !number) continue;
    found[champion] = number;
    recorded[champion] = *number;
  }
  for (const auto& [champion, skin] : found) {
    listing.champions.push_back({champion, skin, recorded.count(champion) != 0});
  }
  std::sort(listing.champions.begin(), listing.champions.end(),
            [](const InstalledChampion& a, const InstalledChampion& b) {
              return FoldedLess(a.champion, b.champion);
            });
  return listing;
}

RemoveResult RemoveChampion(const BuildState& state, const Text& champion,
                            const Text& pack_path) {
  RemoveResult result;
  if (!IsPlainName(champion)) return result;
  // One change of the pack at a time: the lock a build takes.
  bool held_elsewhere = false;
  const std::unique_ptr<platform::FileLock> lock = LockPack(pack_path, &held_elsewhere);
  if (!lock) {
    result.outcome = held_elsewhere ? RemoveOutcome::kInUse : RemoveOutcome::kLockNotTaken;
    result.reason = PackLockPath(pack_path);
    return result;
  }
  RemoveLeftoverPackFiles(pack_path);
  if (!FileExists(pack_path)) return result;
  TextList names;
  if (ListArchive(pack_path, names, &result.reason)) {
    result.outcome = RemoveOutcome::kFailed;
    return result;
  }
  result.reason.clear();
  const std::vector<TextList> folders = ChampionFolderComponents(state, champion);
  const TextList marker = Components("DATA\\Skin.txt");
  int files_staying = 0;
  for (const Text& name : names) {
    if (IsFolderEntry(name)) continue;
    const TextList entry = Components(name);
    if (IsUnderAny(entry, folders)) {
      ++result.files;
    } else if (!IsUnder(entry, marker) || entry.size() != marker.size()) {
      ++files_staying;
    }
  }
  if (result.files == 0) return result;

  // Only the marker and bare folders would stay: the pack goes as a whole.
  const bool empties = files_staying == 0;
  const TextList wildcards = empties ? TextList{"*"} : ChampionFolders(state, champion);
  if (DeleteFromArchive(pack_path, wildcards, nullptr, &result.reason)) {
    result.outcome = RemoveOutcome::kFailed;
    return result;
  }
  result.reason.clear();
  result.outcome = empties ? RemoveOutcome::kPackEmptied : RemoveOutcome::kRemoved;
  return result;
}

}  // namespace skinpack
