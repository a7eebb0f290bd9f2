/*
 * Stands in for the window when the program runs from a terminal. The three boxes answer with the
 * texts from the arguments, and the one run of the "message loop" performs the chosen action.
 * Anything the window would show is printed to `out` instead. Packing captions become a progress
 * bar redrawn in place on a terminal, or plain lines otherwise.
 */
#include "frontends/cli/cli_window.h"

#include <string>

#include "base/messages.h"
#include "frontends/cli/cli_actions.h"
#include "platform/console.h"

namespace skinpack::cli {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

// Returns the number between the packing prefix and a final "%". For example, the prefix followed
// by "42%" gives 42, while the prefix followed by "4x%" or by just "%" gives -1. The count passed
// to TextMid leaves the trailing "%" out.
int PackingPercentage(const Text& caption) {
  const Text prefix = messages::kPackingPrefix;
  if (!TextStartsWith(caption, prefix) || TextRight(caption, 1) != "%") return -1;
  const Text digits =
      TextMid(caption, TextLength(prefix) + 1, TextLength(caption) - TextLength(prefix) - 1);
  // Allowing nine digits at most keeps `value` below 1,000,000,000, so it cannot overflow an int.
  if (digits.empty() || digits.size() > 9) return -1;
  int value = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9') return -1;
    value = value * 10 + (digit - '0');
  }
  return value;
}

CliWindow::CliWindow(const CliTexts& texts, std::FILE* out, bool out_is_terminal)
    : texts_(texts), out_(out), out_is_terminal_(out_is_terminal) {}

// Keeps the state for RunMessageLoop and returns this object as the window port. If RunMessageLoop
// runs without this call, it does nothing and the outcome stays kCancelled.
WindowPort& CliWindow::OpenMainWindow(ProgramState& state) {
  state_ = &state;
  OnWindowCreated(state, *this);
  return *this;
}

// There is no event loop here. The chosen action runs once: a build stores its click outcome, and
// every other action stores its exit status.
void CliWindow::RunMessageLoop() {
  if (!state_) return;
  switch (texts_.action) {
    case CliAction::kBuild:
      outcome_ = OnMakePackClicked(*state_, *this);
      break;
    case CliAction::kList:
      action_status_ = ListSkins(*state_, texts_.list_filter, texts_.list_champion, out_);
      break;
    case CliAction::kInstalled:
      action_status_ = ListInstalledChampions(*state_, texts_.game_folder, out_);
      break;
    case CliAction::kRemove:
      action_status_ = RemoveFromPack(*state_, texts_.champion, texts_.game_folder, out_);
      break;
    case CliAction::kCheck:
      action_status_ = CheckPackAgainstGame(*state_, texts_.game_folder, out_);
      break;
    case CliAction::kRefresh:
      action_status_ = RefreshPack(*state_, *this, texts_.game_folder, out_);
      break;
  }
}

Text CliWindow::ControlText(ControlRole role) {
  switch (role) {
    case ControlRole::kGameFolderEdit:
      return texts_.game_folder;
    case ControlRole::kChampionEdit:
      return texts_.champion;
    case ControlRole::kSkinNumberEdit:
      return texts_.skin_number;
    case ControlRole::kSkinNameLabel:
      return label_;
    default:
      // The controls a window adds beside the boxes: as the window starts.
      return LayoutOf(role).initial_text;
  }
}

void CliWindow::SetControlText(ControlRole role, const Text& text) {
  // Only the skin name label is echoed. Writes to the boxes are dropped, because they hold the
  // argument texts.
  if (role != ControlRole::kSkinNameLabel) return;
  label_ = text;
  platform::WriteText(out_, text + "\n");
  std::fflush(out_);
}

void CliWindow::SetCaption(const Text& caption) {
  // A repeated caption is skipped, so output that is not a terminal gets no duplicate progress
  // lines.
  if (caption == caption_) return;
  caption_ = caption;
  const int percentage = PackingPercentage(caption);
  // Any caption that is not a packing percentage closes an open bar, so the next output starts on
  // a fresh line.
  if (percentage < 0) {
    EndBar();
    return;
  }
  if (out_is_terminal_) {
    DrawBar(percentage);
  } else {
    platform::WriteText(out_, caption + "\n");
    std::fflush(out_);
  }
}

// For example, 42 gives 42*30/100 = 12 '#' and 18 '-'. The percentage is clamped only for the bar;
// the number printed is left unclamped. The "\r" redraws the bar over the previous one.
void CliWindow::DrawBar(int percentage) {
  const int clamped = percentage > 100 ? 100 : percentage;
  const int filled = clamped * kBarWidth / 100;
  const Text bar = std::string(static_cast<std::size_t>(filled), '#') +
                   std::string(static_cast<std::size_t>(kBarWidth - filled), '-');
  platform::WriteText(out_, "\r" + Text(messages::kPackingPrefix) + "[" + bar + "] " +
                                std::to_string(percentage) + "%");
  std::fflush(out_);
  bar_open_ = true;
}

// Adds the line break the in-place bar has held back; it does nothing when no bar is open.
void CliWindow::EndBar() {
  if (!bar_open_) return;
  platform::WriteText(out_, "\n");
  std::fflush(out_);
  bar_open_ = false;
}

void CliWindow::EnableMakePackButton(bool /*enabled*/) {}

void CliWindow::ShowMessage(const Text& text) {
  EndBar();
  platform::WriteText(out_, text + "\n");
  std::fflush(out_);
}

// Nothing is queued here, so there is nothing to drain.
void CliWindow::ProcessEvents() {}

// Set by the handler that platform::CatchInterrupts installs in main.
bool CliWindow::QuitRequested() { return platform::InterruptRequested(); }

}  // namespace skinpack::cli
