// The command grammar the library accepts: 7-Zip-style tokens separated by
// blanks, a double quote toggling quoting (backslashes stay literal, so a
// quoted folder may end in a run of them), switches starting with "-".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace archiver {

enum class Command { kExtract, kAdd, kDelete, kList };

enum class Method { kDeflate, kStore };

struct CommandLine {
  Command command = Command::kExtract;
  std::string archive;
  // x, d, l: the wildcards that select entries; a: the files, folders or
  // wildcards to add. The names after the archive come first, then every -i! in order.
  std::vector<std::string> names;
  std::optional<std::string> output_folder;  // -o
  bool recursive = false;                    // -r
  bool overwrite = false;                    // -y
  std::optional<std::string> password;       // -p, absent when empty
  int level = 5;                             // -mx, 0 to 9
  Method method = Method::kDeflate;          // -mm= / -m0=
  int threads = 1;                           // -mmt: 0 means every core
  bool solid = false;                        // -ms=on
  // a: -d! wildcards; the entries of the existing archive they select go in
  // the same write that adds the new files (a replacement of whole folders).
  std::vector<std::string> dropped;
};

struct CommandLineError {
  std::string message;
};

// Splits a command line into tokens. A double quote toggles quoting and is
// dropped; blanks outside quotes separate tokens. An unclosed quote is an error.
std::variant<std::vector<std::string>, CommandLineError> Tokenize(std::string_view text);

// Parses a whole command line. The error says what was wrong.
std::variant<CommandLine, CommandLineError> ParseCommandLine(std::string_view text);

}  // namespace archiver
