// The main window on GTK 3. GTK speaks UTF-8 and the program speaks GBK: every
// text crosses this boundary through the platform seam's converters.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <memory>
#include <tuple>

#include "app/main_window.h"
#include "app/program_start.h"
#include "app/program_state.h"

namespace skinpack::gtk {

// What the window does when the user acts on it.
struct WindowEvents {
  std::function<void()> skin_number_changed;
  std::function<void()> make_pack_clicked;
  std::function<void()> champion_changed;
  std::function<void()> search_changed;
  std::function<void()> game_folder_changed;
  std::function<void()> skin_list_chosen;
  std::function<void()> browse_clicked;
  std::function<void()> remove_clicked;
};

class GtkMainWindow : public WindowPort {
 public:
  // Builds the window and its controls from kWindowLayout, hidden. The events
  // are connected after the initial texts are in, so the initial skin number
  // does not count as a change.
  explicit GtkMainWindow(WindowEvents events);
  ~GtkMainWindow() override;
  GtkMainWindow(const GtkMainWindow&) = delete;
  GtkMainWindow& operator=(const GtkMainWindow&) = delete;

  void Show();
  GtkWidget* Widget() const { return window_; }
  GtkWidget* Control(ControlRole role) const;

  Text ControlText(ControlRole role) override;
  void SetControlText(ControlRole role, const Text& text) override;
  void SetCaption(const Text& caption) override;
  void EnableMakePackButton(bool enabled) override;
  void ShowMessage(const Text& text) override;
  bool AskYesNo(const Text& text) override;
  void ProcessEvents() override;
  bool QuitRequested() override { return quit_requested_; }
  void SetListLines(ControlRole role, const TextList& lines) override;
  bool ShowsLists() const override { return true; }
  int SelectedLine(ControlRole role) override;
  Text ChooseFolder(const Text& start) override;
  // The list box inside a list control's scrolled window.
  GtkListBox* ListOf(ControlRole role) const;

  // Runs one handler. A close requested while it ran takes effect once the
  // outermost handler has returned, so a build is never cut off half-way.
  void Dispatch(const std::function<void()>& handler);

 private:
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void OnSkinNumberEditChanged(GtkEditable* editable, gpointer self);
  static void OnMakePackButtonClicked(GtkButton* button, gpointer self);
  static gboolean OnConfigureEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void OnEditChanged(GtkEditable* editable, gpointer self);
  static void OnEditActivated(GtkEntry* entry, gpointer self);
  static void OnListRowSelected(GtkListBox* list, GtkListBoxRow* row, gpointer self);
  static void OnButtonClicked(GtkButton* button, gpointer self);

  void LeaveMainLoopIfQuitting();
  // The layout gives the outer size; a window manager's frame is taken off the
  // client area once its size is known.
  void FitOuterSize();

  WindowEvents events_;
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  std::array<GtkWidget*, std::tuple_size_v<decltype(kWindowLayout)>> controls_{};
  // Lines put in by the program select nothing on the player's behalf.
  bool filling_list_ = false;
  int handler_depth_ = 0;
  bool quit_requested_ = false;
  bool outer_size_fitted_ = false;
};

// The window system the program starts with: one GtkMainWindow wired to the
// handlers of window_handlers.h, run by gtk_main().
class GtkWindowSystem : public WindowSystem {
 public:
  WindowPort& OpenMainWindow(ProgramState& state) override;
  void RunMessageLoop() override;
  bool KeepsSettings() const override { return true; }

 private:
  // The start-up check of the pack, once the loop runs and the window shows.
  static gboolean OnFirstIdle(gpointer self);

  std::unique_ptr<GtkMainWindow> window_;
  ProgramState* state_ = nullptr;
};

}  // namespace skinpack::gtk
