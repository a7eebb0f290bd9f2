/*
 * Tests the skin-pack build from the clicked button to the files it leaves, starting with the
 * elapsed-time and failure messages and then real builds on a demo install. PackBuildTest points
 * TMPDIR at a scratch folder so the work folder lands where the tests can look at it, and puts
 * TMPDIR back afterwards. Every build goes through OnWindowCreated first, with the game folder
 * already typed, and then types champion and skin number before clicking, so ProgramState carries
 * hints and counters from one call to the next. The window records each call as text, so tests
 * check both what was said and in what order. Later tests chain several builds and start-up checks
 * over one pack and rely on the files each build recorded.
 */
#include "builder/make_skin_pack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/messages.h"
#include "app/window_handlers.h"
#include "builder/pack_contents.h"
#include "builder/pack_records.h"
#include "platform/platform.h"
#include "support/program_support.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::Gbk;
using testing::RecordingWindow;
using testing::ScratchFolder;

// ElapsedMilliseconds must give end minus start modulo 2^32. For example, kMax-499 to kMin+1500 is
// 499 steps up to kMax, one more to kMin, then 1500, which is 2000. The message writes seconds
// with no trailing zeros: 12345 gives 12.345, 2000 gives 2, and 1 gives 0.001.
TEST(TimeUsedMessageTest, WritesSecondsAsToTextDoesAndSurvivesACounterWrap) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t start;
    std::int32_t end;
    std::uint32_t elapsed;
    const char* message_utf8;
  } cases[] = {
      {1000, 13345, 12345, "使用时间 12.345秒"},
      {0, 2000, 2000, "使用时间 2秒"},
      {5, 5, 0, "使用时间 0秒"},
      {-1, 1999, 2000, "使用时间 2秒"},                 // past 0xFFFFFFFF
      {kMax - 499, kMin + 1500, 2000, "使用时间 2秒"},  // past the sign change
      {kMax, kMin, 1, "使用时间 0.001秒"},
  };
  for (const Case& c : cases) {
    // The trace names the failing pair, because the table rows have no names.
    SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.end));
    EXPECT_EQ(ElapsedMilliseconds(c.start, c.end), c.elapsed);
    EXPECT_EQ(TimeUsedMessage(ElapsedMilliseconds(c.start, c.end)), Gbk(c.message_utf8));
  }
}

// When the report has an ERROR line, the message is the prefix, a newline, and that one line, with
// the banner and the summary lines dropped.
TEST(PackNotMadeMessageTest, SaysThePackWasNotMadeAndWhy) {
  const Text report =
      "\r\n7-Zip-like archiver\r\n\r\nScanning\r\nERROR: cannot open archive "
      "/x/Game/skinbase.zip: not a zip archive\r\n\r\nErrors: 1\r\n";
  EXPECT_EQ(PackNotMadeMessage(report),
            Text(messages::kPackNotMadePrefix) +
                "\nERROR: cannot open archive /x/Game/skinbase.zip: not a zip archive");
  // Without an error line the report's lines are the reason, a few at most.
  Text listing;
  // Fifty lines with no ERROR line, to check that only the first few are quoted.
  for (int i = 0; i < 50; ++i) listing += "line " + std::to_string(i) + "\r\n";
  const Text message = PackNotMadeMessage(listing);
  EXPECT_EQ(message.rfind(messages::kPackNotMadePrefix, 0), 0u);
  EXPECT_NE(message.find("line 0"), Text::npos);
  // The last line is absent, which proves the reason is cut short rather than quoted whole.
  EXPECT_EQ(message.find("line 49"), Text::npos);
  // An empty report gives the bare prefix, with no newline after it.
  EXPECT_EQ(PackNotMadeMessage(""), messages::kPackNotMadePrefix);
}

#if !defined(_WIN32)
// Builds on a fresh demo install with the real archiver library; the work
// folder goes under a scratch temp folder.
class PackBuildTest : public ::testing::Test {
 protected:
  // The order matters here. TMPDIR is saved before it is overwritten so TearDown can restore it
  // exactly. OnWindowCreated runs after the game folder is typed, so the hints come from the demo
  // install. Clearing the calls leaves only what a click produces.
  void SetUp() override {
    install = testing::MakeDemoInstall(testing::Native(scratch / "demo"));
    ASSERT_FALSE(install.empty());
    game_folder = testing::FromNative(install);
    // The temp text ends in a backslash, in the form GetTempDirectory returns, so WorkFolder can
    // join "Characterskin\" straight on.
    temp = scratch / "tmp\\";
    ASSERT_TRUE(testing::MakeFolders(temp));
    const char* saved = std::getenv("TMPDIR");
    had_tmpdir = saved != nullptr;
    if (saved) saved_tmpdir = saved;
    // The last argument 1 makes setenv overwrite any existing value.
    setenv("TMPDIR", testing::Native(temp).c_str(), 1);
    window.Type(ControlRole::kGameFolderEdit, game_folder);
    OnWindowCreated(state, window);
    window.calls.clear();
  }
  void TearDown() override {
    if (had_tmpdir) {
      setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  // Fills both edits the handler reads and returns its outcome. The game folder stays as SetUp
  // typed it.
  ClickOutcome Click(const char* champion, const char* skin_number) {
    window.Type(ControlRole::kChampionEdit, champion);
    window.Type(ControlRole::kSkinNumberEdit, skin_number);
    return OnMakePackClicked(state, window);
  }
  Text WorkFolder(const Text& relative) const { return temp + "Characterskin\\" + relative; }
  bool IsFolder(const Text& path) const {
    return platform::Inspect(path) == platform::EntryKind::kDirectory;
  }
  // The same pack as Pack(), in the native form the zip reader takes.
  std::string PackNative() const { return install + "Game/skinbase.zip"; }
  // The backslash form that the program's own functions and platform calls take.
  Text Pack() const { return game_folder + "Game\\skinbase.zip"; }

  ScratchFolder scratch;
  std::string install;
  Text game_folder;
  Text temp;
  bool had_tmpdir = false;
  std::string saved_tmpdir;
  ProgramState state;
  RecordingWindow window;
};

// A made pack shows, in order: the skin's label, the button turned off, captions, the time
// message, and finally the button turned back on.
TEST_F(PackBuildTest, ButtonIsOffFromTheStartUntilTheTimeMessageIsClosed) {
  ASSERT_EQ(Click("Jinx", "1"), ClickOutcome::kPackMade);
  const auto& calls = window.calls;
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls.front(), "label " + Gbk("黑帮狂花 金克丝"));
  EXPECT_EQ(calls[1], "button off");
  EXPECT_EQ(calls.back(), "button on");
  // The second-to-last call is the time message, because only "button on" follows it.
  const Text time_message = calls[calls.size() - 2];
  EXPECT_EQ(time_message.rfind("message " + Gbk("使用时间 "), 0), 0u) << time_message;
  EXPECT_EQ(TextRight(time_message, 2), Gbk("秒"));

  // The caption shows the percentage while packing and is emptied at the end.
  const std::vector<Text> captions = window.Calls("caption ");
  ASSERT_GE(captions.size(), 2u);
  // The last caption is empty, which clears the percentage.
  EXPECT_EQ(captions.back(), "caption ");
  for (std::size_t i = 0; i + 1 < captions.size(); ++i) {
    EXPECT_EQ(captions[i].rfind("caption " + Gbk("打包中 "), 0), 0u) << captions[i];
    EXPECT_EQ(captions[i].back(), '%');
  }
  // The button is off before any caption, and every caption comes before the closing message.
  EXPECT_LT(window.IndexOf("button off"), window.IndexOf("caption "));
  EXPECT_LT(window.IndexOf("caption "), window.IndexOf("message "));
  // The listing let events run once for each of the four particle files; the
  // compression lets them run with each progress call, the first before the
  // first caption.
  int early_events = 0;
  // Counts the "events" calls made before the first caption: four from listing the particle files
  // and one from the compression's first progress call.
  for (int i = 0; i < window.IndexOf("caption "); ++i) early_events += calls[i] == "events";
  EXPECT_EQ(early_events, 4 + 1);
  // The count this click leaves; the direct call without the switch, further down, leaves 6.
  EXPECT_EQ(state.LoopCounter, 5);

  // The work folder stays, filled, with the skin under its base name.
  EXPECT_TRUE(IsFolder(WorkFolder("DATA\\Characters\\Jinx\\Skins\\Base\\Particles")));
  // The skin's files sit under Base, so no Skin01 folder exists and no Animations folder is made.
  EXPECT_FALSE(IsFolder(WorkFolder("DATA\\Characters\\Jinx\\Skins\\Skin01")));
  EXPECT_FALSE(IsFolder(WorkFolder("DATA\\Characters\\Jinx\\Skins\\Base\\Animations")));
  EXPECT_FALSE(testing::ZipEntries(PackNative()).empty());
}

// A fresh state whose window was created with no game folder has no hints. The click must
// therefore read the hints of the folder it builds from, and only those hints send Zyra to
// CharacterSkins3.zip.
TEST_F(PackBuildTest, ReadsTheHintsOfTheBuildsGameFolder) {
  // The window started on another folder; the build is on the demo install.
  ProgramState started_elsewhere;
  RecordingWindow other;
  OnWindowCreated(started_elsewhere, other);
  ASSERT_EQ(started_elsewhere.SkinsHintText, "");
  other.Type(ControlRole::kGameFolderEdit, game_folder);
  other.Type(ControlRole::kChampionEdit, "Zyra");
  ASSERT_EQ(OnMakePackClicked(started_elsewhere, other), ClickOutcome::kPackMade);
  EXPECT_EQ(started_elsewhere.HintsGameFolder, game_folder);
  const auto entries = testing::ZipEntries(PackNative());
  // Only the hints name CharacterSkins3.zip for Zyra.
  EXPECT_NE(
      std::find(entries.begin(), entries.end(), "DATA/Characters/Zyra/Skins/Base/Zyra_Skin01.skn"),
      entries.end());
}

// The earlier pack's text is written first so the test can show it survives untouched.
TEST_F(PackBuildTest, SkinMissingFromEveryArchiveLeavesThePackAlone) {
  ASSERT_TRUE(testing::WriteTestFile(Pack(), "an earlier pack"));
  // Garen has six skins in the table, none in the demo's archives.
  EXPECT_EQ(Click("Garen", "1"), ClickOutcome::kSkinFilesNotFound);
  // Exactly four calls: no caption appears, so no packing was started.
  EXPECT_EQ(window.calls,
            (std::vector<Text>{"label " + Gbk("战神阿瑞斯 盖伦"), "button off",
                               Text("message ") + messages::kSkinFilesNotFound, "button on"}));
  EXPECT_EQ(testing::ReadTestFile(Pack()), "an earlier pack");
}

// An existing pack that is not a zip makes the archiver fail. The message then carries its reason,
// and the file is left as it was.
TEST_F(PackBuildTest, FailedCompressionSaysSoAndKeepsTheOldPack) {
  ASSERT_TRUE(testing::WriteTestFile(Pack(), "not a zip archive"));
  EXPECT_EQ(Click("Jinx", "1"), ClickOutcome::kPackNotMade);
  const std::vector<Text> messages = window.Calls("message ");
  ASSERT_EQ(messages.size(), 1u);
  const Text prefix = Text("message ") + messages::kPackNotMadePrefix;
  EXPECT_EQ(messages[0].rfind(prefix, 0), 0u) << messages[0];
  // More than the prefix and its newline means some reason text follows them.
  EXPECT_GT(messages[0].size(), prefix.size() + 1) << "the archiver's reason is missing";
  EXPECT_EQ(window.calls.back(), "button on");
  EXPECT_EQ(testing::ReadTestFile(Pack()), "not a zip archive");
}

// The quit flag is set on the very first events call. The build then stops with kCancelled, says
// nothing more, and never creates the pack.
TEST_F(PackBuildTest, WindowClosedDuringTheBuildEndsItWithoutThePack) {
  window.on_events = [](RecordingWindow& w) { w.quit_requested = true; };
  EXPECT_EQ(Click("Jinx", "1"), ClickOutcome::kCancelled);
  EXPECT_EQ(window.Calls("events").size(), 1u);
  EXPECT_TRUE(window.Calls("message").empty());
  EXPECT_TRUE(window.Calls("caption").empty());
  EXPECT_EQ(window.calls.back(), "events");  // nothing spoke to the window after
  EXPECT_EQ(platform::Inspect(Pack()), platform::EntryKind::kMissing);
}

// The first build makes a pack to compare against. In the second, the fifth events call is the
// first one the compression makes, and it sets quit.
TEST_F(PackBuildTest, WindowClosedDuringCompressionStopsItAndKeepsTheOldPack) {
  ASSERT_EQ(Click("Zyra", "1"), ClickOutcome::kPackMade);
  const std::string before = testing::ReadTestFile(Pack());
  window.calls.clear();
  // The close arrives with the first events after the listing's four: those
  // the compression lets run.
  int events = 0;
  window.on_events = [&events](RecordingWindow& w) {
    if (++events > 4) w.quit_requested = true;
  };
  EXPECT_EQ(Click("Jinx", "1"), ClickOutcome::kCancelled);
  EXPECT_TRUE(window.Calls("message").empty());
  EXPECT_EQ(testing::ReadTestFile(Pack()), before);
  // No partial pack stays beside it.
  platform::FoundEntry entry;
  // FindFirst returns null when nothing matches. The name is printed only if a leftover temporary
  // file is found.
  EXPECT_EQ(platform::FindFirst(Pack() + ".~*", &entry), nullptr) << entry.name;
}

// The caption before the empty one must read 100%, even if the progress calls never reported that
// value themselves.
TEST_F(PackBuildTest, LastProgressBeforeTheEndIsAHundredPercent) {
  ASSERT_EQ(Click("Jinx", "1"), ClickOutcome::kPackMade);
  const std::vector<Text> captions = window.Calls("caption ");
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(captions[captions.size() - 2], "caption " + Gbk("打包中 100%"));
}

// Notes, while each closing message is shown, whether both locks are free.
class LockProbingWindow : public RecordingWindow {
 public:
  // Tries both locks while the message is up. The flag is true only if both tries succeed; held is
  // not looked at.
  void ShowMessage(const Text& text) override {
    bool held = false;
    free_during_message = platform::TryLockFile(pack_lock, &held) != nullptr &&
                          platform::TryLockFile(work_lock, &held) != nullptr;
    RecordingWindow::ShowMessage(text);
  }
  Text pack_lock;
  Text work_lock;
  bool free_during_message = false;
};

// The loop runs a build that packs and one that stops early, and both must have released the pack
// lock and the work lock before their closing message.
TEST_F(PackBuildTest, LocksAreFreeWhileTheClosingMessageIsShown) {
  LockProbingWindow probe;
  probe.pack_lock = Pack() + ".lock";
  probe.work_lock = temp + "Characterskin.lock";
  // A build that packs, and one that stops (Garen's skin is in no archive).
  for (const char* champion : {"Jinx", "Garen"}) {
    SCOPED_TRACE(champion);
    // Reset each pass, so a flag left over from the Jinx build cannot pass the Garen one.
    probe.free_during_message = false;
    // The trailing 1 is the switch that the next test leaves off.
    MakeSkinPack(state, probe, champion, "1", game_folder, Pack(), 1);
    EXPECT_FALSE(probe.Calls("message ").empty());
    EXPECT_TRUE(probe.free_during_message);
  }
}

// Left off, the switch keeps the Particles and Sounds folders out of the work folder.
TEST_F(PackBuildTest, WithoutTheSwitchParticlesAndSoundsStayOut) {
  EXPECT_EQ(MakeSkinPack(state, window, "Jinx", "1", game_folder, Pack()), ClickOutcome::kPackMade);
  EXPECT_FALSE(IsFolder(WorkFolder("DATA\\Characters\\Jinx\\Skins\\Base\\Particles")));
  EXPECT_FALSE(IsFolder(WorkFolder("DATA\\Sounds")));
  // No listing: the only events are those the compression lets run.
  EXPECT_EQ(window.IndexOf("events"), window.IndexOf("caption ") - 1);
  // The archive scan was the only counted loop.
  EXPECT_EQ(state.LoopCounter, 6);
}

// Builds Jinx skin 2 and reads back the record stored with the pack.
TEST_F(PackBuildTest, EachBuildRecordsTheSkinAndTheGameFilesItRead) {
  ASSERT_EQ(Click("Jinx", "2"), ClickOutcome::kPackMade);
  const PackRecords records = ReadPackRecords(Pack());
  ASSERT_FALSE(records.failed) << records.reason;
  ASSERT_EQ(records.records.size(), 1u);
  const SkinRecord& record = records.records.front();
  EXPECT_EQ(record.champion, "Jinx");
  EXPECT_EQ(record.skin_number, "2");
  EXPECT_EQ(record.skin_name, Gbk("神龙烈焰 金克丝"));
  EXPECT_EQ(record.companions, "JinxMine");
  EXPECT_FALSE(record.version.empty());
  // Only the length of the time text is checked, not its content.
  EXPECT_EQ(record.time.size(), 19u) << record.time;
  // The hints, each archive looked in (once), the sound banks; sizes and
  // times as the game folder has them.
  TextList names;
  for (const RecordedFile& file : record.files) {
    names.push_back(file.name);
    // Each stamp matches the game folder now, because nothing changed since the build.
    EXPECT_EQ(StampGameFile(game_folder, file.name), file) << file.name;
  }
  const Text sfx = "Game\\DATA\\Sounds\\Wwise\\SFX\\Characters\\Jinx\\Skins\\Skin02\\Jinx_Skin02";
  const Text vo =
      "Game\\DATA\\Sounds\\Wwise\\VO\\zh_CN\\Characters\\Jinx\\Skins\\Skin02\\Jinx_Skin02";
  // Order as recorded: the hints file, each archive looked in once, then the sound banks.
  EXPECT_EQ(names, (TextList{"Game\\ZipContentsHints.txt", "Game\\Jinx.zip",
                             "Game\\Characters.zip", "Game\\CharacterSkins2.zip",
                             "Game\\CharacterTextures1.zip", sfx + "_SFX_audio.bnk",
                             sfx + "_SFX_events.bnk", vo + "_VO_audio.bnk", vo + "_VO_events.bnk",
                             vo + "_VO_audio.wpk"}));
  EXPECT_TRUE(ChangedFiles(record, game_folder).empty());

  // A file gone, one grown, one that appeared where the build found none.
  SkinRecord changed = record;
  // An entry with empty size and time stands for a file the build did not find. Creating that file
  // afterwards makes it count as changed.
  changed.files.push_back({"Game\\CharacterSkins9.zip", "", ""});
  ASSERT_TRUE(testing::WriteTestFile(game_folder + "Game\\CharacterSkins9.zip", "new"));
  ASSERT_TRUE(platform::DeleteFile(game_folder + "Game\\CharacterSkins2.zip"));
  const Text hints = game_folder + "Game\\ZipContentsHints.txt";
  // One appended space grows the file, so its size no longer matches the record.
  ASSERT_TRUE(testing::WriteTestFile(hints, testing::ReadTestFile(hints) + " "));
  // The result follows the record's order, not the order in which the changes were made.
  EXPECT_EQ(ChangedFiles(changed, game_folder),
            (TextList{"Game\\ZipContentsHints.txt", "Game\\CharacterSkins2.zip",
                      "Game\\CharacterSkins9.zip"}));
}

// Builds two skins, then checks that OnStartupCheck returns 0 and says nothing while every
// recorded file is current.
TEST_F(PackBuildTest, StartUpCheckOffersToRebuildWhatAGameUpdateChanged) {
  ASSERT_EQ(Click("Jinx", "2"), ClickOutcome::kPackMade);
  ASSERT_EQ(Click("Annie", "1"), ClickOutcome::kPackMade);
  window.calls.clear();
  // All current: not a word.
  EXPECT_EQ(OnStartupCheck(state, window), 0);
  EXPECT_TRUE(window.calls.empty());

  // Runs the demo install script with --update on the same install; the rest of the test needs it
  // to exit with status 0.
  const testing::CommandResult update =
      testing::RunShell("python3 " + testing::ShellQuote(testing::BuildDirectory() +
                                                         "/make-demo-install.py") +
                        " --update " + testing::ShellQuote(testing::Native(scratch / "demo")));
  ASSERT_EQ(update.status, 0) << update.output;
  const std::string before = testing::ReadTestFile(Pack());

  // No: the pack stays as it was.
  EXPECT_EQ(OnStartupCheck(state, window), 1);
  ASSERT_EQ(window.Calls("question ").size(), 1u);
  const Text question = window.Calls("question ").front();
  EXPECT_NE(question.find(Gbk("游戏已更新")), Text::npos) << question;
  EXPECT_NE(question.find("\nJinx 2 " + Gbk("神龙烈焰 金克丝")), Text::npos) << question;
  EXPECT_EQ(question.find("Annie"), Text::npos) << question;
  EXPECT_TRUE(window.Calls("message ").empty());
  EXPECT_EQ(testing::ReadTestFile(Pack()), before);

  // Yes: Jinx is built again from the new files, and all is current.
  window.calls.clear();
  // Answering yes rebuilds Jinx, which ends in the usual time message with the button turned back
  // on. The next check then finds everything current again.
  window.answer_yes = true;
  EXPECT_EQ(OnStartupCheck(state, window), 1);
  ASSERT_EQ(window.Calls("message ").size(), 1u);
  EXPECT_EQ(window.Calls("message ").front().rfind("message " + Gbk("使用时间 "), 0), 0u);
  EXPECT_EQ(window.calls.back(), "button on");
  window.calls.clear();
  EXPECT_EQ(OnStartupCheck(state, window), 0);
  EXPECT_TRUE(window.calls.empty());
  // The listing still holds both champions, and Jinx's entry is skin 2 with a record.
  const PackListing listing = ListInstalled(state, Pack());
  ASSERT_EQ(listing.champions.size(), 2u);
  EXPECT_EQ(listing.champions[1].champion, "Jinx");
  EXPECT_EQ(listing.champions[1].skin, 2);
  EXPECT_TRUE(listing.champions[1].recorded);
}

#endif

}  // namespace
}  // namespace skinpack
