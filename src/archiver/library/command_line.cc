/*
 * Turns one command line into a CommandLine in two passes. Tokenize splits the text on blanks,
 * with double quotes toggling quoting. ParseCommandLine then hands each token starting with "-" to
 * ParseSwitch, which fills in the CommandLine or returns an error message. The other tokens are
 * collected as positional ones: the command, the archive, then the names. Values given with -i!
 * are gathered separately and appended after the names, and the finished line is checked against
 * rules that depend on the command.
 */
#include "archiver/library/command_line.h"

#include <charconv>

#include "archiver/library/gbk_path.h"

namespace archiver {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::optional<int> ParseNumber(std::string_view digits, int low, int high) {
  int value = 0;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, value);
  // from_chars rejects a leading "+" or blank, and a trailing non-digit leaves stop short of end.
  // So "12a", "+3" and "" all give nothing, as does any number outside low to high.
  if (digits.empty() || error != std::errc() || stop != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// One switch, without its leading "-". Returns an error message, or nothing.
std::optional<std::string> ParseSwitch(const std::string& token, CommandLine& line,
                                       std::vector<std::string>& includes) {
  const std::string body = token.substr(1);
  // Switch names are compared case-insensitively through the folded copy. Values that keep their
  // case, such as the password, folder and wildcards, are taken from body.
  const std::string name = FoldCase(body);
  auto value_after = [&](std::size_t prefix) { return body.substr(prefix); };

  if (name == "r") {
    line.recursive = true;
  } else if (name == "r-") {
    line.recursive = false;
  } else if (name == "y") {
    line.overwrite = true;
  } else if (name == "hide") {
    // No window of our own to hide.
  } else if (name.starts_with("p")) {
    // An empty password is no password: nothing can be encrypted with it.
    std::string password = value_after(1);
    if (password.empty()) {
      line.password.reset();
    } else {
      line.password = std::move(password);
    }
  } else if (name.starts_with("o")) {
    // body is the token without its "-", so a size of 1 means a bare -o.
    if (body.size() == 1) return "Switch -o needs a folder: " + token;
    line.output_folder = value_after(1);
  } else if (name.starts_with("i!")) {
    includes.push_back(value_after(2));
  } else if (name.starts_with("d!")) {
    // A bare -d! has a body of size 2.
    if (body.size() == 2) return "Switch -d! needs a wildcard: " + token;
    line.dropped.push_back(value_after(2));
  } else if (name.starts_with("mmt")) {
    // The thread value is read from the folded name, so "-mmt=OFF" counts as off. "-mmt" and
    // "-mmt=on" give 0, while "-mmt8" and "-mmt=8" both give 8.
    std::string_view value = std::string_view(name).substr(3);
    if (value.starts_with("=")) value.remove_prefix(1);
    if (value.empty() || value == "on") {
      line.threads = 0;
    } else if (value == "off") {
      line.threads = 1;
    } else if (auto threads = ParseNumber(value, 1, 256)) {
      line.threads = *threads;
    } else {
      return "Bad thread count: " + token;
    }
  } else if (name.starts_with("mx")) {
    std::string_view value = std::string_view(name).substr(2);
    if (value.starts_with("=")) value.remove_prefix(1);
    // -mx with no value means the highest level, 9.
    if (value.empty()) {
      line.level = 9;
    } else if (auto level = ParseNumber(value, 0, 9)) {
      line.level = *level;
    } else {
      return "Bad compression level (0 to 9): " + token;
    }
  } else if (name.starts_with("mm=") || name.starts_with("m0=")) {
    // Both spellings take the method from the fourth character on, so "-mm=Copy" gives "copy"; the
    // error message repeats the method from body, in its own case.
    const std::string method = name.substr(3);
    if (method == "deflate") {
      line.method = Method::kDeflate;
    } else if (method == "copy") {
      line.method = Method::kStore;
    } else if (method.empty()) {
      return "Switch needs a compression method: " + token;
    } else {
      return "Compression method not supported: " + value_after(3) +
             " (zip archives take Deflate or Copy)";
    }
  } else if (name == "ms" || name == "ms=on") {
    // Zip archives have no solid mode; every entry stands on its own.
    line.solid = true;
  } else if (name == "ms=off") {
    line.solid = false;
  } else {
    return "Unknown switch: " + token;
  }
  return std::nullopt;
}

}  // namespace

std::variant<std::vector<std::string>, CommandLineError> Tokenize(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  bool in_token = false;
  bool quoted = false;
  for (char c : text) {
    // A quote toggles quoting and is dropped, so ab"c d"e is the single token abc de.
    if (c == '"') {
      quoted = !quoted;
      in_token = true;  // "" is a token of its own, an empty one
    } else if (IsBlank(c) && !quoted) {
      // A run of blanks adds nothing: a token is pushed only once something, even a lone quote,
      // has started it.
      if (in_token) tokens.push_back(std::move(current));
      current.clear();
      in_token = false;
    } else {
      current += c;
      in_token = true;
    }
  }
  if (quoted) return CommandLineError{"Unclosed double quote"};
  if (in_token) tokens.push_back(std::move(current));
  return tokens;
}

std::variant<CommandLine, CommandLineError> ParseCommandLine(std::string_view text) {
  auto tokenized = Tokenize(text);
  if (auto* error = std::get_if<CommandLineError>(&tokenized)) return *error;
  const auto& tokens = std::get<std::vector<std::string>>(tokenized);

  CommandLine line;
  std::vector<std::string> positional;
  std::vector<std::string> includes;
  bool switches_ended = false;
  for (const std::string& token : tokens) {
    // After "--" every token is positional, even one starting with "-", and a second "--" is kept
    // as a name.
    if (!switches_ended && token == "--") {
      switches_ended = true;
    } else if (!switches_ended && token.starts_with("-")) {
      if (auto error = ParseSwitch(token, line, includes)) return CommandLineError{*error};
    } else {
      positional.push_back(token);
    }
  }

  // positional[0] is the command and positional[1] the archive; an empty quoted token in either
  // place counts as missing.
  if (positional.empty() || positional[0].empty()) return CommandLineError{"Missing command"};
  const std::string command = FoldCase(positional[0]);
  if (command == "x") {
    line.command = Command::kExtract;
  } else if (command == "a") {
    line.command = Command::kAdd;
  } else if (command == "d") {
    line.command = Command::kDelete;
  } else if (command == "l") {
    line.command = Command::kList;
  } else {
    return CommandLineError{"Unsupported command: " + positional[0]};
  }
  if (positional.size() < 2 || positional[1].empty()) {
    return CommandLineError{"Missing archive name"};
  }
  line.archive = positional[1];
  line.names.assign(positional.begin() + 2, positional.end());
  // -i! values always come after the names that follow the archive, wherever they stood on the
  // line.
  line.names.insert(line.names.end(), includes.begin(), includes.end());
  if (line.command == Command::kAdd) {
    if (line.names.empty()) return CommandLineError{"Missing the name of what to add"};
    for (const std::string& name : line.names) {
      if (name.empty()) return CommandLineError{"Empty name of what to add"};
    }
  }
  // Checked after all tokens, so it does not matter whether -d! appears before or after the
  // command.
  if (!line.dropped.empty() && line.command != Command::kAdd) {
    return CommandLineError{"Switch -d! belongs to the a command"};
  }
  // Deleting everything takes an explicit "*": no wildcard is a mistake.
  if (line.command == Command::kDelete && line.names.empty()) {
    return CommandLineError{"Missing the wildcard of what to delete"};
  }
  return line;
}

}  // namespace archiver
