// skinpack-cli: builds a skin pack as one click on the window's make button
// does, with the three texts of the window given as arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "app/messages.h"
#include "frontends/cli/cli_window.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace {

using skinpack::ClickOutcome;
using skinpack::ControlRole;
using skinpack::Text;

// Exit statuses.
constexpr int kExitPackMade = 0;
constexpr int kExitWrongPath = 1;
constexpr int kExitUnknownSkin = 2;
constexpr int kExitPackNotMade = 3;
constexpr int kExitUsage = 64;

constexpr char kUsage[] =
    "Usage: skinpack-cli [--game-folder TEXT] [--champion TEXT] [--skin TEXT]\n"
    "\n"
    "Builds Game\\skinbase.zip in the game folder: the chosen skin's files under the\n"
    "names of the champion's base look, as the window's button 皮肤包制作 does.\n"
    "\n"
    "  --game-folder TEXT  the game's install folder, ending with a separator: a\n"
    "                      Windows path (under Wine: E:\\Program Files\\英雄联盟\\)\n"
    "                      or a Linux path ending in \"/\". A relative path is taken\n"
    "                      from the current directory.\n"
    "                      Default: E:\\Program Files\\英雄联盟\\\n"
    "  --champion TEXT     the champion's internal name as the game spells it,\n"
    "                      case included (Jinx, MonkeyKing). Default: Jinx\n"
    "  --skin TEXT         the skin number, 1 for the first alternative skin, written\n"
    "                      without leading zeros. Default: 1\n"
    "  --help              show this text\n"
    "\n"
    "Exit status: 0 the pack was made; 1 路径错误 (no Game\\Characters.zip in the\n"
    "game folder); 2 no such champion/skin pair (别逗 没这个皮肤); 3 the build ran\n"
    "but the pack was not made and the old pack is as it was (skin files not found,\n"
    "a game archive could not be read whole, the work folder could not be emptied or\n"
    "written, another build is running, the archiver failed, or interrupted);\n"
    "64 bad usage.\n"
    "\n"
    "The work folder is Characterskin under $TMPDIR (else /tmp) and is left filled.\n"
    "Changing the game's files may break the game's terms of use.\n";

struct Options {
  skinpack::cli::CliTexts texts;
  bool game_folder_given = false;
  bool help = false;
  Text error;
};

Options ParseArguments(const std::vector<Text>& arguments) {
  Options options;
  options.texts.game_folder = skinpack::LayoutOf(ControlRole::kGameFolderEdit).initial_text;
  options.texts.champion = skinpack::LayoutOf(ControlRole::kChampionEdit).initial_text;
  options.texts.skin_number = skinpack::LayoutOf(ControlRole::kSkinNumberEdit).initial_text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Text& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    Text name = argument;
    Text value;
    bool has_value = false;
    const std::size_t equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != Text::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      has_value = true;
    }
    Text* target = nullptr;
    if (name == "--game-folder") {
      target = &options.texts.game_folder;
      options.game_folder_given = true;
    } else if (name == "--champion") {
      target = &options.texts.champion;
    } else if (name == "--skin") {
      target = &options.texts.skin_number;
    } else {
      options.error = "unknown argument: " + argument;
      return options;
    }
    if (!has_value) {
      if (i + 1 >= arguments.size()) {
        options.error = name + " needs a value";
        return options;
      }
      value = arguments[++i];
    }
    *target = value;
  }
  return options;
}

bool IsAbsolute(const Text& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  const bool drive_letter =
      path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive_letter;
}

int ExitStatusFor(ClickOutcome outcome) {
  switch (outcome) {
    case ClickOutcome::kPackMade:
      return kExitPackMade;
    case ClickOutcome::kWrongPath:
      return kExitWrongPath;
    case ClickOutcome::kUnknownSkin:
      return kExitUnknownSkin;
    case ClickOutcome::kSkinFilesNotFound:
    case ClickOutcome::kPackNotMade:
    case ClickOutcome::kCancelled:
      return kExitPackNotMade;
  }
  return kExitPackNotMade;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseArguments(platform::CommandLineArguments(argc, argv));
  if (!options.error.empty()) {
    platform::WriteText(stderr,
                        "skinpack-cli: " + options.error + "\n\n" + platform::Utf8ToGbk(kUsage));
    return kExitUsage;
  }
  if (options.help) {
    platform::WriteText(stdout, platform::Utf8ToGbk(kUsage));
    return 0;
  }

  skinpack::cli::CliTexts texts = options.texts;
  // Start-up makes the program's folder current; a relative folder means the
  // one the command was started in.
  if (options.game_folder_given && !IsAbsolute(texts.game_folder)) {
    texts.game_folder = platform::CurrentDirectory() + "/" + texts.game_folder;
  }

  platform::CatchInterrupts();
  skinpack::cli::CliWindow window(texts, stdout, platform::IsTerminal(stdout));
  skinpack::ProgramStart(window);
  if (window.outcome() == ClickOutcome::kCancelled) {
    platform::WriteText(stderr, Text(skinpack::messages::kInterrupted) + "\n");
  }
  return ExitStatusFor(window.outcome());
}
