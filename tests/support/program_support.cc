/*
 * Implements the test helpers declared beside it. RecordingWindow stands in for the real window:
 * it keeps control texts, list lines and selections in maps, and appends one readable line per
 * visible call to `calls`, which Calls and IndexOf then search by prefix. The free functions run
 * shell commands through popen with stderr merged into the output, and MakeDemoInstall, ZipEntries
 * and ZipEntry are built on that.
 */
#include "support/program_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/platform.h"

#if defined(_WIN32)
// On Windows the CRT names these _popen and _pclose, so RunShell can use one spelling on every
// system.
#define popen _popen
#define pclose _pclose
#endif

namespace skinpack::testing {

RecordingWindow::RecordingWindow() {
  // Each control starts with its layout text, so ControlText gives a value even before anything
  // sets it.
  for (const ControlLayout& control : kWindowLayout) texts[control.role] = control.initial_text;
}

Text RecordingWindow::ControlText(ControlRole role) { return texts[role]; }

void RecordingWindow::SetControlText(ControlRole role, const Text& text) {
  texts[role] = text;
  // Only the skin name label is recorded; other controls change silently and are checked through
  // `texts`.
  if (role == ControlRole::kSkinNameLabel) calls.push_back("label " + text);
}

void RecordingWindow::SetListLines(ControlRole role, const TextList& lines) {
  lists[role] = lines;
  // New lines clear the choice, so a selection made for the previous list never points into the
  // new one.
  selected[role] = -1;
}

int RecordingWindow::SelectedLine(ControlRole role) {
  const auto found = selected.find(role);
  // A role whose selection was never set reads as -1, the same as no choice.
  return found == selected.end() ? -1 : found->second;
}

Text RecordingWindow::ChooseFolder(const Text& /*start*/) {
  calls.push_back("choose folder");
  return folder_to_choose;
}

void RecordingWindow::SetCaption(const Text& caption) { calls.push_back("caption " + caption); }

void RecordingWindow::EnableMakePackButton(bool enabled) {
  button_enabled = enabled;
  calls.push_back(enabled ? "button on" : "button off");
}

void RecordingWindow::ShowMessage(const Text& text) { calls.push_back("message " + text); }

bool RecordingWindow::AskYesNo(const Text& text) {
  calls.push_back("question " + text);
  return answer_yes;
}

void RecordingWindow::ProcessEvents() {
  calls.push_back("events");
  // The callback lets a test act as a pending event would, for example by typing or setting
  // quit_requested while the code under test waits.
  if (on_events) on_events(*this);
}

std::vector<Text> RecordingWindow::Calls(const Text& prefix) const {
  std::vector<Text> found;
  for (const Text& call : calls) {
    // rfind at position 0 is a starts-with test; an empty prefix matches every line.
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  }
  return found;
}

int RecordingWindow::IndexOf(const Text& prefix) const {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::string BuildDirectory() {
  // A set, non-empty variable wins; an empty one falls back to the program's own folder.
  if (const char* dir = std::getenv("SKINPACK_BUILD_DIR"); dir && *dir) return dir;
  return platform::GbkToUtf8(platform::ProgramDirectory());
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quote, adds an escaped quote and reopens, so it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandResult RunShell(const std::string& command) {
  CommandResult result;
  // Appending 2>&1 lets the output carry error messages as well.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  // If popen fails, the result keeps status -1 and empty output.
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.output.append(buffer.data(), read);
  }
  const int status = pclose(pipe);
  // Decodes the wait status: the low seven bits are zero only for a normal exit, whose code sits
  // in bits 8 to 15. Exit code 3 gives 0x300, which yields 3; an exit by signal gives -1.
  result.status = (status != -1 && (status & 0x7f) == 0) ? ((status >> 8) & 0xff) : -1;
  return result;
}

std::string MakeDemoInstall(const std::string& parent) {
  const CommandResult result =
      RunShell("python3 " + ShellQuote(BuildDirectory() + "/make-demo-install.py") + " " +
               ShellQuote(parent));
  std::string install = result.output;
  // The script prints the install path; trailing newlines are cut so that "/" can be appended.
  while (!install.empty() && (install.back() == '\n' || install.back() == '\r')) {
    install.pop_back();
  }
  // An empty string on failure lets callers test for it directly.
  return result.status == 0 ? install + "/" : std::string();
}

std::vector<std::string> ZipEntries(const std::string& archive) {
  const CommandResult result = RunShell("unzip -Z1 " + ShellQuote(archive));
  std::vector<std::string> entries;
  // A failed listing gives no entries rather than error text.
  if (result.status != 0) return entries;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) entries.push_back(line);
  }
  // Sorting makes the list comparable regardless of the order in which entries were stored.
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string ZipEntry(const std::string& archive, const std::string& name) {
  // The status is ignored, so on failure the result holds unzip's error text.
  return RunShell("unzip -p " + ShellQuote(archive) + " " + ShellQuote(name)).output;
}

std::string Native(const Text& gbk) { return platform::NativePath(gbk); }
Text FromNative(const std::string& utf8) { return platform::Utf8ToGbk(utf8); }

}  // namespace skinpack::testing
