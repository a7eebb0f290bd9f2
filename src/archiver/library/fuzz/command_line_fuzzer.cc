// Feeds arbitrary text to the command-line parser, and to the wildcard
// matcher and entry-name check: a first line as the wildcard, the rest as an
// entry name. Nothing may crash, hang or read out of bounds, and what the
// parser accepts must hold together.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "archiver/library/command_line.h"
#include "archiver/library/entry_name.h"
#include "archiver/library/gbk_path.h"
#include "archiver/library/wildcard.h"
#include "base/wildcards.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto parsed = archiver::ParseCommandLine(text);
  if (auto* line = std::get_if<archiver::CommandLine>(&parsed)) {
    if (line->archive.empty() || line->level < 0 || line->level > 9) __builtin_trap();
    if (line->password && line->password->empty()) __builtin_trap();
  }

  const std::size_t newline = text.find('\n');
  const std::string_view pattern = text.substr(0, newline);
  const std::string_view name = newline == std::string_view::npos ? "" : text.substr(newline + 1);
  const archiver::EntryPath entry = archiver::ParseEntryName(name);
  const archiver::PathWildcard wildcard(pattern);
  wildcard.Selects(entry.components, false);
  wildcard.Selects(entry.components, true);
  wildcards::MatchesEntryComponent(pattern, name);
  // A safe name never climbs out of the folder it is written under.
  if (entry.refusal.empty()) {
    for (const std::string& component : entry.components) {
      if (component == ".." || component.empty()) __builtin_trap();
    }
  }
  archiver::StripTrailingSeparators(name);
  return 0;
}
