#include "archiver/archiver_commands.h"

#include <cstring>

#include "base/gbk.h"
#include "base/files.h"
#include "base/messages.h"
#include "archiver/archiver_loader.h"

namespace skinpack {
namespace {

constexpr char kQuote[] = "\"";
// A listing names every entry; a pack of many champions outgrows the usual
// report buffer by far.
constexpr std::uint32_t kListingBufferSize = 16u << 20;

ProgressSink* progress_window = nullptr;

// The extension as the Windows shell finds it: from the last dot that no later
// backslash or blank follows, stepping over double-byte characters whole (the
// second byte of a GBK character may be a backslash).
Text PathExtension(const Text& path) {
  std::size_t dot = Text::npos;
  for (std::size_t i = 0; i < path.size();) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == '\\' || c == ' ') {
      dot = Text::npos;
    } else if (c == '.') {
      dot = i;
    }
    i += gbk::CharLength(path, i);
  }
  return dot == Text::npos ? Text() : path.substr(dot);
}

Text MethodText(int code) {
  switch (code) {
    case 0:
      return "LZMA";
    case 1:
      return "LZMA2";
    case 2:
      return "Deflate";
    default:
      return Text();
  }
}

bool ReportLacksSuccess(const Bytes& buffer) {
  return FindBytes(buffer, archiver::kSuccessLine) == -1;
}

}  // namespace

Text BuildExtractCommand(const Text& archive_path, const Text& output_folder,
                         const std::optional<Text>& password, const PatternList& patterns) {
  Text includes;
  for (std::size_t i = 1; i < patterns.size(); ++i) {
    includes += JoinTexts(Text(" -i"), Text("!"), Text(kQuote), patterns[i].pattern, Text(kQuote));
  }
  const Text first = patterns.empty() ? Text() : patterns.front().pattern;
  Text line = JoinTexts(Text("x"), includes, Text(" "), Text(kQuote), archive_path, Text(kQuote),
                        Text(" -o"), Text(kQuote), output_folder, Text(kQuote), Text(" "),
                        Text(kQuote), first, Text(kQuote), Text(" -r -hide -y"));
  if (password) line += JoinTexts(Text(" -p"), *password);
  return line;
}

Text BuildCompressCommand(const Text& archive_path, const Text& source,
                          const std::optional<Text>& password, std::optional<int> level,
                          std::optional<int> solid, std::optional<int> method,
                          std::optional<int> recurse, const TextList& replaced) {
  const int level_number = level.value_or(0) == 0 ? 5 : *level;
  Text line = JoinTexts(Text("a "), Text(kQuote), archive_path, Text(kQuote), Text(" "),
                        Text(kQuote), source, Text(kQuote));
  if (solid.value_or(0) == 1) line += " -ms=on";
  line += " -hide";
  if (password) line += JoinTexts(Text(" -p"), *password);
  line += JoinTexts(Text(" -mx"), ToText(static_cast<std::int64_t>(level_number)));
  line += PathExtension(archive_path) == ".zip" ? " -mm=" : " -m0=";
  line += MethodText(method.value_or(0));
  line += " -mmt";
  if (recurse.value_or(0) == 1) line += " -r";
  for (const Text& wildcard : replaced)
    line += JoinTexts(Text(" -d!"), Text(kQuote), wildcard, Text(kQuote));
  return line;
}

Text BuildDeleteCommand(const Text& archive_path, const TextList& wildcards) {
  Text line = JoinTexts(Text("d "), Text(kQuote), archive_path, Text(kQuote));
  for (const Text& wildcard : wildcards)
    line += JoinTexts(Text(" "), Text(kQuote), wildcard, Text(kQuote));
  return line + " -hide";
}

Text BuildListCommand(const Text& archive_path) {
  return JoinTexts(Text("l "), Text(kQuote), archive_path, Text(kQuote), Text(" -hide"));
}

bool DeleteFromArchive(const Text& archive_path, const TextList& wildcards,
                       ArchiverProgressCallback progress, Text* report) {
  const Bytes buffer = RunArchiverCommand(BuildDeleteCommand(archive_path, wildcards), progress);
  if (report) *report = ToText(buffer);
  return ReportLacksSuccess(buffer);
}

bool ListArchive(const Text& archive_path, TextList& names, Text* report) {
  names.clear();
  const Bytes buffer =
      RunArchiverCommand(BuildListCommand(archive_path), nullptr, kListingBufferSize);
  const Text text = ToText(buffer);
  if (report) *report = text;
  if (ReportLacksSuccess(buffer)) return true;
  // The heading and a blank line, then one name a line up to the next blank.
  const TextList lines = SplitText(text, "\n");
  std::size_t i = 0;
  while (i < lines.size() && !lines[i].empty()) ++i;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) {
    const Text& line = lines[i];
    // The report ran out of room: a partial listing would mislead.
    if (TextStartsWith(line, "... ") && TextRight(line, 11) == " more items") {
      names.clear();
      if (report) *report = "Error: the archive holds too many entries to list: " + archive_path;
      return true;
    }
    names.push_back(line);
  }
  return false;
}

bool ExtractFromArchive(const Text& archive_path, Text& output_folder,
                        const std::optional<Text>& password, const std::optional<Text>& pattern,
                        PatternList* pattern_list, ArchiverProgressCallback progress,
                        Text* report) {
  if (report) report->clear();
  if (!FileExists(archive_path)) return true;

  // The caller's text keeps the added backslash, also when it had one already.
  output_folder += "\\";

  PatternList own_list;
  PatternList& patterns = pattern_list ? *pattern_list : own_list;
  const Text pattern_text = pattern.value_or(Text());
  PatternItem item;
  item.pattern = patterns.empty() && pattern_text.empty() ? Text("*.*") : pattern_text;
  patterns.push_back(std::move(item));

  const Bytes buffer = RunArchiverCommand(
      BuildExtractCommand(archive_path, output_folder, password, patterns), progress);
  if (report) *report = ToText(buffer);
  return ReportLacksSuccess(buffer);
}

bool CompressToArchive(const Text& archive_path, const Text& source,
                       const std::optional<Text>& password, std::optional<int> level,
                       std::optional<int> solid, std::optional<int> method,
                       std::optional<int> recurse, ArchiverProgressCallback progress,
                       Text* report, const TextList& replaced) {
  const Bytes buffer = RunArchiverCommand(
      BuildCompressCommand(archive_path, source, password, level, solid, method, recurse, replaced),
      progress);
  if (report) *report = ToText(buffer);
  return ReportLacksSuccess(buffer);
}

int ARCHIVER_CALL OnArchiverProgress(void* /*window*/, unsigned /*message*/, unsigned state,
                                     void* record) {
  if (!progress_window) return 1;
  if (state == 2) {
    progress_window->SetCaption(Text());
    return 1;
  }
  // The window is closed or the command line interrupted: ask the archiver to
  // stop, so the old pack stays as it was. Its events run here, as the
  // compression holds the window's thread.
  progress_window->ProcessEvents();
  if (progress_window->QuitRequested()) return 0;
  if (!record) return 1;
  // Only the two sizes at the front are used; a library may hand over a
  // shorter record than the program's full declaration, so read no more.
  archiver::ProgressRecord progress{};
  const Bytes sizes = BytesFromAddress(record, 8);
  std::memcpy(&progress, sizes.data(), sizes.size());
  const double quotient =
      static_cast<double>(progress.written_size) / static_cast<double>(progress.total_size);
  const std::int32_t percentage = ToInteger(quotient * 100.0);
  progress_window->SetCaption(JoinTexts(Text(messages::kPackingPrefix),
                                        ToText(static_cast<std::int64_t>(percentage)), Text("%")));
  return 1;
}

void SetProgressWindow(ProgressSink* window) { progress_window = window; }

}  // namespace skinpack
