// End-to-end: skinpack-cli on a fresh demo game install, packs read back with
// unzip.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "support/program_support.h"
#include "support/test_support.h"

#if !defined(_WIN32)
namespace skinpack {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::RunShell;
using testing::ShellQuote;
using testing::ZipEntries;
using testing::ZipEntry;

// Base folders in the pack where a built Jinx skin ends up: character files, SFX banks and zh_CN
// VO banks.
constexpr char kJinx[] = "DATA/Characters/Jinx/Skins/Base/";
constexpr char kJinxSfx[] = "DATA/Sounds/Wwise/SFX/Characters/Jinx/Skins/Base/";
constexpr char kJinxVo[] = "DATA/Sounds/Wwise/VO/zh_CN/Characters/Jinx/Skins/Base/";

// Every file under a folder with its size and content, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // Folders get a key ending in '/' with empty content, so an added empty folder also changes the
  // snapshot. A root that does not exist gives an empty map.
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      files[relative + "/"] = "";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files[relative] = content.str();
  }
  return files;
}

// Keeps file names only: names ending in '/' are folder entries, and empty names are dropped too.
std::vector<std::string> FilesOnly(const std::vector<std::string>& entries) {
  std::vector<std::string> files;
  for (const std::string& entry : entries) {
    if (!entry.empty() && entry.back() != '/') files.push_back(entry);
  }
  return files;
}

bool Has(const std::vector<std::string>& entries, const std::string& name) {
  return std::find(entries.begin(), entries.end(), name) != entries.end();
}

// The first line every demo file starts with: where it came from.
std::string Origin(const std::string& content) {
  // A CR before the first LF would stay in the result, and content without any LF is returned
  // whole.
  const std::size_t end = content.find('\n');
  return content.substr(0, end == std::string::npos ? content.size() : end);
}

// Each test gets a fresh demo install in its own scratch folder, plus a private temp folder and
// home folder, so the program's work folder and any home writes stay where the test can inspect
// them.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::Native(scratch.path()));
    // An empty result means the install could not be made. Otherwise the path ends with a
    // separator, since "Game/..." is appended to it directly.
    install = testing::MakeDemoInstall((root / "demo").string());
    ASSERT_FALSE(install.empty());
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "home");
  }

  // Runs the program in `cwd` (default: the scratch folder) with its own
  // TMPDIR and HOME, in an English locale unless `environment` sets another.
  CommandResult Run(const std::vector<std::string>& arguments, const std::string& cwd = "",
                    const std::string& environment = "") {
    // LC_ALL and LC_MESSAGES are cleared so that LANG=C.UTF-8 decides the language. The caller's
    // environment comes after them, so a setting there overrides the defaults. For example,
    // "LANG=zh_CN.UTF-8" yields "... LANG=C.UTF-8 LANG=zh_CN.UTF-8 ...", and env applies the later
    // value.
    std::string command = "cd " + ShellQuote(cwd.empty() ? root.string() : cwd) +
                          " && env TMPDIR=" + ShellQuote((root / "tmp").string()) +
                          " HOME=" + ShellQuote((root / "home").string()) +
                          " LC_ALL= LC_MESSAGES= LANG=C.UTF-8 " + environment + " " +
                          ShellQuote(testing::BuildDirectory() + "/skinpack-cli");
    for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
    // Standard input is /dev/null, so a prompt would read end of file instead of waiting.
    return RunShell(command + " </dev/null");
  }
  CommandResult Build(const std::string& champion, const std::string& skin) {
    return Run({"--game-folder", install, "--champion", champion, "--skin", skin});
  }
  // The pack the program writes into the game's Game folder.
  std::string Pack() const { return install + "Game/skinbase.zip"; }
  std::string Content(const std::string& entry) const { return ZipEntry(Pack(), entry); }
  // Each pack entry's first line names what of the demo install it came from:
  // "skinpack demo " + ARCHIVE:ENTRY, or loose:PATH.
  void ExpectOrigins(const std::vector<std::pair<std::string, std::string>>& origins) const {
    // Only each entry's first line is compared, because later lines are not part of the origin.
    for (const auto& [entry, origin] : origins) {
      EXPECT_EQ(Origin(Content(entry)), "skinpack demo " + origin) << entry;
    }
  }

  testing::ScratchFolder scratch;
  fs::path root;
  std::string install;
};

TEST_F(CliTest, JinxOwnArchiveRouteWithCompanionParticlesAndSounds) {
  const CommandResult result = Build("Jinx", "1");
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("黑帮狂花 金克丝\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("使用时间 "), std::string::npos) << result.output;
  // Output is not a terminal: the caption's percentage comes as plain lines.
  EXPECT_NE(result.output.find("打包中 "), std::string::npos) << result.output;

  // The build takes Skin01 files and stores them under the Base folder, with the companion
  // JinxMine, the banner, the skinpack.ini record and the sound banks.
  const std::string j = kJinx;
  const std::string mine = "DATA/Characters/JinxMine/Skins/Base/";
  const std::vector<std::string> expected = {
      "DATA/Characters/Jinx/Skin.txt",
      "DATA/Characters/Jinx/skinpack.ini",
      j + "Base.inibin",
      j + "JinxLoadScreen.dds",
      j + "Jinx_Skin01.skl",
      j + "Jinx_Skin01.skn",
      j + "Jinx_Skin01_TX_CM.dds",
      j + "Jinx_Skin01_Zap.dds",
      j + "Particles/Jinx_Base_Q_Mis.troybin",
      j + "Particles/Jinx_Base_R_Tar.troybin",
      j + "Particles/Jinx_Skin01_Q_Glow.dds",
      j + "Particles/Jinx_base_recall_start_sound.troybin",
      j + "Particles/jinx_skin01_w_beam.troybin",
      mine + "Base.inibin",
      mine + "JinxMine_Skin01.skl",
      mine + "JinxMine_Skin01.skn",
      mine + "JinxMine_Skin01_TX_CM.dds",
      mine + "JinxMine_Skin01_Trap.skn",
      "DATA/Skin.txt",
      std::string(kJinxSfx) + "Jinx_Base_SFX_audio.bnk",
      std::string(kJinxSfx) + "Jinx_Base_SFX_events.bnk",
      std::string(kJinxVo) + "Jinx_Base_VO_audio.bnk",
      std::string(kJinxVo) + "Jinx_Base_VO_audio.wpk",
      std::string(kJinxVo) + "Jinx_Base_VO_events.bnk",
  };
  // The pack's file entries are expected in sorted name order, so the list is sorted before
  // comparing.
  std::vector<std::string> sorted_expected = expected;
  std::sort(sorted_expected.begin(), sorted_expected.end());
  EXPECT_EQ(FilesOnly(ZipEntries(Pack())), sorted_expected);

  // Each file came from the archive the route names, under its skin name.
  const std::string skin01 = "DATA/Characters/Jinx/Skins/Skin01/";
  const std::string mine01 = "DATA/Characters/JinxMine/Skins/Skin01/";
  // Names are rewritten from the skin to the base spelling, keeping the case of each part:
  // "Jinx_skin01_recall" becomes "Jinx_base_recall" and "Jinx_Skin01_Q_Mis" becomes
  // "Jinx_Base_Q_Mis". Base.inibin is taken from Skin01.inibin in Characters.zip, and the VO bank
  // comes from a loose file in the game folder rather than from an archive.
  ExpectOrigins({
      {j + "Base.inibin", "Characters.zip:" + skin01 + "Skin01.inibin"},
      {j + "JinxLoadScreen.dds", "Characters.zip:" + skin01 + "Jinxloadscreen_1.dds"},
      {j + "Jinx_Skin01.skn", "Jinx.zip:" + skin01 + "Jinx_Skin01.skn"},
      {j + "Particles/Jinx_Base_Q_Mis.troybin",
       "Jinx.zip:" + skin01 + "Particles/Jinx_Skin01_Q_Mis.troybin"},
      {j + "Particles/Jinx_base_recall_start_sound.troybin",
       "Jinx.zip:" + skin01 + "Particles/Jinx_skin01_recall_start_sound.troybin"},
      {mine + "JinxMine_Skin01_Trap.skn",
       "CharacterSkins2.zip:" + mine01 + "JinxMine_Skin01_Trap.skn"},
      {mine + "JinxMine_Skin01_TX_CM.dds",
       "CharacterTextures1.zip:" + mine01 + "JinxMine_Skin01_TX_CM.dds"},
      {std::string(kJinxVo) + "Jinx_Base_VO_audio.wpk",
       "loose:Game/DATA/Sounds/Wwise/VO/zh_CN/Characters/Jinx/Skins/Skin01/"
       "Jinx_Skin01_VO_audio.wpk"},
  });
  // The same banner text is written twice, once at the top of DATA and once in the champion's
  // folder.
  const std::string banner = Content("DATA/Skin.txt");
  EXPECT_EQ(banner.size(), 69u);
  EXPECT_EQ(banner.substr(67), ")!");
  EXPECT_EQ(Content("DATA/Characters/Jinx/Skin.txt"), banner);
  // A whole file, not just its first line.
  std::ifstream loose(install +
                          "Game/DATA/Sounds/Wwise/SFX/Characters/Jinx/Skins/Skin01/"
                          "Jinx_Skin01_SFX_audio.bnk",
                      std::ios::binary);
  // The whole loose SFX bank is read, so the comparison covers every byte, not just the origin
  // line.
  std::ostringstream loose_content;
  loose_content << loose.rdbuf();
  EXPECT_EQ(Content(std::string(kJinxSfx) + "Jinx_Base_SFX_audio.bnk"), loose_content.str());

  // The work folder is left filled.
  const fs::path work = root / "tmp" / "Characterskin";
  EXPECT_TRUE(fs::is_directory(work / "DATA/Characters/Jinx/Skins/Base/Particles"));
  EXPECT_TRUE(fs::is_regular_file(work / "DATA/Skin.txt"));
}

std::string Sha256(const std::string& path) {
  // Returns sha256sum's printed line, which is only ever compared with another call's result.
  return RunShell("sha256sum < " + ShellQuote(path)).output;
}

// Every entry of a zip archive with a digest of its stored bytes (local
// header from its name on, data as stored): equal digests, byte-identical entries.
std::map<std::string, std::string> RawEntries(const std::string& archive) {
  // The digest covers the local header after its signature, from the version field through the
  // sizes, then the name, extra field and stored data. A change in method, time, CRC or bytes
  // therefore changes the digest, while the entry's offset does not count, so entries that merely
  // moved within the archive still compare equal. Each output line is "name TAB digest".
  const CommandResult result = RunShell(
      "python3 -c 'import hashlib, struct, sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1]); f = open(sys.argv[1], \"rb\")\n"
      "for i in z.infolist():\n"
      "    f.seek(i.header_offset); h = f.read(30)\n"
      "    n, e = struct.unpack(\"<HH\", h[26:30])\n"
      "    rest = f.read(n + e + i.compress_size)\n"
      "    print(i.filename + \"\\t\" + hashlib.sha1(h[4:14] + h[14:26] + rest).hexdigest())' " +
      ShellQuote(archive));
  std::map<std::string, std::string> entries;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) entries[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return entries;
}

bool IsJinxEntry(const std::string& name) {
  for (const char* folder : {"DATA/Characters/Jinx/", "DATA/Characters/JinxMine/",
                             "DATA/Sounds/Wwise/SFX/Characters/Jinx/",
                             "DATA/Sounds/Wwise/VO/zh_CN/Characters/Jinx/"}) {
    // rfind with position 0 only matches at the start, so this is a prefix test.
    if (name.rfind(folder, 0) == 0) return true;
  }
  return false;
}

// What the pack holds of Jinx and JinxMine: each file's content, the record's
// lines but the build time and the game files' times (another install has
// other times).
std::map<std::string, std::string> FilesWhere(const std::string& pack,
                                              bool (*wanted)(const std::string& name)) {
  // In a skinpack.ini record, lines starting with Time=, Modified= or Version= are dropped and the
  // rest are joined with LF. A CR at the end of a kept line stays, because getline splits only at
  // LF.
  std::map<std::string, std::string> files;
  for (const std::string& name : ZipEntries(pack)) {
    if (!wanted(name)) continue;
    std::string content = ZipEntry(pack, name);
    if (name.ends_with("/skinpack.ini")) {
      std::istringstream lines(content);
      std::string kept;
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Time=", 0) != 0 && line.rfind("Modified=", 0) != 0 &&
            line.rfind("Version=", 0) != 0) {
          kept += line + "\n";
        }
      }
      content = kept;
    }
    files[name] = content;
  }
  return files;
}

std::map<std::string, std::string> JinxFiles(const std::string& pack) {
  return FilesWhere(pack, IsJinxEntry);
}

// Annie is built first so that the pack holds another champion whose entries must survive the Jinx
// rebuild unchanged.
TEST_F(CliTest, ABuildReplacesWhatThePackHeldOfTheChampion) {
  ASSERT_EQ(Build("Annie", "1").status, 0);
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  // Digests taken before the rebuild, against which Annie's entries are compared afterwards.
  const auto before = RawEntries(Pack());
  const CommandResult second = Build("Jinx", "2");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("神龙烈焰 金克丝"), std::string::npos);

  // Exactly what a build of Jinx 2 into an empty pack holds of Jinx.
  const std::string fresh_parent = (root / "fresh").string();
  const std::string fresh = testing::MakeDemoInstall(fresh_parent);
  ASSERT_FALSE(fresh.empty());
  ASSERT_EQ(Run({"--game-folder", fresh, "--champion", "Jinx", "--skin", "2"}).status, 0);
  // Pack() still names the first install's pack, now holding Annie, Jinx 2 and the replaced Jinx
  // entries.
  const auto jinx = JinxFiles(Pack());
  EXPECT_EQ(jinx, JinxFiles(fresh + "Game/skinbase.zip"));
  EXPECT_FALSE(jinx.count(std::string(kJinx) + "Jinx_Skin01.skn"));
  EXPECT_TRUE(jinx.count(std::string(kJinx) + "Jinx_Skin02.skn"));

  // Everything else byte for byte, but the pack's marker, which every build
  // writes anew (the same bytes, a new time).
  const auto after = RawEntries(Pack());
  // Counts the compared entries; the lower bound below proves that Annie's files really took part
  // in the comparison.
  std::size_t others = 0;
  for (const auto& [name, digest] : before) {
    if (IsJinxEntry(name) || name == "DATA/Skin.txt") continue;
    ++others;
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name), digest) << name;
  }
  EXPECT_GT(others, 10u);
  // No new entry may appear outside Jinx's folders.
  for (const auto& [name, digest] : after) {
    EXPECT_TRUE(IsJinxEntry(name) || before.count(name)) << name;
  }
  // 7-Zip's test must also accept the rewritten archive.
  EXPECT_EQ(RunShell("7zz t " + ShellQuote(Pack())).status, 0);

  // The record names the skin: --installed says so even when the file
  // names point elsewhere.
  EXPECT_EQ(Run({"--game-folder", install, "--installed"}).output,
            "Annie 1 哥特萝莉 安妮\nJinx 2 神龙烈焰 金克丝\n");
  // The second build started from an empty work folder.
  EXPECT_FALSE(
      fs::exists(root / "tmp/Characterskin/DATA/Characters/Jinx/Skins/Base" / "Jinx_Skin01.skn"));
}

// The hand-made pack has a record that says skin 2 over Skin01 file names, plus an Annie entry
// without any record. --installed trusts the record for Jinx and infers Annie's skin from her file
// name.
TEST_F(CliTest, InstalledTakesTheSkinFromTheRecordAndInfersItWithout) {
  // A record naming skin 2 over files named for skin 1; a champion of an
  // older pack, without a record.
  const CommandResult made = RunShell(
      "python3 -c 'import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
      "    z.writestr(\"DATA/Characters/Jinx/Skins/Base/Jinx_Skin01.skn\", \"x\")\n"
      "    z.writestr(\"DATA/Characters/Jinx/skinpack.ini\",\n"
      "               \"[Skin]\\r\\nChampion=Jinx\\r\\nNumber=2\\r\\n\")\n"
      "    z.writestr(\"DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn\", \"x\")' " +
      ShellQuote(Pack()));
  ASSERT_EQ(made.status, 0) << made.output;
  const CommandResult installed = Run({"--game-folder", install, "--installed"});
  EXPECT_EQ(installed.status, 0);
  EXPECT_EQ(installed.output, "Annie 1 哥特萝莉 安妮\nJinx 2 神龙烈焰 金克丝\n");
  // --check cannot check the champion without a record.
  const CommandResult check = Run({"--game-folder", install, "--check"});
  EXPECT_NE(check.output.find("Annie（旧版本制作，没有制作记录，无法检查）"), std::string::npos)
      << check.output;
}

// The build is timed first so that the kill delays can span it. The loop runs steps 0 to 14, with
// delay = seconds × step / 12: for example, step 6 of a 2-second build kills after 1 s, and steps
// 13 and 14 come after the measured time. Each round must leave either the old pack byte for byte
// or a valid new one, and both outcomes must occur at least once.
TEST_F(CliTest, AKillAtAnyMomentLeavesTheOldOrTheNewPackWhole) {
  ASSERT_EQ(Build("Annie", "1").status, 0);
  // How long a build of Jinx 2 over Jinx 1 takes here, to kill one all along it.
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Build("Jinx", "2").status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Jinx 2's files, the content a completed killed build must leave; the pack then returns to Jinx
  // 1 before the rounds start.
  const auto new_jinx = JinxFiles(Pack());
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  const auto old_jinx = JinxFiles(Pack());
  const std::string program = ShellQuote(testing::BuildDirectory() + "/skinpack-cli");
  std::set<std::string> seen;
  constexpr int kSteps = 12;
  for (int step = 0; step <= kSteps + 2; ++step) {
    // step / kSteps stays a floating-point ratio because seconds is a double.
    const double delay = seconds * step / kSteps;
    SCOPED_TRACE(delay);
    const std::string old_pack = Sha256(Pack());
    // kill -KILL cannot be caught, so the program gets no chance to clean up. The trailing "true"
    // makes the shell's status 0 whatever wait reports.
    const CommandResult killed = RunShell(
        "cd " + ShellQuote(root.string()) + " && env TMPDIR=" + ShellQuote((root / "tmp").string()) +
        " " + program + " --game-folder " + ShellQuote(install) +
        " --champion Jinx --skin 2 >/dev/null 2>&1 </dev/null & pid=$!; sleep " +
        std::to_string(delay) + "; kill -KILL $pid; wait $pid; true");
    ASSERT_EQ(killed.status, 0) << killed.output;
    const CommandResult tested = RunShell("7zz t " + ShellQuote(Pack()));
    ASSERT_EQ(tested.status, 0) << tested.output;
    // An unchanged digest means the kill came before the new pack replaced the old one.
    if (Sha256(Pack()) == old_pack) {
      seen.insert("old");
      continue;
    }
    // The new pack, whole; then back to the old skin for the next round.
    seen.insert("new");
    EXPECT_EQ(JinxFiles(Pack()), new_jinx);
    // Builds Jinx 1 again, so the next round once more starts from the old pack.
    ASSERT_EQ(Build("Jinx", "1").status, 0);
    ASSERT_EQ(JinxFiles(Pack()), old_jinx);
  }
  EXPECT_TRUE(seen.count("old"));
  EXPECT_TRUE(seen.count("new"));
}

TEST_F(CliTest, CheckFindsWhatAGameUpdateChangedAndRefreshBuildsItAgain) {
  ASSERT_EQ(Build("Jinx", "2").status, 0);
  ASSERT_EQ(Build("Annie", "1").status, 0);
  CommandResult check = Run({"--game-folder", install, "--check"});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "皮肤包里的皮肤都是按当前的游戏文件制作的\n");
  // Picks the entries whose names contain "/Annie", which also catches the AnnieTibbers companion.
  auto is_annie = [](const std::string& name) { return name.find("/Annie") != std::string::npos; };
  const auto annie_before = FilesWhere(Pack(), is_annie);

  const std::string parent = (root / "demo").string();
  const std::string script = ShellQuote(testing::BuildDirectory() + "/make-demo-install.py");
  // The demo script's --update mode changes the install under this parent folder; the check below
  // shows that only Jinx.zip's change concerns the packed skins.
  ASSERT_EQ(RunShell("python3 " + script + " --update " + ShellQuote(parent)).status, 0);
  check = Run({"--game-folder", install, "--check"});
  // Status 4 means a packed skin needs rebuilding. The report names the changed archive with
  // backslashes and leaves unaffected Annie out.
  EXPECT_EQ(check.status, 4) << check.output;
  EXPECT_NE(check.output.find("游戏已更新，需要重新制作：Jinx 2 神龙烈焰 金克丝\n"
                              "  变了的游戏文件：Game\\Jinx.zip\n"),
            std::string::npos)
      << check.output;
  EXPECT_EQ(check.output.find("Annie"), std::string::npos) << check.output;

  // --refresh rebuilds every recorded skin, Annie included, after which --check reports nothing to
  // do again.
  const CommandResult refresh = Run({"--game-folder", install, "--refresh"});
  EXPECT_EQ(refresh.status, 0) << refresh.output;
  EXPECT_NE(refresh.output.find("重新制作：Annie 1 哥特萝莉 安妮\n"), std::string::npos)
      << refresh.output;
  EXPECT_NE(refresh.output.find("重新制作：Jinx 2 神龙烈焰 金克丝\n"), std::string::npos);
  EXPECT_NE(refresh.output.find("皮肤包里的皮肤都已按当前游戏重新制作"), std::string::npos);
  check = Run({"--game-folder", install, "--check"});
  EXPECT_EQ(check.status, 0) << check.output;

  // As a fresh build from the updated game.
  const std::string fresh_parent = (root / "fresh").string();
  const std::string fresh = testing::MakeDemoInstall(fresh_parent);
  ASSERT_FALSE(fresh.empty());
  // The fresh install gets the same update before its Jinx 2 build, so both packs should hold
  // identical Jinx content.
  ASSERT_EQ(RunShell("python3 " + script + " --update " + ShellQuote(fresh_parent)).status, 0);
  ASSERT_EQ(Run({"--game-folder", fresh, "--champion", "Jinx", "--skin", "2"}).status, 0);
  const auto jinx = JinxFiles(Pack());
  EXPECT_EQ(jinx, JinxFiles(fresh + "Game/skinbase.zip"));
  // The update adds an E_Flame particle and removes R_Tar, and the origin line shows the file was
  // read from the updated Jinx.zip.
  EXPECT_TRUE(jinx.count(std::string(kJinx) + "Particles/Jinx_Base_E_Flame.troybin"));
  EXPECT_FALSE(jinx.count(std::string(kJinx) + "Particles/Jinx_Base_R_Tar.troybin"));
  EXPECT_EQ(Origin(jinx.at(std::string(kJinx) + "Jinx_Skin02_TX_CM.dds")),
            "skinpack demo Jinx.zip (update):DATA/Characters/Jinx/Skins/Skin02/"
            "Jinx_Skin02_TX_CM.dds");
  // Annie, built again from unchanged files, holds the same files.
  EXPECT_EQ(FilesWhere(Pack(), is_annie), annie_before);
}

TEST_F(CliTest, ARefreshThatFailsForOneChampionLeavesItAsItWas) {
  ASSERT_EQ(Build("Jinx", "2").status, 0);
  ASSERT_EQ(Build("Annie", "1").status, 0);
  const std::string parent = (root / "demo").string();
  ASSERT_EQ(RunShell("python3 " + ShellQuote(testing::BuildDirectory() + "/make-demo-install.py") +
                     " --update " + ShellQuote(parent))
                .status,
            0);
  // Annie's skin archive damaged: her build stops before the pack.
  const auto annie_before = RawEntries(Pack());
  // Annie's skin files come from CharacterSkins.zip, as the Annie test shows, so she is the
  // champion whose rebuild fails.
  std::ofstream(install + "Game/CharacterSkins.zip", std::ios::binary) << "not a zip archive";
  const CommandResult refresh = Run({"--game-folder", install, "--refresh"});
  // Status 3, with Annie listed as left unchanged, while Jinx's rebuild still goes through.
  EXPECT_EQ(refresh.status, 3) << refresh.output;
  EXPECT_NE(refresh.output.find("有皮肤没能重新制作，它们在皮肤包里保持原样：\n  Annie 1 哥特萝莉 安妮\n"),
            std::string::npos)
      << refresh.output;
  const auto after = RawEntries(Pack());
  // Every Annie entry must keep its exact stored bytes.
  for (const auto& [name, digest] : annie_before) {
    if (name.find("Annie") != std::string::npos) {
      EXPECT_EQ(after.at(name), digest) << name;
    }
  }
  // Jinx was built again all the same.
  EXPECT_TRUE(Has(ZipEntries(Pack()), std::string(kJinx) + "Particles/Jinx_Base_E_Flame.troybin"));
  // Nothing recorded, nothing to do.
  fs::remove(Pack());
  // Without a pack there is nothing recorded: --refresh exits 2 while --check exits 0.
  const CommandResult empty = Run({"--game-folder", install, "--refresh"});
  EXPECT_EQ(empty.status, 2) << empty.output;
  EXPECT_EQ(Run({"--game-folder", install, "--check"}).status, 0);
  // A pack that cannot be read.
  std::ofstream(Pack(), std::ios::binary) << "not a zip archive";
  // A pack that is not a zip archive makes both --check and --refresh exit 3.
  EXPECT_EQ(Run({"--game-folder", install, "--check"}).status, 3);
  EXPECT_EQ(Run({"--game-folder", install, "--refresh"}).status, 3);
}

// The hints file in the demo install points Zyra to the numbered CharacterSkins3 and
// CharacterTextures2 archives.
TEST_F(CliTest, ZyraTakesTheHintedNumberedArchives) {
  const CommandResult result = Build("Zyra", "1");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string z = "DATA/Characters/Zyra/Skins/Base/";
  const auto entries = FilesOnly(ZipEntries(Pack()));
  const std::string z01 = "DATA/Characters/Zyra/Skins/Skin01/";
  ExpectOrigins({
      {z + "Zyra_Skin01.skn", "CharacterSkins3.zip:" + z01 + "Zyra_Skin01.skn"},
      {z + "Zyra_Skin01_TX_CM.dds", "CharacterTextures2.zip:" + z01 + "Zyra_Skin01_TX_CM.dds"},
  });
  EXPECT_TRUE(Has(entries, z + "Particles/Zyra_Base_E_Seed.troybin"));
  EXPECT_TRUE(Has(entries, z + "Base.inibin"));
  EXPECT_TRUE(Has(entries, z + "ZyraLoadScreen.dds"));
  EXPECT_TRUE(Has(entries,
                  "DATA/Sounds/Wwise/SFX/Characters/Zyra/Skins/Base/"
                  "Zyra_Base_SFX_events.bnk"));
  // No companion, no VO banks in the game.
  for (const std::string& entry : entries) {
    EXPECT_TRUE(entry.rfind("DATA/Characters/Zyra/", 0) == 0 ||
                entry.rfind("DATA/Sounds/Wwise/SFX/", 0) == 0 || entry == "DATA/Skin.txt")
        << entry;
  }
}

TEST_F(CliTest, AnnieWithCompanionAndAnEventsBankWithoutItsAudioBank) {
  const CommandResult result = Build("Annie", "1");
  ASSERT_EQ(result.status, 0) << result.output;
  const auto entries = FilesOnly(ZipEntries(Pack()));
  const std::string tibbers = "DATA/Characters/AnnieTibbers/Skins/Base/";
  const std::string tibbers01 = "DATA/Characters/AnnieTibbers/Skins/Skin01/";
  // AnnieTibbers is the companion here, with its model and texture coming from different numbered
  // archives than Annie's own.
  ExpectOrigins({
      {tibbers + "AnnieTibbers_Skin01.skn",
       "CharacterSkins1.zip:" + tibbers01 + "AnnieTibbers_Skin01.skn"},
      {tibbers + "AnnieTibbers_Skin01_TX_CM.dds",
       "CharacterTextures.zip:" + tibbers01 + "AnnieTibbers_Skin01_TX_CM.dds"},
      {"DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn",
       "CharacterSkins.zip:DATA/Characters/Annie/Skins/Skin01/Annie_Skin01.skn"},
  });
  EXPECT_TRUE(Has(entries, tibbers + "Base.inibin"));
  // The SFX audio bank is missing: its events bank is not copied either.
  for (const std::string& entry : entries) {
    EXPECT_EQ(entry.find("/SFX/"), std::string::npos) << entry;
  }
  EXPECT_TRUE(Has(entries,
                  "DATA/Sounds/Wwise/VO/zh_CN/Characters/Annie/Skins/Base/"
                  "Annie_Base_VO_audio.wpk"));
}

// Every companion unit listed for a champion must appear under its Base folder, and nothing of it
// may stay under Skin01.
TEST_F(CliTest, EveryListedCompanionUnitReachesThePack) {
  struct Case {
    const char* champion;
    std::vector<std::string> units;
  } cases[] = {
      {"Rammus", {"RammusDBC", "RammusPB"}},
      {"Xerath", {"AscXerath", "XerathArcaneBarrageLauncher"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.champion);
    const CommandResult result = Build(c.champion, "1");
    ASSERT_EQ(result.status, 0) << result.output;
    const auto entries = FilesOnly(ZipEntries(Pack()));
    const std::string base = "DATA/Characters/" + std::string(c.champion) + "/Skins/Base/";
    EXPECT_TRUE(Has(entries, base + c.champion + "_Skin01.skn"));
    EXPECT_TRUE(Has(entries, base + "Base.inibin"));
    for (const std::string& unit : c.units) {
      const std::string folder = "DATA/Characters/" + unit + "/Skins/";
      bool found = false;
      for (const std::string& entry : entries) {
        // found accumulates over all entries, while each entry is also checked on its own for a
        // leftover Skin01 path.
        found = found || entry.rfind(folder + "Base/", 0) == 0;
        EXPECT_NE(entry.rfind(folder + "Skin01/", 0), 0u) << "left under its skin name: " << entry;
      }
      EXPECT_TRUE(found) << unit;
    }
  }
  // Units with an inibin get theirs under the base name too.
  EXPECT_TRUE(
      Has(FilesOnly(ZipEntries(Pack())), "DATA/Characters/AscXerath/Skins/Base/Base.inibin"));
}

TEST_F(CliTest, WithoutAHintsFileEveryChampionMapsToTheUnnumberedArchives) {
  // Without the hints file every champion falls back to the archives without a number, which hold
  // none of Zyra's skin files.
  fs::remove(install + "Game/ZipContentsHints.txt");
  const CommandResult result = Build("Zyra", "1");
  ASSERT_EQ(result.status, 0) << result.output;
  const auto entries = FilesOnly(ZipEntries(Pack()));
  // CharacterSkins.zip and CharacterTextures.zip hold nothing of Zyra; the
  // main archive still gives the inibin and the loading screen.
  EXPECT_FALSE(Has(entries, "DATA/Characters/Zyra/Skins/Base/Zyra_Skin01.skn"));
  EXPECT_TRUE(Has(entries, "DATA/Characters/Zyra/Skins/Base/Base.inibin"));
}

TEST_F(CliTest, ExitStatusesAndTheirMessages) {
  std::string without_separator = install;
  // The install path without its trailing separator is refused with the path error, so the folder
  // argument must end with a separator.
  without_separator.pop_back();
  fs::copy_file(install + "Game/Characters.zip", root / "tmp" / "unrelated.zip");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* output;
  } cases[] = {
      {{"--game-folder", without_separator, "--champion", "Jinx"}, 1, "路径错误"},
      {{"--game-folder", (root / "nowhere/").string()}, 1, "路径错误"},
      {{"--game-folder", install, "--skin", "3"}, 2, "别逗 没这个皮肤"},
      {{"--game-folder", install, "--champion", "Nobody"}, 2, "别逗 没这个皮肤"},
      {{"--game-folder", install, "--champion", "Garen"},
       3,
       "游戏压缩包里没有找到这个皮肤的文件，皮肤包未制作"},
      {{"--bogus"}, 64, "Usage: skinpack-cli"},
      {{"--skin"}, 64, "--skin needs a value"},
      {{"--help"}, 0, "--game-folder TEXT"},
      {{"--help"}, 0, "--refresh"},
      {{"--check", "--refresh"}, 64, "cannot be combined"},
      {{"--game-folder", without_separator, "--check"}, 1, "路径错误"},
      {{"--game-folder", without_separator, "--refresh"}, 1, "路径错误"},
  };
  // The trace shows each case's first argument; --help appears twice so that two separate help
  // strings get checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << result.output;
  }
  // None of the cases created a pack, including Garen's status-3 failure.
  EXPECT_FALSE(fs::exists(Pack()));
}

// LC_ALL beats LC_MESSAGES, which beats LANG, and any Chinese locale selects Chinese, as zh_TW in
// the last case shows. An empty environment falls back to Run's C.UTF-8 and English.
TEST_F(CliTest, HelpAndUsageErrorsFollowTheLocale) {
  struct Case {
    const char* environment;
    bool chinese;
  } cases[] = {
      {"", false},
      {"LANG=zh_CN.UTF-8", true},
      {"LANG=zh_CN.UTF-8 LC_MESSAGES=en_US.UTF-8", false},
      {"LANG=en_US.UTF-8 LC_ALL=zh_TW.UTF-8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    const CommandResult help = Run({"--help"}, "", c.environment);
    EXPECT_EQ(help.status, 0);
    for (const char* text :
         {"用法：skinpack-cli", "工作文件夹是 $TMPDIR", "--list [文字] [--champion 英雄]"}) {
      EXPECT_EQ(help.output.find(text) != std::string::npos, c.chinese) << text << "\n"
                                                                        << help.output;
    }
    // English help has to start the output with its usage line, so the check uses position 0.
    EXPECT_EQ(help.output.find("Usage: skinpack-cli") == 0, !c.chinese) << help.output;
    const CommandResult bogus = Run({"--bogus"}, "", c.environment);
    EXPECT_EQ(bogus.status, 64);
    EXPECT_EQ(bogus.output.rfind(c.chinese ? "skinpack-cli: 不认识的参数：--bogus\n"
                                           : "skinpack-cli: unknown argument: --bogus\n",
                                 0),
              0u)
        << bogus.output;
  }
}

TEST_F(CliTest, AQuoteInTheGameFolderIsRefusedWithTheWaysToWriteIt) {
  // What cmd.exe hands over for: --game-folder "E:\Program Files\英雄联盟\" --champion Jinx
  // --skin 1 (its "\"" is a quote, so the folder runs to the end of the line).
  const std::string swallowed = "E:\\Program Files\\英雄联盟\" --champion Jinx --skin 1";
  // The two spellings the message must suggest: the last backslash doubled before the closing
  // quote, or placed outside the quotes.
  const std::string doubled = "--game-folder \"E:\\Program Files\\英雄联盟\\\\\"\n";
  const std::string outside = "--game-folder \"E:\\Program Files\\英雄联盟\"\\\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--game-folder", swallowed},
        std::vector<std::string>{"--game-folder=" + swallowed, "--installed"}}) {
    SCOPED_TRACE(arguments.front());
    // Status 64 with the quote message at the very start of the output.
    const CommandResult chinese = Run(arguments, "", "LANG=zh_CN.UTF-8");
    EXPECT_EQ(chinese.status, 64);
    EXPECT_EQ(chinese.output.rfind("skinpack-cli: 游戏文件夹里有引号（\"）", 0), 0u)
        << chinese.output;
    EXPECT_NE(chinese.output.find(doubled), std::string::npos) << chinese.output;
    EXPECT_NE(chinese.output.find("或者把最后的“\\”放到引号外面：\n  " + outside),
              std::string::npos)
        << chinese.output;
    // The help would bury the answer.
    EXPECT_EQ(chinese.output.find("用法："), std::string::npos) << chinese.output;
    // Run's default locale gives the English message, which has to contain the same two suggested
    // spellings.
    const CommandResult english = Run(arguments);
    EXPECT_EQ(english.status, 64);
    EXPECT_NE(english.output.find("holds a quote"), std::string::npos) << english.output;
    EXPECT_NE(english.output.find(doubled), std::string::npos) << english.output;
    EXPECT_NE(english.output.find(outside), std::string::npos) << english.output;
  }
  // A real install's folder with a quote after it: nothing is built.
  const CommandResult quoted = Run({"--game-folder", install + "\""});
  // Even a real install folder followed by a quote is refused before any build starts.
  EXPECT_EQ(quoted.status, 64) << quoted.output;
  EXPECT_FALSE(fs::exists(Pack()));
}

TEST_F(CliTest, OnATerminalTheCaptionBecomesAProgressBar) {
  // script(1) gives the program a terminal for its output.
  std::string command = "env TMPDIR=" + ShellQuote((root / "tmp").string()) + " " +
                        ShellQuote(testing::BuildDirectory() + "/skinpack-cli") +
                        " --game-folder=" + ShellQuote(install) + " --skin=2";
  // script -qec runs the command on a pseudo-terminal and discards its typescript into /dev/null,
  // so the captured output is what a terminal would show.
  const CommandResult result =
      RunShell("script -qec " + ShellQuote(command) + " /dev/null </dev/null");
  ASSERT_EQ(result.status, 0) << result.output;
  // On a terminal the bar is redrawn in place, with a CR before each redraw.
  const std::size_t bar = result.output.find("\r打包中 [");
  ASSERT_NE(bar, std::string::npos) << result.output;
  // The bar's line is ended before the closing message.
  const std::size_t message = result.output.find("使用时间 ");
  ASSERT_NE(message, std::string::npos) << result.output;
  EXPECT_LT(bar, message);
  EXPECT_EQ(result.output.find("打包中 ", message), std::string::npos);
  // A LF between the bar and the closing message shows the bar's line was ended, and no progress
  // text may follow the message.
  EXPECT_NE(result.output.substr(bar, message - bar).find('\n'), std::string::npos);
}

TEST_F(CliTest, FailedCompressionExitsThreeAndKeepsTheOldPack) {
  { std::ofstream(Pack()) << "not a zip archive"; }
  const CommandResult result = Build("Jinx", "1");
  // An existing pack that cannot be read stops the build with status 3, and the message shows the
  // pack's path in backslash form.
  EXPECT_EQ(result.status, 3) << result.output;
  EXPECT_NE(result.output.find("皮肤包已损坏"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(install + "Game\\skinbase.zip"), std::string::npos)
      << result.output;
  std::ifstream in(Pack());
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not a zip archive");
}

TEST_F(CliTest, WritesNothingOutsideTheWorkFolderAndThePack) {
  // The game folder's files and their contents before the build, so any change shows.
  const auto game_before = Snapshot(install);
  ASSERT_EQ(Build("Annie", "1").status, 0);
  auto game_after = Snapshot(install);
  // erase returning 1 proves the pack and its lock file were created; apart from those, both
  // snapshots must be equal.
  ASSERT_EQ(game_after.erase("Game/skinbase.zip"), 1u);
  // The build locks: empty files beside the pack and the work folder.
  ASSERT_EQ(game_after.erase("Game/skinbase.zip.lock"), 1u);
  EXPECT_TRUE(game_before == game_after) << "the game folder changed";
  EXPECT_TRUE(Snapshot(root / "home").empty());
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(root / "tmp")) {
    top.insert(entry.path().filename().string());
  }
  // The temp folder may hold only the work folder and its lock file.
  EXPECT_EQ(top, (std::set<std::string>{"Characterskin", "Characterskin.lock"}));
}

TEST_F(CliTest, RelativeGameFolderIsTakenFromWhereTheCommandStarted) {
  // A relative game folder is resolved against the directory the program starts in, which Run sets
  // to the demo folder here.
  const CommandResult result = Run({"--game-folder", "英雄联盟/"}, (root / "demo").string());
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(fs::exists(Pack()));
}

TEST_F(CliTest, DefaultGameFolderUnderWine) {
  // E:\Program Files\英雄联盟\ through the drive mapping of a Wine prefix.
  const fs::path drive = root / "drive_e";
  fs::create_directories(drive / "Program Files");
  // The install moves under a folder that stands in for drive E, so Pack() and install no longer
  // point at it and the check uses the drive path.
  fs::rename(fs::path(install), drive / "Program Files" / "英雄联盟");
  fs::create_directories(root / "wine" / "dosdevices");
  fs::create_directory_symlink(drive, root / "wine" / "dosdevices" / "e:");
  // No arguments at all: the program has to find its default game folder through WINEPREFIX's
  // dosdevices link for e:.
  const CommandResult result = Run({}, "", "WINEPREFIX=" + ShellQuote((root / "wine").string()));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(fs::exists(drive / "Program Files" / "英雄联盟" / "Game" / "skinbase.zip"));
}

TEST_F(CliTest, ListFindsSkinsByInternalOrDisplayName) {
  // Matches on the internal name ignore letter case, and the display name and a part of the skin's
  // title also match.
  const std::string jinx = "Jinx 1 黑帮狂花 金克丝\nJinx 2 神龙烈焰 金克丝\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string output;  // the whole output, when not empty
  } cases[] = {
      {{"--list", "jinx"}, 0, jinx},
      {{"--list", "JINX"}, 0, jinx},
      {{"--list", "金克丝"}, 0, jinx},
      {{"--list=Jinx"}, 0, jinx},
      // A skin's own title finds that skin alone.
      {{"--list", "神龙烈焰"}, 0, "Jinx 2 神龙烈焰 金克丝\n"},
      {{"--list", "no such skin"}, 2, "没有找到这样的皮肤\n"},
      {{"--list", "--remove"}, 64, ""},
      // --champion keeps that champion's skins, spelt as a build needs it.
      {{"--list", "--champion", "Jinx"}, 0, jinx},
      {{"--list", "神龙", "--champion", "Jinx"}, 0, "Jinx 2 神龙烈焰 金克丝\n"},
      {{"--list", "金克丝", "--champion", "Annie"}, 2, "没有找到这样的皮肤\n"},
      {{"--list", "--champion", "jinx"}, 0, jinx},
      {{"--list", "--champion", "金克丝"}, 0, jinx},
  };
  // An empty expected output means only the status is checked, as for "--list --remove" with
  // status 64.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.output;
    if (!c.output.empty()) {
      EXPECT_EQ(result.output, c.output);
    }
  }
  // Without a filter: every skin of the table, champions in alphabetical order.
  const CommandResult all = Run({"--list"});
  ASSERT_EQ(all.status, 0) << all.output;
  // The count is of lines in the unfiltered list, one line per skin.
  EXPECT_EQ(std::count(all.output.begin(), all.output.end(), '\n'), 577);
  EXPECT_EQ(all.output.rfind("Aatrox 1 仲裁圣骑 亚托克斯\n", 0), 0u) << all.output.substr(0, 200);
  EXPECT_NE(all.output.find("Annie 8 “你看见过我的熊猫吗？”安妮\nAnnie 9 "), std::string::npos);
}

// Whether 7-Zip finds nothing wrong with the archive (true when it is missing).
bool SevenZipAccepts(const std::string& archive) {
  // Returns true when 7zz is not installed, so the check passes on machines without it.
  if (RunShell("command -v 7zz").status != 0) return true;
  const CommandResult result = RunShell("7zz t " + ShellQuote(archive));
  // Both the status and the success line are required.
  return result.status == 0 && result.output.find("Everything is Ok") != std::string::npos;
}

TEST_F(CliTest, RemoveTakesOutOneChampionAndTheLastOneTakesThePack) {
  ASSERT_EQ(Build("Annie", "1").status, 0);
  // The file entries of a pack that held only Annie, which must be restored exactly once Jinx is
  // removed.
  const auto annie_alone = FilesOnly(ZipEntries(Pack()));
  const std::string annie_skn = Content("DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn");
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  ASSERT_EQ(Build("Jinx", "2").status, 0);

  // The newest build's skin, where the file names show it.
  CommandResult installed = Run({"--game-folder", install, "--installed"});
  EXPECT_EQ(installed.status, 0) << installed.output;
  EXPECT_EQ(installed.output, "Annie 1 哥特萝莉 安妮\nJinx 2 神龙烈焰 金克丝\n");

  // Spelt in another letter case, the name means the table's champion, as in
  // a build; its companion JinxMine and its sound banks go too.
  const CommandResult removed = Run({"--game-folder", install, "--remove", "--champion", "jinx"});
  // The champion is matched as spelt in the table, so the lowercase "jinx" removes Jinx, JinxMine
  // and Jinx's sound banks.
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_NE(removed.output.find("已从皮肤包中删除 Jinx 的 "), std::string::npos) << removed.output;
  EXPECT_EQ(FilesOnly(ZipEntries(Pack())), annie_alone);
  EXPECT_EQ(Content("DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn"), annie_skn);
  EXPECT_TRUE(SevenZipAccepts(Pack()));
  installed = Run({"--game-folder", install, "--installed"});
  EXPECT_EQ(installed.output, "Annie 1 哥特萝莉 安妮\n");

  const CommandResult again = Run({"--game-folder", install, "--remove", "--champion", "Jinx"});
  // Removing a champion the pack no longer holds exits 2 and leaves the pack's entries as they
  // were.
  EXPECT_EQ(again.status, 2) << again.output;
  EXPECT_NE(again.output.find("皮肤包里没有这个英雄的文件"), std::string::npos) << again.output;
  EXPECT_EQ(FilesOnly(ZipEntries(Pack())), annie_alone);

  // Names that would reach other champions' folders take nothing.
  for (const char* champion : {"", "*", "Ann?e", "..", "Annie\\..\\Annie"}) {
    SCOPED_TRACE(champion);
    // Empty names, wildcards, ".." and a backslash path are all refused with status 2.
    EXPECT_EQ(Run({"--game-folder", install, "--remove", "--champion", champion}).status, 2);
  }
  EXPECT_EQ(FilesOnly(ZipEntries(Pack())), annie_alone);

  const CommandResult last = Run({"--game-folder", install, "--remove", "--champion", "Annie"});
  EXPECT_EQ(last.status, 0) << last.output;
  // Removing the last champion deletes the pack file itself.
  EXPECT_NE(last.output.find("皮肤包已删除"), std::string::npos) << last.output;
  EXPECT_FALSE(fs::exists(Pack()));
  // Nothing but the game's own files is left behind (and the pack's lock file).
  for (const auto& entry : fs::directory_iterator(install + "Game")) {
    const std::string name = entry.path().filename().string();
    // Only the lock file may remain of all the names containing "skinbase".
    EXPECT_TRUE(name.find("skinbase") == std::string::npos || name == "skinbase.zip.lock") << name;
  }

  // With the pack gone, --installed and another removal both exit 2.
  installed = Run({"--game-folder", install, "--installed"});
  EXPECT_EQ(installed.status, 2) << installed.output;
  EXPECT_EQ(Run({"--game-folder", install, "--remove", "--champion", "Annie"}).status, 2);
}

TEST_F(CliTest, AFailedRemovalLeavesThePackByteForByte) {
  ASSERT_EQ(Build("Annie", "1").status, 0);
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  // Reads the pack's raw bytes so comparisons cover the whole file.
  auto read_pack = [&] {
    std::ifstream in(Pack(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  };
  // Every failed removal must exit 3, give the expected message, leave the pack's bytes unchanged,
  // and leave no other file whose name starts with skinbase apart from the lock.
  auto expect_untouched = [&](const CommandResult& result, const std::string& before,
                              const char* says = "删除失败，皮肤包没有改动：") {
    EXPECT_EQ(result.status, 3) << result.output;
    EXPECT_NE(result.output.find(says), std::string::npos) << result.output;
    EXPECT_TRUE(read_pack() == before);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(install + "Game")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("skinbase", 0) == 0 && name != "skinbase.zip.lock") left.insert(name);
    }
    EXPECT_EQ(left, std::set<std::string>{"skinbase.zip"});
  };

  // The new pack cannot be written: files may grow to 8 blocks at most, and
  // the signal that would end the program instead is ignored.
  const std::string pack = read_pack();
  // ulimit -f caps the size of files that the shell's children write, and the trap makes the write
  // fail with an error instead of a signal, so the program reports "Cannot write the archive".
  const CommandResult full_disk = RunShell(
      "cd " + ShellQuote(root.string()) +
      " && trap '' XFSZ && ulimit -f 8 && env TMPDIR=" + ShellQuote((root / "tmp").string()) + " " +
      ShellQuote(testing::BuildDirectory() + "/skinpack-cli") + " --game-folder " +
      ShellQuote(install) + " --remove --champion Jinx </dev/null");
  expect_untouched(full_disk, pack);
  EXPECT_NE(full_disk.output.find("Cannot write the archive"), std::string::npos)
      << full_disk.output;

  // A build (or another removal) holds the pack's lock.
  const CommandResult locked =
      RunShell("cd " + ShellQuote(root.string()) + " && flock " + ShellQuote(Pack() + ".lock") +
               " env TMPDIR=" + ShellQuote((root / "tmp").string()) + " " +
               ShellQuote(testing::BuildDirectory() + "/skinpack-cli") + " --game-folder " +
               ShellQuote(install) + " --remove --champion Jinx </dev/null");
  // flock holds the pack's lock while it runs the program as its command, so the removal finds the
  // lock taken and exits 3 without touching the pack.
  EXPECT_EQ(locked.status, 3) << locked.output;
  EXPECT_NE(locked.output.find("另一次制作或删除正在改动这个皮肤包"), std::string::npos)
      << locked.output;
  EXPECT_TRUE(read_pack() == pack);

  const std::string not_zip = "not a zip archive";
  { std::ofstream(Pack(), std::ios::binary) << not_zip; }
  // A pack that is not a zip archive gives the damaged-pack message and stays as written.
  expect_untouched(Run({"--game-folder", install, "--remove", "--champion", "Jinx"}), not_zip,
                   "皮肤包已损坏");

  std::string without_separator = install;
  without_separator.pop_back();
  const CommandResult wrong =
      Run({"--game-folder", without_separator, "--remove", "--champion", "Jinx"});
  // A path error exits 1 before any removal is tried; afterwards --installed exits 3 on the
  // unreadable pack, and --remove without --champion exits 64.
  EXPECT_EQ(wrong.status, 1) << wrong.output;
  EXPECT_NE(wrong.output.find("路径错误"), std::string::npos);
  EXPECT_EQ(Run({"--game-folder", install, "--installed"}).status, 3);
  // Never on the default champion.
  EXPECT_EQ(Run({"--game-folder", install, "--remove"}).status, 64);
}

TEST_F(CliTest, VersionIsTheRepositorysTagOrCommit) {
  const CommandResult result = Run({"--version"});
  EXPECT_EQ(result.status, 0);
  // The source tree's exact tag, or else its first 12 commit hex digits, compared with the
  // program's output, newline included.
  const CommandResult tag = RunShell(
      "cd " + ShellQuote(SKINPACK_SOURCE_DIR) +
      " && (git describe --tags --exact-match HEAD 2>/dev/null || git rev-parse --short=12 HEAD)");
  if (tag.status != 0) GTEST_SKIP() << "no repository to compare with";
  // The build looks the version up afresh, so it is the checkout's own.
  EXPECT_EQ(result.output, tag.output);
}

// Changes one archive of the demo install the way disks and downloads damage
// them (python's zipfile, independent of the library under test).
constexpr char kDamageScript[] = R"PY(
import sys, zipfile
path, how = sys.argv[1], sys.argv[2]
skin = "DATA/Characters/Jinx/Skins/Skin01/"
data = bytearray(open(path, "rb").read())
if how == "truncated":
    data = data[: len(data) // 2]
elif how == "not-a-zip":
    data = bytearray(b"this is no zip archive\n" * 100)
elif how == "damaged":
    # Garbles the middle of one deflated entry's data.
    info = zipfile.ZipFile(path).getinfo(skin + "Jinx_Skin01.skn")
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    middle = start + info.compress_size // 2
    for i in range(middle, middle + 64):
        data[i] ^= 0x5A
elif how in ("crc", "Everything is Ok.crc"):
    # A stored entry whose bytes no longer match its CRC.
    name = skin + ("Jinx_Skin01_Extra.dds" if how == "crc" else "Everything is Ok.dds")
    with zipfile.ZipFile(path, "a") as z:
        z.writestr(zipfile.ZipInfo(name), b"x" * 4000)
    data = bytearray(open(path, "rb").read())
    info = zipfile.ZipFile(path).getinfo(name)
    data[info.header_offset + 30 + len(info.filename.encode()) + 100] ^= 1
else:
    # An entry under the given name in the skin's folder.
    with zipfile.ZipFile(path, "a") as z:
        z.writestr(skin + how, b"unsafe")
    data = bytearray(open(path, "rb").read())
open(path, "wb").write(bytes(data))
)PY";

// Files in the game's Game folder whose names start with the pack's.
std::set<std::string> PackFiles(const std::string& install) {
  // Every name starting with "skinbase.zip", including the lock file and any partial pack.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(install + "Game")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("skinbase.zip", 0) == 0) names.insert(name);
  }
  return names;
}

TEST_F(CliTest, ArchiveThatCannotBeReadWholeStopsTheBuildBeforeThePack) {
  constexpr char kDamaged[] = "游戏压缩包已损坏：请用游戏自带的修复功能";
  constexpr char kUnsafe[] = "游戏压缩包里有不安全的文件名，已拒绝解压";
  // Each case names one damage, a reason text the tool reports and the message the program must
  // show.
  struct Case {
    const char* damage;
    const char* reason;
    const char* says;
  } cases[] = {
      {"truncated", "Cannot open the file as a zip archive", kDamaged},
      {"not-a-zip", "Cannot open the file as a zip archive", kDamaged},
      {"damaged", "Jinx_Skin01.skn", kDamaged},
      {"crc", "CRC error", kDamaged},
      // The success line within an entry's name fakes no success.
      {"Everything is Ok.crc", "Everything is Ok.dds", kDamaged},
      {"../../../../Escaped.dds", "path leaves the output folder", kUnsafe},
      {"CON.dds", "Windows device name", kUnsafe},
      {"Particles/lpt1", "Windows device name", kUnsafe},
      {"Ends with a dot.", "name ends with a dot or a blank", kUnsafe},
  };
  const std::string pristine = (root / "Jinx.zip.pristine").string();
  // A copy of the intact archive, so each case starts again from the undamaged Jinx.zip.
  fs::copy_file(install + "Game/Jinx.zip", pristine);
  { std::ofstream(Pack()) << "an earlier pack"; }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    fs::copy_file(pristine, install + "Game/Jinx.zip", fs::copy_options::overwrite_existing);
    // The heredoc delimiter is quoted, so the shell hands the script to python unexpanded, and
    // "python3 -" reads it from standard input.
    const CommandResult damage =
        RunShell("python3 - " + ShellQuote(install + "Game/Jinx.zip") + " " + ShellQuote(c.damage) +
                 " <<'EOF'\n" + kDamageScript + "EOF\n");
    ASSERT_EQ(damage.status, 0) << damage.output;

    const CommandResult result = Build("Jinx", "1");
    // Every case stops the build with status 3, names the archive in backslash form and gives the
    // reason, without the finished-build message.
    EXPECT_EQ(result.status, 3) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(install + "Game\\Jinx.zip"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    // The "Everything is Ok" case passes only if the program does not treat that text inside an
    // entry's name as the tool's success line.
    EXPECT_EQ(result.output.find("使用时间"), std::string::npos) << result.output;
    std::ifstream in(Pack());
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "an earlier pack");
    // What the build had extracted is gone again.
    EXPECT_FALSE(fs::exists(root / "tmp" / "Characterskin"));
    EXPECT_FALSE(fs::exists(root / "Escaped.dds"));
  }
}

// A small file system for the work folder, mounted for one test.
class SmallFileSystem {
 public:
  // Mounting usually needs root; mounted_ records the result, and error_ keeps the output for the
  // skip message.
  explicit SmallFileSystem(const fs::path& where) : where_(where) {
    fs::create_directories(where);
    const CommandResult mounted =
        RunShell("mount -t tmpfs -o size=256k skinpack-test " + ShellQuote(where.string()));
    mounted_ = mounted.status == 0;
    error_ = mounted.output;
  }
  ~SmallFileSystem() {
    // Unmounts only what this object mounted.
    if (mounted_) RunShell("umount " + ShellQuote(where_.string()));
  }
  // Copying is deleted so that a single destructor does the unmounting.
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  fs::path where_;
  bool mounted_ = false;
  std::string error_;
};

TEST_F(CliTest, FullDiskStopsTheBuildAndGivesTheSpaceBack) {
  const fs::path small = root / "small";
  SmallFileSystem file_system(small);
  if (!file_system.mounted()) {
    GTEST_SKIP() << "mounting a small tmpfs needs root: " << file_system.error();
  }
  { std::ofstream(Pack()) << "an earlier pack"; }
  // TMPDIR points to the small mount, so extraction runs out of space while the pack's folder
  // still has room.
  const CommandResult result = Run({"--game-folder", install, "--champion", "Jinx", "--skin", "1"},
                                   "", "TMPDIR=" + ShellQuote(small.string()));
  EXPECT_EQ(result.status, 3) << result.output;
  // The work folder's disk is named, with about what the extraction needs.
  EXPECT_NE(result.output.find("磁盘空间不足：" + small.string() + "\\Characterskin\\\n"
                               "所在的磁盘还需要大约 "),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(" MB 空闲空间"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("(Cannot write file"), std::string::npos) << result.output;
  std::ifstream in(Pack());
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "an earlier pack");
  // Only the empty lock file is left on the small disk.
  EXPECT_EQ(Snapshot(small), (std::map<std::string, std::string>{{"Characterskin.lock", ""}}));
}

TEST_F(CliTest, NothingFromAnEarlierBuildReachesThePack) {
  const fs::path work = root / "tmp" / "Characterskin";
  const fs::path stale = work / "DATA/Characters/Jinx/Skins/Base";
  // A leftover work folder with a hidden file and a stale model from an earlier build, which must
  // both be cleared before extraction.
  fs::create_directories(stale);
  { std::ofstream(stale / ".thumbs") << "hidden"; }
  { std::ofstream(stale / "Jinx_Stale.skn") << "stale"; }
  const CommandResult result = Build("Jinx", "1");
  ASSERT_EQ(result.status, 0) << result.output;
  const auto entries = ZipEntries(Pack());
  EXPECT_TRUE(Has(entries, std::string(kJinx) + "Jinx_Skin01.skn"));
  EXPECT_FALSE(Has(entries, std::string(kJinx) + ".thumbs"));
  EXPECT_FALSE(Has(entries, std::string(kJinx) + "Jinx_Stale.skn"));
  // The Skin01 folder from extraction is gone after the rename to Base.
  EXPECT_FALSE(fs::exists(work / "DATA/Characters/Jinx/Skins/Skin01"));
}

TEST_F(CliTest, WorkFolderThatCannotBeClearedStopsTheBuild) {
  // A name GBK cannot spell: the program can neither open nor delete it.
  const fs::path work = root / "tmp" / "Characterskin";
  // The work folder holds a file whose name the program cannot handle.
  fs::create_directories(work / "DATA");
  { std::ofstream(work / "DATA" / "\xF0\x9F\x98\x80.dds") << "kept"; }
  { std::ofstream(Pack()) << "an earlier pack"; }
  const CommandResult result = Build("Jinx", "1");
  EXPECT_EQ(result.status, 3) << result.output;
  EXPECT_NE(result.output.find("无法清空工作文件夹，皮肤包未制作。没能删除："), std::string::npos)
      << result.output;
  // The undeletable name is reported with a question mark standing in its place, and the pack
  // stays untouched.
  EXPECT_NE(result.output.find("DATA\\?.dds"), std::string::npos) << result.output;
  std::ifstream in(Pack());
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "an earlier pack");
}

TEST_F(CliTest, BuildFindingThePackOrWorkFolderLockedChangesNothing) {
  const fs::path work = root / "tmp" / "Characterskin";
  fs::create_directories(work);
  { std::ofstream(work / "earlier.txt") << "earlier"; }
  { std::ofstream(Pack()) << "an earlier pack"; }
  for (const std::string& lock_file :
       {Pack() + ".lock", (root / "tmp" / "Characterskin.lock").string()}) {
    SCOPED_TRACE(lock_file);
    bool held = false;
    // This test process takes the lock first; lock keeps holding it until the end of the
    // iteration, so the build runs while it is held.
    const auto lock = platform::TryLockFile(testing::FromNative(lock_file), &held);
    ASSERT_NE(lock, nullptr);
    const CommandResult result = Build("Jinx", "1");
    EXPECT_EQ(result.status, 3) << result.output;
    EXPECT_NE(result.output.find("另一个皮肤包正在制作中"), std::string::npos) << result.output;
    std::ifstream in(Pack());
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "an earlier pack");
    // Neither the pack nor the work folder was changed, so the lock is checked before the work
    // folder is cleared.
    EXPECT_TRUE(fs::exists(work / "earlier.txt")) << "the work folder was cleared";
  }
}

TEST_F(CliTest, TwoBuildsAtOnceNeverLoseASkin) {
  // With one work folder, and with one each: both share the pack.
  for (const bool shared_work_folder : {true, false}) {
    SCOPED_TRACE(shared_work_folder ? "one work folder" : "two work folders");
    fs::remove(Pack());
    const std::string program = ShellQuote(testing::BuildDirectory() + "/skinpack-cli");
    std::string script;
    for (const char* champion : {"Jinx", "Annie"}) {
      // The shared case gives both builds the same TMPDIR; otherwise each champion gets its own
      // temp folder.
      const fs::path temp = root / (shared_work_folder ? "tmp" : std::string("tmp-") + champion);
      fs::create_directories(temp);
      // Each build runs in the background and writes its output to a .out file and its exit status
      // to a .status file, and wait collects both builds.
      script += "(env TMPDIR=" + ShellQuote(temp.string()) + " " + program + " --game-folder " +
                ShellQuote(install) + " --champion " + champion + " > " +
                ShellQuote((root / champion).string()) + ".out 2>&1; echo $? > " +
                ShellQuote((root / champion).string()) + ".status) & ";
    }
    ASSERT_EQ(RunShell(script + "wait").status, 0);
    const auto entries = ZipEntries(Pack());
    int made = 0;
    for (const char* champion : {"Jinx", "Annie"}) {
      std::ifstream status_file(root / (std::string(champion) + ".status"));
      // -1 stays if the status file could not be read, which then fails the check for status 3.
      int status = -1;
      status_file >> status;
      std::ifstream output_file(root / (std::string(champion) + ".out"));
      const std::string output((std::istreambuf_iterator<char>(output_file)), {});
      const std::string skn =
          "DATA/Characters/" + std::string(champion) + "/Skins/Base/" + champion + "_Skin01.skn";
      // A build that reports success must have its skin in the final pack; any other build must
      // have given up with the busy message.
      if (status == 0) {
        ++made;
        EXPECT_TRUE(Has(entries, skn)) << champion << " was reported made but is missing";
      } else {
        EXPECT_EQ(status, 3) << output;
        EXPECT_NE(output.find("另一个皮肤包正在制作中"), std::string::npos) << output;
      }
    }
    // At least one of the two builds has to succeed.
    EXPECT_GE(made, 1);
  }
}

// Starts a build of Jinx skin 1 onto a large earlier pack, waits until the
// compression has written part of the pack and sends the signal. Returns the
// exit status and the output.
CommandResult SignalDuringCompression(const std::string& program, const std::string& install,
                                      const fs::path& root, const char* signal) {
  // Polls the output every 10 ms, at most 3000 times, for progress text with a nonzero first
  // digit, then sends the signal. wait returns the program's status, and the captured output is
  // printed so the caller gets both.
  const std::string out = ShellQuote((root / "signalled.out").string());
  const std::string script = "env TMPDIR=" + ShellQuote((root / "tmp").string()) + " " + program +
                             " --game-folder " + ShellQuote(install) + " > " + out +
                             " 2>&1 & pid=$!; " +
                             "for i in $(seq 1 3000); do grep -q '打包中 [1-9]' " + out +
                             " && break; sleep 0.01; done; kill -" + signal +
                             " $pid; wait $pid; status=$?; cat " + out + "; exit $status";
  return RunShell(script);
}

TEST_F(CliTest, InterruptDuringCompressionKeepsTheOldPackAndLeavesNoPartialFile) {
  // About 190 MB to copy: the compression runs long enough to be interrupted.
  const CommandResult made = RunShell(
      "python3 -c 'import os, sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
      "    for i in range(6): z.writestr(\"old/big%d.bin\" % i, os.urandom(32 << 20))' " +
      ShellQuote(Pack()));
  // Six entries of random data, 32 MB each, cannot be compressed, so copying them keeps the
  // compression running long enough to catch.
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string before = Sha256(Pack());
  const std::string program = ShellQuote(testing::BuildDirectory() + "/skinpack-cli");

  // Ctrl-C, and the termination request a desktop sends at log-off.
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    const CommandResult interrupted = SignalDuringCompression(program, install, root, signal);
    // INT and TERM each give status 3, the interrupted message, an unchanged pack and no partial
    // file.
    EXPECT_EQ(interrupted.status, 3) << interrupted.output;
    EXPECT_NE(interrupted.output.find("已中断，皮肤包未制作"), std::string::npos)
        << interrupted.output;
    EXPECT_EQ(Sha256(Pack()), before);
    EXPECT_EQ(PackFiles(install), (std::set<std::string>{"skinbase.zip", "skinbase.zip.lock"}));
  }

  // A killed build leaves its partial pack behind; the next build removes it,
  // and only it.
  const CommandResult killed = SignalDuringCompression(program, install, root, "KILL");
  // After KILL the old pack is still intact, but one partial file whose name starts with
  // "skinbase.zip.~lzma-" is left.
  EXPECT_NE(killed.status, 0) << killed.output;
  EXPECT_EQ(Sha256(Pack()), before);
  std::set<std::string> left = PackFiles(install);
  left.erase("skinbase.zip");
  left.erase("skinbase.zip.lock");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->rfind("skinbase.zip.~lzma-", 0), 0u) << *left.begin();
  // Names that only resemble partial packs, with a different digit count or hex letters, belong to
  // the user and must outlast the next build's cleanup.
  for (const char* user_file :
       {"skinbase.zip.backup", "skinbase.zip.~lzma-1234567.partial",
        "skinbase.zip.~lzma-0123456789.partial", "skinbase.zip.~lzma-ABCDEF01.partial"}) {
    std::ofstream(install + "Game/" + user_file) << "the user's";
  }
  // The next build removes only the killed build's partial file and keeps the old pack's entries,
  // big5.bin among them.
  ASSERT_EQ(Build("Zyra", "1").status, 0);
  EXPECT_EQ(PackFiles(install),
            (std::set<std::string>{"skinbase.zip", "skinbase.zip.lock", "skinbase.zip.backup",
                                   "skinbase.zip.~lzma-1234567.partial",
                                   "skinbase.zip.~lzma-0123456789.partial",
                                   "skinbase.zip.~lzma-ABCDEF01.partial"}));
  EXPECT_TRUE(Has(ZipEntries(Pack()), "old/big5.bin"));
}


// An earlier pack: a small zip archive of someone else's making.
CommandResult MakeSmallPack(const std::string& path) {
  // A pack with a single banner entry, written by python rather than by the program.
  return RunShell(
      "python3 -c 'import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], \"w\") as z: z.writestr(\"DATA/Skin.txt\", \"earlier\")' " +
      ShellQuote(path));
}

// Only root can switch to the ordinary user the next tests build as.
bool CanSwitchUser() {
  // setpriv must be on the PATH and the process must run as root.
  return geteuid() == 0 && RunShell("command -v setpriv >/dev/null").status == 0;
}
// Prefix that runs the quoted command through sh -c under user and group 65534, with no
// supplementary groups.
constexpr char kNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c ";

class CliUserTest : public CliTest {
 protected:
  void SetUp() override {
    // The base fixture's install is made before the skip check, so a skipped test still had its
    // setup done.
    CliTest::SetUp();
    if (!CanSwitchUser()) GTEST_SKIP() << "switching users needs root and setpriv";
    // A temp folder users share, sticky as /tmp is.
    shared = root / "shared-tmp";
    fs::create_directories(shared);
    // All permissions plus the sticky bit: every user can create files there, and only the owner
    // may remove them.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    // The programs run from a copy the other user can reach: the build folder
    // may sit where that user may not go (a home folder of mode 700).
    program = root / "program";
    fs::create_directories(program);
    // The program and its shared library are copied together into a folder the other user can
    // reach.
    for (const char* name : {"skinpack-cli", "Lzma.so"}) {
      fs::copy_file(fs::path(testing::BuildDirectory()) / name, program / name);
    }
  }
  CommandResult BuildAs(bool nobody, const char* champion) {
    const std::string command =
        "env TMPDIR=" + ShellQuote(shared.string()) + " " +
        ShellQuote((program / "skinpack-cli").string()) + " --game-folder " +
        ShellQuote(install) + " --champion " + champion + " </dev/null";
    // With nobody false the command runs as the current user, root.
    return RunShell(nobody ? kNobody + ShellQuote(command) : command);
  }
  fs::path shared;
  fs::path program;
};

TEST_F(CliUserTest, RootThenAnOrdinaryUserBothBuild) {
  // The Game folder gets all permissions, so the other user can write the pack there.
  fs::permissions(install + "Game", fs::perms::all);
  ASSERT_EQ(BuildAs(false, "Annie").status, 0);
  // Root's lock files and work folder stay; the user locks them read-only
  // and works in a folder of their own.
  const CommandResult second = BuildAs(true, "Jinx");
  EXPECT_EQ(second.status, 0) << second.output;
  const auto entries = ZipEntries(Pack());
  EXPECT_TRUE(Has(entries, "DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn"));
  EXPECT_TRUE(Has(entries, std::string(kJinx) + "Jinx_Skin01.skn"));
  // The other user's work folder takes the user id as a suffix, because root's Characterskin
  // folder stays in the shared temp folder.
  EXPECT_TRUE(fs::exists(shared / "Characterskin-65534"));
  // And root again, after the user.
  EXPECT_EQ(BuildAs(false, "Zyra").status, 0);
}

TEST_F(CliUserTest, PackFolderTheUserCannotWriteFailsHonestly) {
  // An entry whose name holds the success line, undamaged: the build gets as
  // far as writing the pack, which this user may not.
  const CommandResult added = RunShell(
      "python3 -c 'import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], \"a\") as z:\n"
      "    z.writestr(\"DATA/Characters/Jinx/Skins/Skin01/Everything is Ok.dds\", \"ok\")' " +
      ShellQuote(install + "Game/Jinx.zip"));
  ASSERT_EQ(added.status, 0) << added.output;
  ASSERT_EQ(MakeSmallPack(Pack()).status, 0);
  const std::string before = Sha256(Pack());
  { std::ofstream(Pack() + ".lock"); }
  const CommandResult result = BuildAs(true, "Jinx");
  EXPECT_EQ(result.status, 3) << result.output;
  // The permission message names the Game folder, and the pack and its folder stay as they were.
  EXPECT_NE(result.output.find("没有权限写入皮肤包所在的文件夹"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(install + "Game\\"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("使用时间"), std::string::npos) << result.output;
  EXPECT_EQ(Sha256(Pack()), before);
  EXPECT_EQ(PackFiles(install), (std::set<std::string>{"skinbase.zip", "skinbase.zip.lock"}));
}

TEST_F(CliTest, FullDiskWhileWritingThePackNamesItsFolder) {
  const fs::path small = root / "small";
  fs::create_directories(small);
  // An 8 MB tmpfs holds a whole demo install, and filling it leaves the game's disk without room.
  const CommandResult mounted =
      RunShell("mount -t tmpfs -o size=8m skinpack-test " + ShellQuote(small.string()));
  if (mounted.status != 0) GTEST_SKIP() << "mounting a tmpfs needs root: " << mounted.output;
  // The destructor unmounts on every way out of the test, including a failed ASSERT.
  struct Unmount {
    std::string where;
    ~Unmount() { RunShell("umount " + ShellQuote(where)); }
  } unmount{small.string()};
  const std::string game = testing::MakeDemoInstall((small / "demo").string());
  ASSERT_FALSE(game.empty());
  const std::string pack = game + "Game/skinbase.zip";
  ASSERT_EQ(MakeSmallPack(pack).status, 0);
  const std::string before = Sha256(pack);
  { std::ofstream(pack + ".lock"); }
  // Nothing left on the game's disk.
  RunShell("dd if=/dev/zero of=" + ShellQuote((small / "filler").string()) +
           " bs=4k 2>/dev/null");
  // The work folder stays under root/tmp on the normal disk, so extraction succeeds and only
  // writing the pack runs out of space.
  const CommandResult result =
      Run({"--game-folder", game, "--champion", "Jinx", "--skin", "1"});
  EXPECT_EQ(result.status, 3) << result.output;
  // This time the message names the Game folder and passes on the system's "No space left on
  // device".
  EXPECT_NE(result.output.find("磁盘空间不足：" + game + "Game\\\n所在的磁盘还需要大约 "),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("No space left on device"), std::string::npos) << result.output;
  EXPECT_EQ(Sha256(pack), before);
  EXPECT_EQ(PackFiles(game), (std::set<std::string>{"skinbase.zip", "skinbase.zip.lock"}));
}

TEST_F(CliTest, MissingTempFolderIsNamed) {
  { std::ofstream(Pack()) << "an earlier pack"; }
  const fs::path missing = root / "no-such-temp";
  // TMPDIR names a folder that does not exist.
  const CommandResult result = Run({"--game-folder", install, "--champion", "Jinx"}, "",
                                   "TMPDIR=" + ShellQuote(missing.string()));
  EXPECT_EQ(result.status, 3) << result.output;
  EXPECT_NE(result.output.find("临时文件夹不存在或不能写入"), std::string::npos) << result.output;
  // The message names TEMP and the folder, in backslash form with a trailing separator.
  EXPECT_NE(result.output.find("TEMP"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(missing.string() + "\\"), std::string::npos) << result.output;
  std::ifstream in(Pack());
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "an earlier pack");
}

TEST_F(CliTest, ReadOnlyPackStaysReadOnlyAfterAnUpdate) {
  ASSERT_EQ(Build("Annie", "1").status, 0);
  // The pack is made read-only for everyone; the next build must still replace it and give the new
  // pack the same permissions.
  fs::permissions(Pack(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  EXPECT_TRUE(Has(ZipEntries(Pack()), std::string(kJinx) + "Jinx_Skin01.skn"));
  EXPECT_EQ(fs::status(Pack()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(CliTest, LinkedArchivesAndPacksAreReadThroughTheLink) {
  // A game archive that is a link to a file elsewhere.
  fs::create_directories(root / "elsewhere");
  fs::rename(install + "Game/Jinx.zip", root / "elsewhere" / "Jinx.zip");
  // The archive is read through the symlink, as the origin line shows.
  fs::create_symlink(root / "elsewhere" / "Jinx.zip", install + "Game/Jinx.zip");
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  ExpectOrigins({{std::string(kJinx) + "Jinx_Skin01.skn",
                  "Jinx.zip:DATA/Characters/Jinx/Skins/Skin01/Jinx_Skin01.skn"}});

  // A pack that is a link: listed through it; a build replaces the link by
  // the new pack, and the file it pointed to stays as it was.
  const fs::path kept = root / "elsewhere" / "skinbase.zip";
  fs::rename(Pack(), kept);
  // The pack itself becomes a link: --installed reads through it, and a build replaces the link
  // with a real file while the linked file stays byte for byte.
  fs::create_symlink(kept, Pack());
  const std::string before = Sha256(kept.string());
  const CommandResult installed = Run({"--game-folder", install, "--installed"});
  EXPECT_EQ(installed.status, 0) << installed.output;
  EXPECT_NE(installed.output.find("Jinx 1"), std::string::npos) << installed.output;
  ASSERT_EQ(Build("Annie", "1").status, 0);
  EXPECT_FALSE(fs::is_symlink(Pack()));
  const auto entries = ZipEntries(Pack());
  EXPECT_TRUE(Has(entries, std::string(kJinx) + "Jinx_Skin01.skn"));
  EXPECT_TRUE(Has(entries, "DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn"));
  EXPECT_EQ(Sha256(kept.string()), before);

  // A link that leads nowhere is no pack.
  fs::remove(Pack());
  fs::create_symlink(root / "nowhere.zip", Pack());
  // A link to a missing file counts as no pack, so both commands exit 2.
  EXPECT_EQ(Run({"--game-folder", install, "--installed"}).status, 2);
  EXPECT_EQ(Run({"--game-folder", install, "--remove", "--champion", "Jinx"}).status, 2);
}

TEST_F(CliTest, RemoveWithoutAPackLeavesNoLockFile) {
  const CommandResult result = Run({"--game-folder", install, "--remove", "--champion", "Jinx"});
  EXPECT_EQ(result.status, 2) << result.output;
  // A removal that finds no pack must not create a lock file either.
  EXPECT_TRUE(PackFiles(install).empty());
}

TEST_F(CliTest, InterruptedRemovalKeepsThePackAndLeavesNoPartialFile) {
  // About 190 MB to copy: the removal runs long enough to be interrupted.
  const CommandResult made = RunShell(
      "python3 -c 'import os, sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
      "    for i in range(6): z.writestr(\"old/big%d.bin\" % i, os.urandom(32 << 20))' " +
      ShellQuote(Pack()));
  ASSERT_EQ(made.status, 0) << made.output;
  // Jinx is added on top of the large pack, so the removal has 192 MB of data to copy.
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  const std::string before = Sha256(Pack());
  const std::string program = ShellQuote(testing::BuildDirectory() + "/skinpack-cli");
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    const std::string out = ShellQuote((root / "removal.out").string());
    // Signalled once the new pack is being written.
    const CommandResult interrupted = RunShell(
        "env TMPDIR=" + ShellQuote((root / "tmp").string()) + " " + program + " --game-folder " +
        ShellQuote(install) + " --remove --champion Jinx > " + out +
        " 2>&1 & pid=$!; for i in $(seq 1 3000); do ls " + ShellQuote(install + "Game") +
        " | grep -q 'lzma-' && break; sleep 0.005; done; kill -" + signal +
        " $pid; wait $pid; status=$?; cat " + out + "; exit $status");
    EXPECT_EQ(interrupted.status, 3) << interrupted.output;
    EXPECT_NE(interrupted.output.find("已中断，皮肤包没有改动"), std::string::npos)
        << interrupted.output;
    EXPECT_EQ(Sha256(Pack()), before);
    // The interrupted removal leaves the pack unchanged and takes its partial file away again.
    EXPECT_EQ(PackFiles(install), (std::set<std::string>{"skinbase.zip", "skinbase.zip.lock"}));
  }
}

}  // namespace
}  // namespace skinpack
#endif
