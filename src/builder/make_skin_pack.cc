#include "builder/make_skin_pack.h"

#include "base/files.h"
#include "base/messages.h"
#include "archiver/archiver_commands.h"
#include "builder/pack_contents.h"
#include "builder/pack_lock.h"
#include "builder/pack_records.h"
#include "builder/work_directory.h"
#include "data/archive_hints.h"
#include "data/builtin_tables.h"
#include "platform/platform.h"
#include "skinpack_version.h"

namespace skinpack {
namespace {

// Archive settings of the pack: fast deflate, the method game clients read.
constexpr int kPackLevel = 1;
constexpr int kPackMethodDeflate = 2;
// A failure report can list every file; the message box shows the first lines.
constexpr int kMaxReasonLines = 6;

// The build's inputs and its growing work-folder text, shared by the steps.
struct Build {
  BuildState& state;
  BuildSink& window;
  const Text& champion;     // C
  const Text& skin_number;  // N
  const Text& game_folder;  // G
  Text work_folder;         // W: each extraction of an existing archive adds a backslash
  // Why the build stopped; empty while it goes on.
  Text failure;
  // The game files the build looked at, as they were before it read them,
  // each once: the pack's record of what the skin was made from.
  std::vector<RecordedFile> read_files;

  void NoteRead(const Text& name_in_game_folder) {
    for (const RecordedFile& file : read_files) {
      if (file.name == name_in_game_folder) return;
    }
    read_files.push_back(StampGameFile(game_folder, name_in_game_folder));
  }

  // "DATA\Characters\" + unit + "\Skins\Skin0" + N
  Text SkinFolderInArchive(const Text& unit) const {
    return JoinTexts(Text("DATA\\Characters\\"), unit, Text("\\Skins\\Skin0"), skin_number);
  }
  // W + "DATA\Characters\" + unit + "\Skins\"
  Text SkinsFolder(const Text& unit) const {
    return JoinTexts(work_folder, Text("DATA\\Characters\\"), unit, Text("\\Skins\\"));
  }

  // False when an archive that exists could not be read whole: a missing one
  // is skipped (the hinted or companion archive may not be installed), but a
  // damaged one would leave its files silently out of the pack.
  bool ExtractSkinFolder(const Text& unit, const Text& archive) {
    NoteRead(Text("Game\\") + archive);
    const Text path = JoinTexts(game_folder, Text("Game\\"), archive);
    PatternList patterns;
    Text report;
    if (!ExtractFromArchive(path, work_folder, std::nullopt, SkinFolderInArchive(unit), &patterns,
                            nullptr, &report) ||
        !FileExists(path)) {
      return true;
    }
    failure =
        JoinTexts(Text(messages::kExtractFailedPrefix), Text("\n"), path, ReasonLines(report));
    return false;
  }

  // Renames the unit's extracted skin folder to Base. A unit none of whose
  // archives held the skin has nothing to rename; any other failure stops the
  // build, or the skin would stay under its own name and be left out.
  bool RenameSkinFolder(const Text& unit) {
    const Text skins = SkinsFolder(unit);
    const Text from = JoinTexts(skins, Text("Skin0"), skin_number);
    const Text to = skins + "Base";
    if (platform::Inspect(from) == platform::EntryKind::kMissing) return true;
    if (RenameFile(from, to)) return true;
    const bool exists = platform::Inspect(to) != platform::EntryKind::kMissing;
    failure =
        JoinTexts(Text(messages::kRenameFailedPrefix), Text("\n"), from, Text(" -> "), to,
                  Text("\n"), Text(exists ? messages::kTargetExists : messages::kRenameRefused));
    return false;
  }
};

bool IsFolder(const Text& path) {
  return platform::Inspect(path) == platform::EntryKind::kDirectory;
}

// Copies the skin's loose sound banks of one kind (SFX, VO) under base names,
// when the first named bank exists.
void CopySoundBanks(Build& build, const Text& folder_in_sounds,
                    std::initializer_list<const char*> suffixes) {
  const Text& c = build.champion;
  const Text& n = build.skin_number;
  const Text source_in_game =
      JoinTexts(Text("Game\\DATA\\Sounds\\Wwise\\"), folder_in_sounds, c,
                Text("\\Skins\\Skin0"), n, Text("\\"), c, Text("_Skin0"), n);
  const Text source = build.game_folder + source_in_game;
  Text target = JoinTexts(build.work_folder, Text("DATA\\Sounds\\Wwise\\"), folder_in_sounds, c,
                          Text("\\Skins\\Base"));
  // Also when missing: an update that adds the banks changes the skin.
  build.NoteRead(source_in_game + *suffixes.begin());
  if (!FileExists(source + *suffixes.begin())) return;
  EnsureDirectory(target);
  for (const char* suffix : suffixes) {
    build.NoteRead(source_in_game + suffix);
    CopyFileTo(source + suffix, JoinTexts(target, Text("\\"), c, Text("_Base"), Text(suffix)));
  }
}

}  // namespace

std::uint32_t ElapsedMilliseconds(std::int32_t start, std::int32_t end) {
  // Unsigned subtraction stays right when the counter wrapped in between.
  return static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start);
}

Text TimeUsedMessage(std::uint32_t elapsed_ms) {
  const double seconds = static_cast<double>(elapsed_ms) / 1000.0;
  return JoinTexts(Text(messages::kTimeUsedPrefix), ToText(seconds),
                   Text(messages::kSecondsSuffix));
}

Text ReasonLines(const Text& report) {
  // The report's own lines without blank ones; lines that name an error are
  // the reason when there are any.
  TextList error_lines;
  TextList other_lines;
  for (const Text& raw : SplitText(ReplaceSubtext(report, "\r"), "\n")) {
    const Text line = TrimBothEnds(raw);
    if (RemoveAllSpaces(line).empty()) continue;
    // "Errors: 1" only counts them; other lines say what went wrong.
    if (TextStartsWith(line, "Errors:")) continue;
    const bool names_error = FindText(line, "error", std::nullopt, true) != -1 ||
                             FindText(line, "cannot", std::nullopt, true) != -1 ||
                             FindText(line, "refused", std::nullopt, true) != -1 ||
                             FindText(line, "not supported", std::nullopt, true) != -1;
    (names_error ? error_lines : other_lines).push_back(line);
  }
  const TextList& chosen = error_lines.empty() ? other_lines : error_lines;
  Text lines;
  int shown = 0;
  for (const Text& line : chosen) {
    if (shown == kMaxReasonLines) break;
    lines += "\n" + line;
    ++shown;
  }
  return lines;
}

Text PackNotMadeMessage(const Text& report) {
  return Text(messages::kPackNotMadePrefix) + ReasonLines(report);
}

ClickOutcome MakeSkinPack(BuildState& state, BuildSink& window, const Text& champion,
                          const Text& skin_number, const Text& game_folder, const Text& pack_path,
                          std::optional<int> with_particles_and_sounds) {
  Build build{state, window, champion, skin_number, game_folder, Text(), Text(), {}};
  const Text& c = champion;
  const Text& n = skin_number;

  // 1. No second build while this one runs (events run inside the listing).
  window.EnableMakePackButton(false);
  TextList particle_files;

  // One build at a time per pack and per work folder (taken below); released
  // before any closing message, as the build is over while it is shown.
  std::unique_ptr<platform::FileLock> pack_lock;
  std::unique_ptr<platform::FileLock> work_lock;
  auto release_locks = [&] {
    work_lock.reset();
    pack_lock.reset();
  };

  // Every way out past this point: say why, then the button again. The pack
  // has not been touched on any of them.
  auto stop = [&](const Text& message, ClickOutcome outcome) {
    release_locks();
    if (window.QuitRequested()) return ClickOutcome::kCancelled;
    window.ShowMessage(message);
    window.EnableMakePackButton(true);
    return outcome;
  };

  // The hint texts belong to the game folder they were read from; a build on
  // another folder reads that folder's hints first.
  build.NoteRead("Game\\ZipContentsHints.txt");
  if (CompareText(game_folder, state.HintsGameFolder) != 0) ReadArchiveHints(state, game_folder);

  // 2. The champion's own archive, if it has one. The loop runs to its end.
  Text own_archive;
  const Text own_archive_name = c + ".zip";
  const int archive_count = ElementCount(state.ChampionArchives);
  for (state.LoopCounter = 1; state.LoopCounter <= archive_count; ++state.LoopCounter) {
    const Text& element = state.ChampionArchives[state.LoopCounter - 1];
    if (CompareText(own_archive_name, element) == 0) own_archive = element;
  }

  // One build at a time per pack and per work folder: another one would pack
  // this one's half-renamed files, or its rename of the pack would win over
  // this one's.
  build.work_folder = GetTempDirectory() + "Characterskin\\";
  bool held_elsewhere = false;
  pack_lock = LockPack(pack_path, &held_elsewhere);
  if (!pack_lock) {
    return stop(held_elsewhere
                    ? Text(messages::kAnotherBuildRunning)
                    : JoinTexts(Text(messages::kLockNotTaken), Text("\n"), PackLockPath(pack_path)),
                ClickOutcome::kPackNotMade);
  }
  work_lock = LockWorkFolder(build.work_folder, &held_elsewhere);
  if (!work_lock) {
    return stop(held_elsewhere ? Text(messages::kAnotherBuildRunning)
                               : JoinTexts(Text(messages::kLockNotTaken), Text("\n"),
                                           WorkFolderLockPath(build.work_folder)),
                ClickOutcome::kPackNotMade);
  }
  RemoveLeftoverPackFiles(pack_path);

  // 3. A fresh work folder: nothing of an earlier build may reach the pack.
  DeleteDirectoryTree(build.work_folder);
  if (platform::Inspect(build.work_folder) != platform::EntryKind::kMissing) {
    return stop(JoinTexts(Text(messages::kWorkFolderNotCleared), Text("\n"),
                          FirstEntryLeft(build.work_folder)),
                ClickOutcome::kPackNotMade);
  }
  const std::int32_t start_ticks = UptimeMs();

  // An extraction that failed stops the build; what the others wrote goes
  // again, so a full disk gets its space back.
  auto extraction_failed = [&]() {
    DeleteDirectoryTree(build.work_folder);
    return stop(build.failure, ClickOutcome::kPackNotMade);
  };

  // 4. The champion's skin folder from its own archive or the hinted ones.
  Text skins_archive;
  Text textures_archive;
  if (own_archive.empty()) {
    skins_archive = SkinArchiveFor(state, c);
    textures_archive = TextureArchiveFor(state, c);
    if (!build.ExtractSkinFolder(c, skins_archive) ||
        !build.ExtractSkinFolder(c, textures_archive)) {
      return extraction_failed();
    }
  } else {
    if (!build.ExtractSkinFolder(c, own_archive)) return extraction_failed();
    DeleteDirectoryTree(
        JoinTexts(build.work_folder, build.SkinFolderInArchive(c), Text("\\Animations")));
  }

  // 5. The companion units: the table value lists one or more, separated by
  // commas, each handled alike.
  for (const Text& listed :
       SplitText(state.CompanionTable.Get(messages::kCompanionSection, c), ",")) {
    const Text companion = TrimBothEnds(listed);
    if (companion.empty()) continue;
    textures_archive = TextureArchiveFor(state, companion);
    skins_archive = SkinArchiveFor(state, companion);
    if (!build.ExtractSkinFolder(companion, "Characters.zip") ||
        !build.ExtractSkinFolder(companion, skins_archive) ||
        !build.ExtractSkinFolder(companion, textures_archive)) {
      return extraction_failed();
    }
    if (!build.RenameSkinFolder(companion)) return stop(build.failure, ClickOutcome::kPackNotMade);
    const Text skins = build.SkinsFolder(companion);
    RenameFile(JoinTexts(skins, Text("Base\\Skin0"), n, Text(".inibin")),
               skins + "Base\\Base.inibin");
  }

  // 6. The champion's skin folder from the main archive, renamed to Base.
  if (!build.ExtractSkinFolder(c, "Characters.zip")) return extraction_failed();
  if (!build.RenameSkinFolder(c)) return stop(build.failure, ClickOutcome::kPackNotMade);
  const Text skins = build.SkinsFolder(c);

  // No archive held the skin: packing now would add only markers and sounds
  // to the pack and report success.
  if (!IsFolder(skins + "Base"))
    return stop(messages::kSkinFilesNotFound, ClickOutcome::kSkinFilesNotFound);
  // 7. Particles and sound banks.
  if (with_particles_and_sounds.value_or(0) == 1) {
    const Text particles = skins + "Base\\Particles\\";
    RenameFile(JoinTexts(particles, c, Text("_skin0"), n, Text("_recall_start_sound.troybin")),
               JoinTexts(particles, c, Text("_base_recall_start_sound.troybin")));

    ListFiles(JoinTexts(build.work_folder, Text("\\DATA\\Characters\\"), c,
                        Text("\\Skins\\Base\\Particles")),
              "*.troybin", particle_files, window);
    // The window was closed while its events ran: end here, pack untouched,
    // and do not speak to the window again.
    if (window.QuitRequested()) return ClickOutcome::kCancelled;

    const int particle_count = ElementCount(particle_files);
    const Text skin_name = "Skin0" + n;
    for (state.LoopCounter = 1; state.LoopCounter <= particle_count; ++state.LoopCounter) {
      const Text& name = particle_files[state.LoopCounter - 1];
      RenameFile(JoinTexts(build.work_folder, Text("\\DATA\\Characters\\"), c,
                           Text("\\Skins\\Base\\Particles\\"), name),
                 particles + ReplaceSubtext(name, skin_name, Text("Base")));
    }

    CopySoundBanks(build, "SFX\\Characters\\", {"_SFX_audio.bnk", "_SFX_events.bnk"});
    CopySoundBanks(build, "VO\\zh_CN\\Characters\\",
                   {"_VO_audio.bnk", "_VO_events.bnk", "_VO_audio.wpk"});
  } else {
    DeleteDirectoryTree(skins + "Base\\Particles");
  }

  // 8, 9. The inibin file and the loading-screen picture.
  RenameFile(JoinTexts(skins, Text("Base\\Skin0"), n, Text(".inibin")),
             skins + "Base\\Base.inibin");
  RenameFile(JoinTexts(skins, Text("Base\\"), c, Text("loadscreen_"), n, Text(".dds")),
             JoinTexts(skins, Text("Base\\"), c, Text("LoadScreen.dds")));

  // 10. The marker files.
  const Bytes banner = SkinMarkerBanner();
  WriteWholeFile(build.work_folder + "DATA\\Skin.txt", banner);
  WriteWholeFile(JoinTexts(build.work_folder, Text("DATA\\Characters\\"), c, Text("\\Skin.txt")),
                 banner);

  // What the pack now holds of the champion, and from which game files.
  SkinRecord record;
  record.champion = c;
  record.skin_number = n;
  record.skin_name = state.SkinTable.Get("Skin_Name", JoinTexts(c, Text("["), n, Text("]")));
  record.companions = state.CompanionTable.Get(messages::kCompanionSection, c);
  record.version = SKINPACK_VERSION_TEXT;
  record.time = BuildTimeText();
  record.files = build.read_files;
  const Text record_path = RecordPath(build.work_folder, c);
  if (!WriteSkinRecord(record_path, record)) {
    return stop(JoinTexts(Text(messages::kRecordNotWritten), Text("\n"), record_path),
                ClickOutcome::kPackNotMade);
  }

  // An interrupt from outside a window may arrive at any time.
  if (window.QuitRequested()) return ClickOutcome::kCancelled;

  // 11. Add the work folder to the pack, progress in the caption. Whatever
  // the pack held of the champion leaves in the same write: the new skin
  // replaces the old one whole, and a reader or a crash sees one or the other.
  Text report;
  SetProgressWindow(&window);
  const bool failed = CompressToArchive(pack_path, build.work_folder, std::nullopt, kPackLevel,
                                        std::nullopt, kPackMethodDeflate, std::nullopt,
                                        OnArchiverProgress, &report, ChampionFolders(state, c));
  SetProgressWindow(nullptr);
  release_locks();
  const ClickOutcome outcome = failed ? ClickOutcome::kPackNotMade : ClickOutcome::kPackMade;
  // Interrupted: the archiver was asked to stop, and the old pack stays as
  // it was unless the pack was complete by then.
  if (window.QuitRequested()) return failed ? ClickOutcome::kCancelled : outcome;

  // 12, 13. The closing message, then the button again.
  window.ShowMessage(failed ? PackNotMadeMessage(report)
                            : TimeUsedMessage(ElapsedMilliseconds(start_ticks, UptimeMs())));
  window.EnableMakePackButton(true);
  return outcome;
}

}  // namespace skinpack
