// skinpack-cli: builds a skin pack as one click on the window's make button
// does, with the three texts of the window given as arguments; also lists the
// built-in skins, the champions a pack holds, and takes one back out.
#include <cstdio>
#include <string>
#include <vector>

#include "base/messages.h"
#include "frontends/cli/cli_window.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "skinpack_version.h"

namespace {

using skinpack::ClickOutcome;
using skinpack::ControlRole;
using skinpack::Text;
using skinpack::cli::CliAction;

// Exit statuses.
constexpr int kExitPackMade = 0;
// Shares its values with the build's ClickOutcome mapping in ExitStatusFor, and matches the exit
// statuses described in kUsage.
constexpr int kExitWrongPath = 1;
constexpr int kExitUnknownSkin = 2;
constexpr int kExitPackNotMade = 3;
constexpr int kExitUsage = 64;

// The English help; the Chinese one is in the message catalogue.
constexpr char kUsage[] =
    "Usage: skinpack-cli [--game-folder TEXT] [--champion TEXT] [--skin TEXT]\n"
    "       skinpack-cli --list [TEXT] [--champion TEXT]\n"
    "       skinpack-cli [--game-folder TEXT] --installed\n"
    "       skinpack-cli [--game-folder TEXT] --remove --champion TEXT\n"
    "       skinpack-cli [--game-folder TEXT] --check\n"
    "       skinpack-cli [--game-folder TEXT] --refresh\n"
    "\n"
    "Builds Game\\skinbase.zip in the game folder: the chosen skin's files under the\n"
    "names of the champion's base look, as the window's button 皮肤包制作 does.\n"
    "A build replaces whatever the pack held of that champion (its own, its\n"
    "companions' and its sound-bank folders) in one rewrite of the pack: the old\n"
    "skin stays whole until the new one is complete. Other champions' files are\n"
    "kept byte for byte. Each build also writes a record of what it put there,\n"
    "DATA\\Characters\\<champion>\\skinpack.ini in the pack: the skin, the\n"
    "program's version, the time, and each game file it read with its size and\n"
    "modification time.\n"
    "\n"
    "  --game-folder TEXT  the game's install folder, ending with a separator: a\n"
    "                      Windows path (under Wine: E:\\Program Files\\英雄联盟\\)\n"
    "                      or a Linux path ending in \"/\". A relative path is taken\n"
    "                      from the current directory.\n"
    "                      Default: E:\\Program Files\\英雄联盟\\\n"
    "  --champion TEXT     the champion's internal name in any letter case (Jinx,\n"
    "                      jinx) or its Chinese name (金克丝). Default: Jinx\n"
    "  --skin TEXT         the skin number, 1 for the first alternative skin, written\n"
    "                      without leading zeros. Default: 1\n"
    "  --list [TEXT]       list the built-in skins, one a line (Jinx 1 黑帮狂花 金克丝):\n"
    "                      all, or those whose champion's internal name or display\n"
    "                      name contains TEXT (jinx, 金克丝; letters in any case);\n"
    "                      with --champion, that champion's skins only\n"
    "  --installed         list the champions the pack holds, with the skin their\n"
    "                      record names (for packs made before records: the skin\n"
    "                      their file names show, where they show one)\n"
    "  --remove            take everything a build for --champion put into the pack\n"
    "                      back out (its own, its companions' and its sound-bank\n"
    "                      folders); the pack goes when nothing else is left in it\n"
    "  --check             compare each skin's record with the game files as they\n"
    "                      are now and list the skins a game update made out of\n"
    "                      date (游戏已更新), with the files that changed\n"
    "  --refresh           build every recorded skin again from the game as it is\n"
    "                      now, one champion at a time, each in one replacement; a\n"
    "                      skin that fails stays in the pack as it was\n"
    "  --version           show the program's version\n"
    "  --help              show this text\n"
    "\n"
    "Exit status: 0 the pack was made (or changed, or listed); 1 路径错误 (no\n"
    "Game\\Characters.zip in the game folder); 2 no such champion/skin pair (别逗\n"
    "没这个皮肤), or nothing to list or remove; 3 the build ran but the pack was not\n"
    "made and the old pack is as it was (skin files not found, a game archive could\n"
    "not be read whole, the work folder could not be emptied or written, another\n"
    "build is running, the archiver failed, or interrupted), or the pack could not\n"
    "be read or changed (and is as it was), or --refresh could not build every\n"
    "skin again (those stay as they were); 4 --check found skins out of date;\n"
    "64 bad usage. --check exits 0 when every recorded skin is current.\n"
    "\n"
    "The work folder is Characterskin under $TMPDIR (else /tmp) and is left filled.\n"
    "Changing the game's files may break the game's terms of use.\n";

// Whether this run speaks Chinese; settled before the arguments are read.
bool chinese = false;

// `chinese` must already be settled, which main does before parsing the arguments.
Text InLanguage(const char* english, const char* chinese_gbk) {
  return chinese ? Text(chinese_gbk) : Text(english);
}

Text HelpText() {
  namespace messages = skinpack::messages;
  // The English text is kept in UTF-8 source and converted, since Text holds GBK everywhere else.
  if (!chinese) return platform::Utf8ToGbk(kUsage);
#if defined(_WIN32)
  return Text(messages::kCliHelpUsage) + messages::kCliHelpGameFolderWindows +
         messages::kCliHelpOptions + messages::kCliHelpWorkFolderWindows;
#else
  return Text(messages::kCliHelpUsage) + messages::kCliHelpGameFolderPosix +
         messages::kCliHelpOptions + messages::kCliHelpWorkFolderPosix;
#endif
}

// `help` and `version` are only acted on when `error` is empty.
struct Options {
  skinpack::cli::CliTexts texts;
  bool game_folder_given = false;
  bool champion_given = false;
  bool help = false;
  bool version = false;
  Text error;
  // The error is about one argument's text: the help would bury it.
  bool error_without_help = false;
};

// A game folder text with a quote in it is the cmd.exe trap: "\" before the
// closing quote makes it a literal quote, so the folder swallows the rest of
// the line. The refusal shows the folder meant, written the two ways that work.
Text QuoteInGameFolder(const Text& game_folder) {
  // The folder meant is the text before the first quote, without trailing separators. For example,
  // E:\Games\LoL" --skin 2 gives E:\Games\LoL.
  Text meant = game_folder.substr(0, game_folder.find('"'));
  while (!meant.empty() && (meant.back() == '\\' || meant.back() == '/')) meant.pop_back();
  // When nothing is left before the quote, the default folder is shown instead. pop_back drops the
  // separator that the default ends with.
  if (meant.empty()) {
    meant = skinpack::LayoutOf(ControlRole::kGameFolderEdit).initial_text;
    meant.pop_back();
  }
  // Both forms end the folder with one separator: a doubled "\" inside the quotes, or a "\" after
  // the closing quote.
  if (chinese) {
    return Text(skinpack::messages::kCliQuoteInGameFolder) + "  --game-folder \"" + meant +
           "\\\\\"\n" + skinpack::messages::kCliQuoteOrWrite + "\n  --game-folder \"" + meant +
           "\"\\\n";
  }
  return "the game folder holds a quote (\"): a \"\\\" before a closing quote makes it a\n"
         "literal one, and the rest of the line joined the folder. Write the last \"\\\"\n"
         "twice inside the quotes:\n  --game-folder \"" +
         meant + "\\\\\"\nor put it after the closing quote:\n  --game-folder \"" + meant +
         "\"\\\n";
}

// Sets the action once; a second one is a usage error.
bool SetAction(Options& options, CliAction action, const Text& argument) {
  // kBuild means that no action has been chosen yet. Repeating the same action, such as --check
  // --check, is allowed.
  if (options.texts.action != CliAction::kBuild && options.texts.action != action) {
    options.error = argument + InLanguage(
                                   " cannot be combined with another of --list, "
                                   "--installed, --remove, --check, --refresh",
                                   skinpack::messages::kCliActionsCombined);
    return false;
  }
  options.texts.action = action;
  return true;
}

Options ParseArguments(const std::vector<Text>& arguments) {
  Options options;
  // The defaults are the texts the window's boxes start with, so a bare run builds what the
  // untouched window would build.
  options.texts.game_folder = skinpack::LayoutOf(ControlRole::kGameFolderEdit).initial_text;
  options.texts.champion = skinpack::LayoutOf(ControlRole::kChampionEdit).initial_text;
  options.texts.skin_number = skinpack::LayoutOf(ControlRole::kSkinNumberEdit).initial_text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Text& argument = arguments[i];
    // Parsing goes on after --help, so an argument error later on the line still wins in main.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    if (argument == "--version") {
      options.version = true;
      continue;
    }
    // These four take no value; the ternary maps the matched text to its action.
    if (argument == "--installed" || argument == "--remove" || argument == "--check" ||
        argument == "--refresh") {
      const CliAction action = argument == "--installed" ? CliAction::kInstalled
                               : argument == "--remove"  ? CliAction::kRemove
                               : argument == "--check"   ? CliAction::kCheck
                                                         : CliAction::kRefresh;
      if (!SetAction(options, action, argument)) return options;
      continue;
    }
    // The filter is optional: a following argument that is no option is it.
    if (argument == "--list" || argument.rfind("--list=", 0) == 0) {
      if (!SetAction(options, CliAction::kList, argument)) return options;
      if (argument != "--list") {
        // substr(7) drops the seven characters of "--list=". A filter beginning with "-" can only
        // be given in this form.
        options.texts.list_filter = argument.substr(7);
      } else if (i + 1 < arguments.size() && arguments[i + 1].rfind("-", 0) != 0) {
        options.texts.list_filter = arguments[++i];
      }
      continue;
    }
    Text name = argument;
    Text value;
    bool has_value = false;
    const std::size_t equals = argument.find('=');
    // Only "--name=value" is split, at the first '=', so a value can itself contain '='.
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
      options.champion_given = true;
    } else if (name == "--skin") {
      target = &options.texts.skin_number;
    } else {
      options.error =
          InLanguage("unknown argument: ", skinpack::messages::kCliUnknownArgument) + argument;
      return options;
    }
    // The next argument becomes the value even when it looks like an option. For example,
    // "--champion --skin" sets the champion to "--skin".
    if (!has_value) {
      if (i + 1 >= arguments.size()) {
        options.error = name + InLanguage(" needs a value", skinpack::messages::kCliNeedsValue);
        return options;
      }
      value = arguments[++i];
    }
    *target = value;
  }
  // Taking files out of the pack is never done on the default champion.
  if (options.texts.action == CliAction::kRemove && !options.champion_given) {
    options.error =
        InLanguage("--remove needs --champion", skinpack::messages::kCliRemoveNeedsChampion);
  }
  // With --list, --champion narrows the listing; the champion text itself stays set.
  if (options.texts.action == CliAction::kList && options.champion_given) {
    options.texts.list_champion = options.texts.champion;
  }
  // No Windows path holds a quote, and the one folder of the other side that
  // would is not worth the trap.
  if (options.error.empty() && options.game_folder_given &&
      options.texts.game_folder.find('"') != Text::npos) {
    options.error = QuoteInGameFolder(options.texts.game_folder);
    options.error_without_help = true;
  }
  return options;
}

// A leading "/" or "\", or a drive letter with a colon such as "C:", counts as absolute.
// "Games\LoL\" does not.
bool IsAbsolute(const Text& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  const bool drive_letter =
      path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive_letter;
}

// The three failures after the build started share status 3; kCancelled also covers an interrupted
// build.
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
  // Reached only for a value outside the enumerators.
  return kExitPackNotMade;
}

}  // namespace

int main(int argc, char** argv) {
  // First, while the process has one thread: it sets an environment variable.
  platform::SettleTimeZone();
  // Decided before parsing, so usage errors and the help come out in the run's language.
  chinese = platform::SpeaksChinese();
  const Options options = ParseArguments(platform::CommandLineArguments(argc, argv));
  // Usage errors go to stderr with status 64. A folder-quote error gets a pointer to --help,
  // because the full help would bury it.
  if (!options.error.empty()) {
    const Text after = options.error_without_help
                           ? InLanguage("See skinpack-cli --help for every option.",
                                        skinpack::messages::kCliSeeHelp) +
                                 "\n"
                           : "\n" + HelpText();
    platform::WriteText(stderr, "skinpack-cli: " + options.error + "\n" + after);
    return kExitUsage;
  }
  // --help is checked before --version, and both exit 0 without touching the game folder.
  if (options.help) {
    platform::WriteText(stdout, HelpText());
    return 0;
  }
  if (options.version) {
    platform::WriteText(stdout, Text(SKINPACK_VERSION_TEXT) + "\n");
    return 0;
  }

  skinpack::cli::CliTexts texts = options.texts;
  // Start-up makes the program's folder current; a relative folder means the
  // one the command was started in.
  if (options.game_folder_given && !IsAbsolute(texts.game_folder)) {
    // For example, "games/lol/" typed in /home/u becomes "/home/u/games/lol/".
    texts.game_folder = platform::CurrentDirectory() + "/" + texts.game_folder;
  }

  // Installed before the window exists, so QuitRequested can see Ctrl-C during a build.
  platform::CatchInterrupts();
  // The terminal test chooses between the in-place bar and one line per percentage.
  skinpack::cli::CliWindow window(texts, stdout, platform::IsTerminal(stdout));
  skinpack::ProgramStart(window);
  // After start-up, the result is read back from the window: an action's own status, or the
  // build's click outcome.
  if (texts.action != CliAction::kBuild) return window.action_status();
  // kCancelled here means the build never reported an outcome, such as after an interrupt. The
  // notice goes to stderr and the exit status is 3.
  if (window.outcome() == ClickOutcome::kCancelled) {
    platform::WriteText(stderr, Text(skinpack::messages::kInterrupted) + "\n");
  }
  return ExitStatusFor(window.outcome());
}
