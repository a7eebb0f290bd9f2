// The main window as the portable logic sees it. Each desktop front end
// (Win32, GTK) and the command-line front end implements WindowPort; the
// handlers in the portable code speak to the window only through it, and the
// tests use a recording fake.
#pragma once

#include <array>

#include "base/text.h"
#include "builder/build_sink.h"

namespace skinpack {

enum class ControlRole {
  kSkinNameLabel,   // shows the chosen skin's display name
  kGameFolderEdit,  // the game's install folder, ending in a backslash
  kMakePackButton,  // starts a build
  kSkinNumberEdit,  // the skin number; a change runs the skin lookup
  kChampionEdit,    // the champion's internal name
};

enum class ControlKind { kLabel, kEdit, kButton };

struct ControlLayout {
  ControlRole role;
  const char* name;  // the control's name by role, e.g. "GameFolderEdit"
  ControlKind kind;
  int x, y, width, height;  // pixels, relative to the client area
  const char* initial_text;  // GBK
};

// The window: outer size, centred on the screen, fixed border, empty title.
inline constexpr int kWindowWidth = 309;
inline constexpr int kWindowHeight = 250;

// The controls in their creation order, with their positions, sizes and
// initial texts. Every desktop front end builds its window from this table.
extern const std::array<ControlLayout, 5> kWindowLayout;
const ControlLayout& LayoutOf(ControlRole role);

class WindowPort : public BuildSink {
 public:
  virtual Text ControlText(ControlRole role) = 0;
  virtual void SetControlText(ControlRole role, const Text& text) = 0;
  // A task-modal message with the caption "信息：" and one OK button; returns
  // when the user has closed it.
  void ShowMessage(const Text& text) override = 0;
  // A task-modal question with the caption "信息：" and the buttons Yes and
  // No; true when the user answered Yes. A window that cannot ask declines.
  virtual bool AskYesNo(const Text& /*text*/) { return false; }
  // Runs the events waiting in the queue, then returns. A request to quit stays
  // pending for the main loop and makes QuitRequested() true.
  void ProcessEvents() override = 0;
  bool QuitRequested() override = 0;
};

}  // namespace skinpack
