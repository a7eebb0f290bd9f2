// Helpers for the tests of the program: a recording window, the demo game
// install, and running the command-line program and reading zip archives with
// independent tools.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "base/text.h"

namespace skinpack::testing {

// A WindowPort that records every call in order, as readable lines:
// "label <text>", "caption <text>", "button on|off", "message <text>",
// "question <text>", "events". Texts stay GBK.
class RecordingWindow : public WindowPort {
 public:
  RecordingWindow();

  Text ControlText(ControlRole role) override;
  void SetControlText(ControlRole role, const Text& text) override;
  void SetCaption(const Text& caption) override;
  void EnableMakePackButton(bool enabled) override;
  void ShowMessage(const Text& text) override;
  // Answers with `answer_yes`.
  bool AskYesNo(const Text& text) override;
  void ProcessEvents() override;
  bool QuitRequested() override { return quit_requested; }
  void SetListLines(ControlRole role, const TextList& lines) override;
  bool ShowsLists() const override { return true; }
  int SelectedLine(ControlRole role) override;
  // Records "choose folder" and gives `folder_to_choose`.
  Text ChooseFolder(const Text& start) override;

  // Sets a control's text without recording it (the user typing).
  void Type(ControlRole role, const Text& text) { texts[role] = text; }
  // The recorded lines that start with `prefix`.
  std::vector<Text> Calls(const Text& prefix) const;
  // Position of the first recorded line starting with `prefix`; -1 if none.
  int IndexOf(const Text& prefix) const;

  std::map<ControlRole, Text> texts;
  std::map<ControlRole, TextList> lists;
  std::map<ControlRole, int> selected;  // the player's choice in a list
  Text folder_to_choose;
  std::vector<Text> calls;
  bool button_enabled = true;
  bool quit_requested = false;
  bool answer_yes = false;
  // Runs inside ProcessEvents, like a handler of a pending event.
  std::function<void(RecordingWindow&)> on_events;
};

// The build folder: $SKINPACK_BUILD_DIR, else the folder of the test program.
std::string BuildDirectory();

// Writes the demo game install into `parent` (a UTF-8 native path) and returns
// the install folder as a UTF-8 native path ending in "/".
std::string MakeDemoInstall(const std::string& parent);

// A command's exit status and its output (stdout and stderr together).
struct CommandResult {
  int status = -1;
  std::string output;
};
// Runs a shell command line; `command` is passed to /bin/sh.
CommandResult RunShell(const std::string& command);
// Quotes a UTF-8 text for /bin/sh.
std::string ShellQuote(const std::string& text);

// The entry names of a zip archive (unzip -Z1), sorted.
std::vector<std::string> ZipEntries(const std::string& archive);
// One entry's bytes (unzip -p).
std::string ZipEntry(const std::string& archive, const std::string& name);

// The native (UTF-8, "/"-separated) path of a GBK text path, and a native
// path as a GBK text.
std::string Native(const Text& gbk);
Text FromNative(const std::string& utf8);

}  // namespace skinpack::testing
