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
  kChampionEdit,    // the champion: internal name in any case, or its Chinese name
  // The controls below came after the first five and stand to their right and
  // below them; the first five keep their places.
  kGameFolderCue,      // "游戏文件夹" above the game folder box
  kChampionCue,        // "英雄" left of the champion box
  kSkinNumberCue,      // "皮肤编号" left of the skin number box
  kChampionNameLabel,  // the champion the box names: "金克丝 Jinx"
  kBrowseButton,       // picks the game folder with the system's folder dialog
  kSearchCue,          // "搜索皮肤…" above the search box
  kSearchEdit,         // a text to find skins by, Chinese or internal name
  kSkinList,           // the champion's skins, or the skins the search found
  kInstalledCue,       // "皮肤包里有" above the installed list
  kInstalledList,      // what Game\skinbase.zip holds, one champion a line
  kRemoveButton,       // takes the selected champion out of the pack
};

enum class ControlKind { kLabel, kEdit, kButton, kList };

struct ControlLayout {
  ControlRole role;
  const char* name;  // the control's name by role, e.g. "GameFolderEdit"
  ControlKind kind;
  int x, y, width, height;  // pixels, relative to the client area
  const char* initial_text;  // GBK
};

// The window: outer size, centred on the screen, fixed border, empty title.
inline constexpr int kWindowWidth = 620;
inline constexpr int kWindowHeight = 440;

// The controls in their creation order, with their positions, sizes and
// initial texts. Every desktop front end builds its window from this table.
extern const std::array<ControlLayout, 16> kWindowLayout;
const ControlLayout& LayoutOf(ControlRole role);

// The order Tab moves the focus in: as the controls stand, the first boxes and
// the make button first. Labels take no focus and are not listed.
extern const std::array<ControlRole, 9> kTabOrder;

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

  // Whether the window has the skin and pack lists (the command line has
  // none, and a build there reads the pack no further).
  virtual bool ShowsLists() const { return false; }
  // The lines of a list control; the selection is cleared.
  virtual void SetListLines(ControlRole role, const TextList& lines) {
    (void)role;
    (void)lines;
  }
  // The selected line of a list control, from 0; -1 when none is.
  virtual int SelectedLine(ControlRole role) {
    (void)role;
    return -1;
  }
  // The system's folder dialog, opened at `start`; the folder chosen, or the
  // empty text when the user cancelled.
  virtual Text ChooseFolder(const Text& start) {
    (void)start;
    return Text();
  }
};

}  // namespace skinpack
