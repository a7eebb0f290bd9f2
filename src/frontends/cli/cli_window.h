// The main window of the command line: the three boxes hold the texts given
// as arguments, the one "click" runs when the message loop runs, and what the
// window would show is printed.
#pragma once

#include <cstdio>

#include "app/main_window.h"
#include "app/program_start.h"
#include "app/window_handlers.h"

namespace skinpack::cli {

// What one run of the command line does.
enum class CliAction { kBuild, kList, kInstalled, kRemove, kCheck, kRefresh };

struct CliTexts {
  Text game_folder;
  Text champion;
  Text skin_number;
  CliAction action = CliAction::kBuild;
  Text list_filter;  // --list TEXT
};

class CliWindow : public WindowPort, public WindowSystem {
 public:
  // Progress goes to `out` as a bar when `out` is a terminal, else as lines.
  CliWindow(const CliTexts& texts, std::FILE* out, bool out_is_terminal);

  // WindowSystem
  WindowPort& OpenMainWindow(ProgramState& state) override;
  void RunMessageLoop() override;

  // WindowPort
  Text ControlText(ControlRole role) override;
  void SetControlText(ControlRole role, const Text& text) override;
  void SetCaption(const Text& caption) override;
  void EnableMakePackButton(bool enabled) override;
  void ShowMessage(const Text& text) override;
  void ProcessEvents() override;
  bool QuitRequested() override;

  // How the click ended; kCancelled until it has run.
  ClickOutcome outcome() const { return outcome_; }
  // The exit status of an action other than the build, once it has run.
  int action_status() const { return action_status_; }

 private:
  void DrawBar(int percentage);
  void EndBar();

  CliTexts texts_;
  Text label_;
  std::FILE* out_;
  bool out_is_terminal_;
  ProgramState* state_ = nullptr;
  ClickOutcome outcome_ = ClickOutcome::kCancelled;
  int action_status_ = 0;
  Text caption_;
  bool bar_open_ = false;
};

// The percentage in a caption "打包中 N%", or -1 for any other caption.
int PackingPercentage(const Text& caption);

}  // namespace skinpack::cli
