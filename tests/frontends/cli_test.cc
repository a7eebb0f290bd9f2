// End-to-end: skinpack-cli on a fresh demo game install, packs read back with
// unzip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

constexpr char kJinx[] = "DATA/Characters/Jinx/Skins/Base/";
constexpr char kJinxSfx[] = "DATA/Sounds/Wwise/SFX/Characters/Jinx/Skins/Base/";
constexpr char kJinxVo[] = "DATA/Sounds/Wwise/VO/zh_CN/Characters/Jinx/Skins/Base/";

// Every file under a folder with its size and content, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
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
  const std::size_t end = content.find('\n');
  return content.substr(0, end == std::string::npos ? content.size() : end);
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::Native(scratch.path()));
    install = testing::MakeDemoInstall((root / "demo").string());
    ASSERT_FALSE(install.empty());
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "home");
  }

  // Runs the program in `cwd` (default: the scratch folder) with its own
  // TMPDIR and HOME.
  CommandResult Run(const std::vector<std::string>& arguments, const std::string& cwd = "",
                    const std::string& environment = "") {
    std::string command = "cd " + ShellQuote(cwd.empty() ? root.string() : cwd) +
                          " && env TMPDIR=" + ShellQuote((root / "tmp").string()) +
                          " HOME=" + ShellQuote((root / "home").string()) + " " + environment +
                          " " + ShellQuote(testing::BuildDirectory() + "/skinpack-cli");
    for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
    return RunShell(command + " </dev/null");
  }
  CommandResult Build(const std::string& champion, const std::string& skin) {
    return Run({"--game-folder", install, "--champion", champion, "--skin", skin});
  }
  std::string Pack() const { return install + "Game/skinbase.zip"; }
  std::string Content(const std::string& entry) const { return ZipEntry(Pack(), entry); }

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

  const std::string j = kJinx;
  const std::string mine = "DATA/Characters/JinxMine/Skins/Base/";
  const std::vector<std::string> expected = {
      "DATA/Characters/Jinx/Skin.txt",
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
  std::vector<std::string> sorted_expected = expected;
  std::sort(sorted_expected.begin(), sorted_expected.end());
  EXPECT_EQ(FilesOnly(ZipEntries(Pack())), sorted_expected);

  // Each file came from the archive the route names, under its skin name.
  const std::string skin01 = "DATA/Characters/Jinx/Skins/Skin01/";
  EXPECT_EQ(Origin(Content(j + "Base.inibin")),
            "skinpack demo Characters.zip:" + skin01 + "Skin01.inibin");
  EXPECT_EQ(Origin(Content(j + "JinxLoadScreen.dds")),
            "skinpack demo Characters.zip:" + skin01 + "Jinxloadscreen_1.dds");
  EXPECT_EQ(Origin(Content(j + "Jinx_Skin01.skn")),
            "skinpack demo Jinx.zip:" + skin01 + "Jinx_Skin01.skn");
  EXPECT_EQ(Origin(Content(j + "Particles/Jinx_Base_Q_Mis.troybin")),
            "skinpack demo Jinx.zip:" + skin01 + "Particles/Jinx_Skin01_Q_Mis.troybin");
  EXPECT_EQ(
      Origin(Content(j + "Particles/Jinx_base_recall_start_sound.troybin")),
      "skinpack demo Jinx.zip:" + skin01 + "Particles/Jinx_skin01_recall_start_sound.troybin");
  EXPECT_EQ(Origin(Content(mine + "JinxMine_Skin01_Trap.skn")),
            "skinpack demo CharacterSkins2.zip:DATA/Characters/JinxMine/Skins/Skin01/"
            "JinxMine_Skin01_Trap.skn");
  EXPECT_EQ(Origin(Content(mine + "JinxMine_Skin01_TX_CM.dds")),
            "skinpack demo CharacterTextures1.zip:DATA/Characters/JinxMine/Skins/Skin01/"
            "JinxMine_Skin01_TX_CM.dds");
  EXPECT_EQ(Origin(Content(std::string(kJinxVo) + "Jinx_Base_VO_audio.wpk")),
            "skinpack demo loose:Game/DATA/Sounds/Wwise/VO/zh_CN/Characters/Jinx/Skins/"
            "Skin01/Jinx_Skin01_VO_audio.wpk");
  const std::string banner = Content("DATA/Skin.txt");
  EXPECT_EQ(banner.size(), 69u);
  EXPECT_EQ(banner.substr(67), ")!");
  EXPECT_EQ(Content("DATA/Characters/Jinx/Skin.txt"), banner);
  // A whole file, not just its first line.
  std::ifstream loose(install +
                          "Game/DATA/Sounds/Wwise/SFX/Characters/Jinx/Skins/Skin01/"
                          "Jinx_Skin01_SFX_audio.bnk",
                      std::ios::binary);
  std::ostringstream loose_content;
  loose_content << loose.rdbuf();
  EXPECT_EQ(Content(std::string(kJinxSfx) + "Jinx_Base_SFX_audio.bnk"), loose_content.str());

  // The work folder is left filled.
  const fs::path work = root / "tmp" / "Characterskin";
  EXPECT_TRUE(fs::is_directory(work / "DATA/Characters/Jinx/Skins/Base/Particles"));
  EXPECT_TRUE(fs::is_regular_file(work / "DATA/Skin.txt"));
}

TEST_F(CliTest, SecondBuildAddsToThePack) {
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  const CommandResult second = Build("Jinx", "2");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("神龙烈焰 金克丝"), std::string::npos);
  const auto entries = FilesOnly(ZipEntries(Pack()));
  // Same names are replaced by skin 2's files; skin 1's other files stay.
  EXPECT_EQ(Origin(Content(std::string(kJinx) + "Base.inibin")),
            "skinpack demo Characters.zip:DATA/Characters/Jinx/Skins/Skin02/Skin02.inibin");
  EXPECT_TRUE(Has(entries, std::string(kJinx) + "Jinx_Skin01.skn"));
  EXPECT_TRUE(Has(entries, std::string(kJinx) + "Jinx_Skin02.skn"));
  EXPECT_TRUE(Has(entries, std::string(kJinx) + "Jinx_Skin01_Zap.dds"));
  // The second build started from an empty work folder.
  EXPECT_FALSE(
      fs::exists(root / "tmp/Characterskin/DATA/Characters/Jinx/Skins/Base" / "Jinx_Skin01.skn"));
}

TEST_F(CliTest, ZyraTakesTheHintedNumberedArchives) {
  const CommandResult result = Build("Zyra", "1");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string z = "DATA/Characters/Zyra/Skins/Base/";
  const auto entries = FilesOnly(ZipEntries(Pack()));
  EXPECT_EQ(Origin(Content(z + "Zyra_Skin01.skn")),
            "skinpack demo CharacterSkins3.zip:DATA/Characters/Zyra/Skins/Skin01/Zyra_Skin01.skn");
  EXPECT_EQ(Origin(Content(z + "Zyra_Skin01_TX_CM.dds")),
            "skinpack demo CharacterTextures2.zip:DATA/Characters/Zyra/Skins/Skin01/"
            "Zyra_Skin01_TX_CM.dds");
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
  EXPECT_EQ(Origin(Content(tibbers + "AnnieTibbers_Skin01.skn")),
            "skinpack demo CharacterSkins1.zip:DATA/Characters/AnnieTibbers/Skins/Skin01/"
            "AnnieTibbers_Skin01.skn");
  EXPECT_EQ(Origin(Content(tibbers + "AnnieTibbers_Skin01_TX_CM.dds")),
            "skinpack demo CharacterTextures.zip:DATA/Characters/AnnieTibbers/Skins/Skin01/"
            "AnnieTibbers_Skin01_TX_CM.dds");
  EXPECT_TRUE(Has(entries, tibbers + "Base.inibin"));
  EXPECT_EQ(Origin(Content("DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn")),
            "skinpack demo CharacterSkins.zip:DATA/Characters/Annie/Skins/Skin01/"
            "Annie_Skin01.skn");
  // The SFX audio bank is missing: its events bank is not copied either.
  for (const std::string& entry : entries) {
    EXPECT_EQ(entry.find("/SFX/"), std::string::npos) << entry;
  }
  EXPECT_TRUE(Has(entries,
                  "DATA/Sounds/Wwise/VO/zh_CN/Characters/Annie/Skins/Base/"
                  "Annie_Base_VO_audio.wpk"));
}

TEST_F(CliTest, RammusCompanionValueIsOneNameWithItsComma) {
  const CommandResult result = Build("Rammus", "1");
  ASSERT_EQ(result.status, 0) << result.output;
  const auto entries = FilesOnly(ZipEntries(Pack()));
  EXPECT_TRUE(Has(entries, "DATA/Characters/Rammus/Skins/Base/Rammus_Skin01.skn"));
  EXPECT_TRUE(Has(entries, "DATA/Characters/Rammus/Skins/Base/Base.inibin"));
  // No unit is named "RammusDBC,RammusPB", so neither unit's files come along.
  for (const std::string& entry : entries) {
    EXPECT_EQ(entry.find("RammusDBC"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("RammusPB"), std::string::npos) << entry;
  }
}

TEST_F(CliTest, WithoutAHintsFileEveryChampionMapsToTheUnnumberedArchives) {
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
      {{"--game-folder", install, "--champion", "jinx"}, 2, "别逗 没这个皮肤"},
      {{"--game-folder", install, "--champion", "Garen"},
       3,
       "游戏压缩包里没有找到这个皮肤的文件，皮肤包未制作"},
      {{"--bogus"}, 64, "Usage: skinpack-cli"},
      {{"--skin"}, 64, "--skin needs a value"},
      {{"--help"}, 0, "--game-folder TEXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << result.output;
  }
  EXPECT_FALSE(fs::exists(Pack()));
}

TEST_F(CliTest, OnATerminalTheCaptionBecomesAProgressBar) {
  // script(1) gives the program a terminal for its output.
  std::string command = "env TMPDIR=" + ShellQuote((root / "tmp").string()) + " " +
                        ShellQuote(testing::BuildDirectory() + "/skinpack-cli") +
                        " --game-folder=" + ShellQuote(install) + " --skin=2";
  const CommandResult result =
      RunShell("script -qec " + ShellQuote(command) + " /dev/null </dev/null");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::size_t bar = result.output.find("\r打包中 [");
  ASSERT_NE(bar, std::string::npos) << result.output;
  // The bar's line is ended before the closing message.
  const std::size_t message = result.output.find("使用时间 ");
  ASSERT_NE(message, std::string::npos) << result.output;
  EXPECT_LT(bar, message);
  EXPECT_EQ(result.output.find("打包中 ", message), std::string::npos);
  EXPECT_NE(result.output.substr(bar, message - bar).find('\n'), std::string::npos);
}

TEST_F(CliTest, FailedCompressionExitsThreeAndKeepsTheOldPack) {
  { std::ofstream(Pack()) << "not a zip archive"; }
  const CommandResult result = Build("Jinx", "1");
  EXPECT_EQ(result.status, 3) << result.output;
  EXPECT_NE(result.output.find("打包失败，皮肤包未制作："), std::string::npos) << result.output;
  std::ifstream in(Pack());
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not a zip archive");
}

TEST_F(CliTest, WritesNothingOutsideTheWorkFolderAndThePack) {
  const auto game_before = Snapshot(install);
  ASSERT_EQ(Build("Annie", "1").status, 0);
  auto game_after = Snapshot(install);
  ASSERT_EQ(game_after.erase("Game/skinbase.zip"), 1u);
  EXPECT_TRUE(game_before == game_after) << "the game folder changed";
  EXPECT_TRUE(Snapshot(root / "home").empty());
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(root / "tmp")) {
    top.insert(entry.path().filename().string());
  }
  EXPECT_EQ(top, (std::set<std::string>{"Characterskin"}));
}

TEST_F(CliTest, RelativeGameFolderIsTakenFromWhereTheCommandStarted) {
  const CommandResult result = Run({"--game-folder", "英雄联盟/"}, (root / "demo").string());
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(fs::exists(Pack()));
}

TEST_F(CliTest, DefaultGameFolderUnderWine) {
  // E:\Program Files\英雄联盟\ through the drive mapping of a Wine prefix.
  const fs::path drive = root / "drive_e";
  fs::create_directories(drive / "Program Files");
  fs::rename(fs::path(install), drive / "Program Files" / "英雄联盟");
  fs::create_directories(root / "wine" / "dosdevices");
  fs::create_directory_symlink(drive, root / "wine" / "dosdevices" / "e:");
  const CommandResult result = Run({}, "", "WINEPREFIX=" + ShellQuote((root / "wine").string()));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(fs::exists(drive / "Program Files" / "英雄联盟" / "Game" / "skinbase.zip"));
}

TEST_F(CliTest, ListFindsSkinsByInternalOrDisplayName) {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
    const CommandResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.output;
    if (!c.output.empty()) {
      EXPECT_EQ(result.output, c.output);
    }
  }
  // Without a filter: every skin of the table, champions in alphabetical order.
  const CommandResult all = Run({"--list"});
  ASSERT_EQ(all.status, 0) << all.output;
  EXPECT_EQ(std::count(all.output.begin(), all.output.end(), '\n'), 577);
  EXPECT_EQ(all.output.rfind("Aatrox 1 仲裁圣骑 亚托克斯\n", 0), 0u) << all.output.substr(0, 200);
  EXPECT_NE(all.output.find("Annie 8 “你看见过我的熊猫吗？”安妮\nAnnie 9 "), std::string::npos);
}

// Whether 7-Zip finds nothing wrong with the archive (true when it is missing).
bool SevenZipAccepts(const std::string& archive) {
  if (RunShell("command -v 7zz").status != 0) return true;
  const CommandResult result = RunShell("7zz t " + ShellQuote(archive));
  return result.status == 0 && result.output.find("Everything is Ok") != std::string::npos;
}

TEST_F(CliTest, RemoveTakesOutOneChampionAndTheLastOneTakesThePack) {
  ASSERT_EQ(Build("Annie", "1").status, 0);
  const auto annie_alone = FilesOnly(ZipEntries(Pack()));
  const std::string annie_skn = Content("DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn");
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  ASSERT_EQ(Build("Jinx", "2").status, 0);

  // The newest build's skin, where the file names show it.
  CommandResult installed = Run({"--game-folder", install, "--installed"});
  EXPECT_EQ(installed.status, 0) << installed.output;
  EXPECT_EQ(installed.output, "Annie 1 哥特萝莉 安妮\nJinx 2 神龙烈焰 金克丝\n");

  // Typed in another letter case; its companion JinxMine and its sound banks go too.
  const CommandResult removed = Run({"--game-folder", install, "--remove", "--champion", "jinx"});
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_NE(removed.output.find("已从皮肤包中删除 Jinx 的 "), std::string::npos) << removed.output;
  EXPECT_EQ(FilesOnly(ZipEntries(Pack())), annie_alone);
  EXPECT_EQ(Content("DATA/Characters/Annie/Skins/Base/Annie_Skin01.skn"), annie_skn);
  EXPECT_TRUE(SevenZipAccepts(Pack()));
  installed = Run({"--game-folder", install, "--installed"});
  EXPECT_EQ(installed.output, "Annie 1 哥特萝莉 安妮\n");

  const CommandResult again = Run({"--game-folder", install, "--remove", "--champion", "Jinx"});
  EXPECT_EQ(again.status, 2) << again.output;
  EXPECT_NE(again.output.find("皮肤包里没有这个英雄的文件"), std::string::npos) << again.output;
  EXPECT_EQ(FilesOnly(ZipEntries(Pack())), annie_alone);

  // Names that would reach other champions' folders take nothing.
  for (const char* champion : {"", "*", "Ann?e", "..", "Annie\\..\\Annie"}) {
    SCOPED_TRACE(champion);
    EXPECT_EQ(Run({"--game-folder", install, "--remove", "--champion", champion}).status, 2);
  }
  EXPECT_EQ(FilesOnly(ZipEntries(Pack())), annie_alone);

  const CommandResult last = Run({"--game-folder", install, "--remove", "--champion", "Annie"});
  EXPECT_EQ(last.status, 0) << last.output;
  EXPECT_NE(last.output.find("皮肤包已删除"), std::string::npos) << last.output;
  EXPECT_FALSE(fs::exists(Pack()));
  // Nothing but the game's own files is left behind (and the pack's lock file).
  for (const auto& entry : fs::directory_iterator(install + "Game")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find("skinbase") == std::string::npos || name == "skinbase.zip.lock")
        << name;
  }

  installed = Run({"--game-folder", install, "--installed"});
  EXPECT_EQ(installed.status, 2) << installed.output;
  EXPECT_EQ(Run({"--game-folder", install, "--remove", "--champion", "Annie"}).status, 2);
}

TEST_F(CliTest, AFailedRemovalLeavesThePackByteForByte) {
  ASSERT_EQ(Build("Annie", "1").status, 0);
  ASSERT_EQ(Build("Jinx", "1").status, 0);
  auto read_pack = [&] {
    std::ifstream in(Pack(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  };
  auto expect_untouched = [&](const CommandResult& result, const std::string& before) {
    EXPECT_EQ(result.status, 3) << result.output;
    EXPECT_NE(result.output.find("删除失败，皮肤包没有改动："), std::string::npos) << result.output;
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
  const CommandResult full_disk = RunShell(
      "cd " + ShellQuote(root.string()) + " && trap '' XFSZ && ulimit -f 8 && env TMPDIR=" +
      ShellQuote((root / "tmp").string()) + " " +
      ShellQuote(testing::BuildDirectory() + "/skinpack-cli") + " --game-folder " +
      ShellQuote(install) + " --remove --champion Jinx </dev/null");
  expect_untouched(full_disk, pack);
  EXPECT_NE(full_disk.output.find("Cannot write the archive"), std::string::npos)
      << full_disk.output;

  // A build (or another removal) holds the pack's lock.
  const CommandResult locked = RunShell(
      "cd " + ShellQuote(root.string()) + " && flock " + ShellQuote(Pack() + ".lock") +
      " env TMPDIR=" + ShellQuote((root / "tmp").string()) + " " +
      ShellQuote(testing::BuildDirectory() + "/skinpack-cli") + " --game-folder " +
      ShellQuote(install) + " --remove --champion Jinx </dev/null");
  EXPECT_EQ(locked.status, 3) << locked.output;
  EXPECT_NE(locked.output.find("另一次制作或删除正在改动这个皮肤包"), std::string::npos)
      << locked.output;
  EXPECT_TRUE(read_pack() == pack);

  const std::string not_zip = "not a zip archive";
  { std::ofstream(Pack(), std::ios::binary) << not_zip; }
  expect_untouched(Run({"--game-folder", install, "--remove", "--champion", "Jinx"}), not_zip);

  std::string without_separator = install;
  without_separator.pop_back();
  const CommandResult wrong =
      Run({"--game-folder", without_separator, "--remove", "--champion", "Jinx"});
  EXPECT_EQ(wrong.status, 1) << wrong.output;
  EXPECT_NE(wrong.output.find("路径错误"), std::string::npos);
  EXPECT_EQ(Run({"--game-folder", install, "--installed"}).status, 3);
  // Never on the default champion.
  EXPECT_EQ(Run({"--game-folder", install, "--remove"}).status, 64);
}

TEST_F(CliTest, VersionIsTheRepositorysTagOrCommit) {
  const CommandResult result = Run({"--version"});
  EXPECT_EQ(result.status, 0);
  const CommandResult tag =
      RunShell("cd " + ShellQuote(SKINPACK_SOURCE_DIR) +
               " && (git describe --tags --exact-match HEAD 2>/dev/null || git rev-parse --short=12 HEAD)");
  if (tag.status != 0) GTEST_SKIP() << "no repository to compare with";
  // The build looks the version up afresh, so it is the checkout's own.
  EXPECT_EQ(result.output, tag.output);
}

}  // namespace
}  // namespace skinpack
#endif
