/*
 * Builds the fixed-size main window from kWindowLayout, with one widget per layout entry placed at
 * the layout's coordinates. It converts between the program's GBK texts and GTK's UTF-8 at every
 * call. GTK signals are routed through Dispatch to the WindowEvents handlers; Dispatch counts
 * nesting, so a close request ends gtk_main only once no handler is still running. GtkWindowSystem
 * binds those handlers to the program state and opens and shows the window. It queues the start-up
 * check for the first idle moment of the loop, then runs gtk_main until the window is closed.
 */
#include "frontends/gtk/gtk_window.h"

#include <string>
#include <utility>

#include "base/messages.h"
#include "app/window_handlers.h"
#include "platform/platform.h"

namespace skinpack::gtk {
namespace {

// The layout's sizes are those of the Windows controls; GTK's default theme
// pads entries and buttons beyond 20 and 32 pixels, so the padding is trimmed
// to let the controls keep their sizes. Edit boxes are black on white.
constexpr char kControlStyle[] = R"css(
#GameFolderEdit, #SkinNumberEdit, #ChampionEdit, #SearchEdit {
  min-height: 0;
  padding: 0 3px;
  border-radius: 0;
  color: black;
  background-color: white;
}
#MakePackButton, #BrowseButton, #RemoveButton {
  min-height: 0;
  min-width: 0;
  padding: 0 4px;
}
#SkinNameLabel, #ChampionNameLabel {
  color: black;
}
#SkinList, #InstalledList {
  background-color: white;
}
)css";

std::string ToUtf8(const Text& gbk) { return platform::GbkToUtf8(gbk); }
// A null string from GTK becomes an empty Text.
Text ToGbk(const char* utf8) { return platform::Utf8ToGbk(utf8 != nullptr ? utf8 : ""); }

// The list kind returns the scrolled window, not the list box; ListOf later digs the list out of
// it.
GtkWidget* MakeControl(const ControlLayout& layout) {
  const std::string text = ToUtf8(layout.initial_text);
  GtkWidget* widget = nullptr;
  switch (layout.kind) {
    case ControlKind::kLabel:
      widget = gtk_label_new(text.c_str());
      gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
      gtk_label_set_yalign(GTK_LABEL(widget), 0.5f);
      break;
    case ControlKind::kEdit:
      widget = gtk_entry_new();
      // Without this an entry asks for ~150 pixels whatever its size request.
      gtk_entry_set_width_chars(GTK_ENTRY(widget), 0);
      gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
      break;
    case ControlKind::kButton:
      widget = gtk_button_new_with_label(text.c_str());
      break;
    case ControlKind::kList: {
      // A list box in a scrolled window of the layout's size.
      widget = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget), GTK_POLICY_AUTOMATIC,
                                     GTK_POLICY_AUTOMATIC);
      gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget), GTK_SHADOW_IN);
      GtkWidget* list = gtk_list_box_new();
      gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
      gtk_container_add(GTK_CONTAINER(widget), list);
      break;
    }
  }
  // The widget name is what the CSS selectors in kControlStyle match.
  gtk_widget_set_name(widget, layout.name);
  gtk_widget_set_size_request(widget, layout.width, layout.height);
  return widget;
}

}  // namespace

GtkMainWindow::GtkMainWindow(WindowEvents events) : events_(std::move(events)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "");
  // A fixed size: the window manager offers no maximise button and no resize
  // handle for a window whose minimum and maximum sizes are equal.
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);

  fixed_ = gtk_fixed_new();
  gtk_widget_set_size_request(fixed_, kWindowWidth, kWindowHeight);
  gtk_container_add(GTK_CONTAINER(window_), fixed_);

  // Added per widget at application priority, so the trimmed padding beats the theme. Each style
  // context takes its own reference, so dropping ours afterwards keeps the provider alive.
  GtkCssProvider* style = gtk_css_provider_new();
  gtk_css_provider_load_from_data(style, kControlStyle, -1, nullptr);
  for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
    const ControlLayout& layout = kWindowLayout[i];
    // controls_ shares its indexes with kWindowLayout, which is how Control finds a widget by
    // role.
    controls_[i] = MakeControl(layout);
    gtk_style_context_add_provider(gtk_widget_get_style_context(controls_[i]),
                                   GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_fixed_put(GTK_FIXED(fixed_), controls_[i], layout.x, layout.y);
  }
  g_object_unref(style);

  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigureEvent), this);
  g_signal_connect(Control(ControlRole::kSkinNumberEdit), "changed",
                   G_CALLBACK(OnSkinNumberEditChanged), this);
  g_signal_connect(Control(ControlRole::kMakePackButton), "clicked",
                   G_CALLBACK(OnMakePackButtonClicked), this);
  for (const ControlLayout& layout : kWindowLayout) {
    GtkWidget* widget = Control(layout.role);
    // The skin number box already has its own "changed" handler, so it is left out here to avoid
    // dispatching twice.
    if (layout.kind == ControlKind::kEdit) {
      if (layout.role != ControlRole::kSkinNumberEdit) {
        g_signal_connect(widget, "changed", G_CALLBACK(OnEditChanged), this);
      }
      // Enter in any box builds.
      g_signal_connect(widget, "activate", G_CALLBACK(OnEditActivated), this);
    } else if (layout.kind == ControlKind::kList) {
      // Connected to the list box inside the scrolled window, which is the widget that emits
      // "row-selected".
      g_signal_connect(ListOf(layout.role), "row-selected", G_CALLBACK(OnListRowSelected), this);
    } else if (layout.kind == ControlKind::kButton && layout.role != ControlRole::kMakePackButton) {
      g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), this);
    }
  }
  // Tab follows the order the controls stand in.
  GList* chain = nullptr;
  for (const ControlRole role : kTabOrder) chain = g_list_append(chain, Control(role));
  // The focus-chain call is deprecated in GTK 3; the macros silence only that warning.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed_), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
  // Only the contents are shown here; the toplevel waits for Show, which sets its decorations
  // first.
  gtk_widget_show_all(fixed_);
}

GtkMainWindow::~GtkMainWindow() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

// Realizing creates the GdkWindow that the decoration and function hints apply to, before
// gtk_widget_show maps it.
void GtkMainWindow::Show() {
  // A fixed border with a title, a system menu, minimise and close, and no
  // maximise: told to the window manager before the window is mapped.
  gtk_widget_realize(window_);
  GdkWindow* surface = gtk_widget_get_window(window_);
  gdk_window_set_decorations(
      surface, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU |
                                            GDK_DECOR_MINIMIZE));
  gdk_window_set_functions(
      surface, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
  gtk_widget_show(window_);
}

// Linear search over the layout; a role not in kWindowLayout gives nullptr.
GtkWidget* GtkMainWindow::Control(ControlRole role) const {
  for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
    if (kWindowLayout[i].role == role) return controls_[i];
  }
  return nullptr;
}

// A list or a missing widget falls through to an empty Text.
Text GtkMainWindow::ControlText(ControlRole role) {
  GtkWidget* widget = Control(role);
  if (GTK_IS_ENTRY(widget)) return ToGbk(gtk_entry_get_text(GTK_ENTRY(widget)));
  if (GTK_IS_LABEL(widget)) return ToGbk(gtk_label_get_text(GTK_LABEL(widget)));
  if (GTK_IS_BUTTON(widget)) return ToGbk(gtk_button_get_label(GTK_BUTTON(widget)));
  return Text();
}

void GtkMainWindow::SetControlText(ControlRole role, const Text& text) {
  GtkWidget* widget = Control(role);
  const std::string utf8 = ToUtf8(text);
  if (GTK_IS_ENTRY(widget)) {
    gtk_entry_set_text(GTK_ENTRY(widget), utf8.c_str());
  } else if (GTK_IS_LABEL(widget)) {
    gtk_label_set_text(GTK_LABEL(widget), utf8.c_str());
  } else if (GTK_IS_BUTTON(widget)) {
    gtk_button_set_label(GTK_BUTTON(widget), utf8.c_str());
  }
}

// The title is the caption, and the CLI reads packing percentages out of the same captions.
void GtkMainWindow::SetCaption(const Text& caption) {
  gtk_window_set_title(GTK_WINDOW(window_), ToUtf8(caption).c_str());
  // The packing percentage is set from inside a blocking archiver call: push
  // it to the window manager now rather than when the loop next runs.
  gdk_display_flush(gtk_widget_get_display(window_));
}

void GtkMainWindow::EnableMakePackButton(bool enabled) {
  gtk_widget_set_sensitive(Control(ControlRole::kMakePackButton), enabled ? TRUE : FALSE);
}

// gtk_dialog_run runs a nested main loop. GTK events, including other signal handlers, can be
// processed while the dialog is up.
void GtkMainWindow::ShowMessage(const Text& text) {
  // The user has closed the window: nobody is left to read the message, and a
  // pending quit ends a modal loop at once on Windows too.
  if (quit_requested_) return;
  GtkWidget* dialog =
      gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                             GTK_BUTTONS_OK, "%s", ToUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ToUtf8(messages::kMessageCaption).c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

bool GtkMainWindow::AskYesNo(const Text& text) {
  // After a close request the question is not asked and counts as "no".
  if (quit_requested_) return false;
  GtkWidget* dialog =
      gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_YES_NO, "%s", ToUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ToUtf8(messages::kMessageCaption).c_str());
  const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return answer == GTK_RESPONSE_YES;
}

// FALSE makes each iteration non-blocking, so this returns once the queue is empty. A long build
// can call it to keep the window alive.
void GtkMainWindow::ProcessEvents() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Returning TRUE stops GTK's default destroy, so the widgets live on for a build still inside a
// handler.
gboolean GtkMainWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkMainWindow*>(self);
  // The window goes away at once, as the user asked; the widgets stay alive
  // for a build that is still running, and the loop ends when it has.
  window->quit_requested_ = true;
  gtk_widget_hide(window->window_);
  window->LeaveMainLoopIfQuitting();
  return TRUE;
}

void GtkMainWindow::OnSkinNumberEditChanged(GtkEditable*, gpointer self) {
  auto* window = static_cast<GtkMainWindow*>(self);
  window->Dispatch(window->events_.skin_number_changed);
}

void GtkMainWindow::OnMakePackButtonClicked(GtkButton*, gpointer self) {
  auto* window = static_cast<GtkMainWindow*>(self);
  window->Dispatch(window->events_.make_pack_clicked);
}

// Returns nullptr for a role that is not a list. The viewport step covers a child that GTK wrapped
// when it was added.
GtkListBox* GtkMainWindow::ListOf(ControlRole role) const {
  GtkWidget* scrolled = Control(role);
  if (scrolled == nullptr || !GTK_IS_SCROLLED_WINDOW(scrolled)) return nullptr;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(scrolled));
  // The scrolled window puts a viewport between itself and the list.
  if (child != nullptr && GTK_IS_VIEWPORT(child)) child = gtk_bin_get_child(GTK_BIN(child));
  return child != nullptr && GTK_IS_LIST_BOX(child) ? GTK_LIST_BOX(child) : nullptr;
}

// filling_list_ makes OnListRowSelected ignore the selection signals raised while rows are
// destroyed and re-added.
void GtkMainWindow::SetListLines(ControlRole role, const TextList& lines) {
  GtkListBox* list = ListOf(role);
  if (list == nullptr) return;
  filling_list_ = true;
  GList* rows = gtk_container_get_children(GTK_CONTAINER(list));
  for (GList* row = rows; row != nullptr; row = row->next) gtk_widget_destroy(GTK_WIDGET(row->data));
  g_list_free(rows);
  for (const Text& line : lines) {
    GtkWidget* label = gtk_label_new(ToUtf8(line).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_widget_set_margin_start(label, 3);
    gtk_list_box_insert(list, label, -1);
  }
  // New labels start hidden, so they must be shown explicitly.
  gtk_widget_show_all(GTK_WIDGET(list));
  filling_list_ = false;
}

// Gives the row's index in the list, or -1 when nothing is selected or the role is not a list.
int GtkMainWindow::SelectedLine(ControlRole role) {
  GtkListBox* list = ListOf(role);
  GtkListBoxRow* row = list != nullptr ? gtk_list_box_get_selected_row(list) : nullptr;
  return row != nullptr ? gtk_list_box_row_get_index(row) : -1;
}

// Returns an empty Text on cancel. An empty native path leaves the chooser at its own default
// folder.
Text GtkMainWindow::ChooseFolder(const Text& start) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      ToUtf8(messages::kChooseGameFolder).c_str(), GTK_WINDOW(window_),
      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
      GTK_RESPONSE_ACCEPT, nullptr);
  const std::string native = platform::NativePath(start);
  if (!native.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), native.c_str());
  Text chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (folder != nullptr) chosen = ToGbk(folder);
    g_free(folder);
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

void GtkMainWindow::OnEditChanged(GtkEditable* editable, gpointer self) {
  auto* window = static_cast<GtkMainWindow*>(self);
  GtkWidget* edit = GTK_WIDGET(editable);
  if (edit == window->Control(ControlRole::kChampionEdit)) {
    window->Dispatch(window->events_.champion_changed);
  } else if (edit == window->Control(ControlRole::kSearchEdit)) {
    window->Dispatch(window->events_.search_changed);
  } else if (edit == window->Control(ControlRole::kGameFolderEdit)) {
    window->Dispatch(window->events_.game_folder_changed);
  }
}

// Enter in any box acts like a click on the make button, but only while the button is sensitive.
void GtkMainWindow::OnEditActivated(GtkEntry*, gpointer self) {
  auto* window = static_cast<GtkMainWindow*>(self);
  GtkWidget* button = window->Control(ControlRole::kMakePackButton);
  // Not while a build runs: its button is off until the build has ended.
  if (gtk_widget_is_sensitive(button)) gtk_button_clicked(GTK_BUTTON(button));
}

// Only the skin list has a handler; a selection in the installed list is read later through
// SelectedLine.
void GtkMainWindow::OnListRowSelected(GtkListBox* list, GtkListBoxRow* row, gpointer self) {
  auto* window = static_cast<GtkMainWindow*>(self);
  if (window->filling_list_ || row == nullptr) return;
  if (list == window->ListOf(ControlRole::kSkinList)) {
    window->Dispatch(window->events_.skin_list_chosen);
  }
}

void GtkMainWindow::OnButtonClicked(GtkButton* button, gpointer self) {
  auto* window = static_cast<GtkMainWindow*>(self);
  GtkWidget* widget = GTK_WIDGET(button);
  if (widget == window->Control(ControlRole::kBrowseButton)) {
    window->Dispatch(window->events_.browse_clicked);
  } else if (widget == window->Control(ControlRole::kRemoveButton)) {
    window->Dispatch(window->events_.remove_clicked);
  }
}

// Returning FALSE lets GTK go on handling the configure event itself.
gboolean GtkMainWindow::OnConfigureEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkMainWindow*>(self)->FitOuterSize();
  return FALSE;
}

// handler_depth_ counts nested handlers, for example one started from a dialog's nested loop or
// from ProcessEvents. A close during a handler is acted on only once the outermost handler
// returns.
void GtkMainWindow::Dispatch(const std::function<void()>& handler) {
  ++handler_depth_;
  if (handler) handler();
  --handler_depth_;
  LeaveMainLoopIfQuitting();
}

// gtk_main_level guards against quitting when no loop is running yet, for example during start-up.
void GtkMainWindow::LeaveMainLoopIfQuitting() {
  if (quit_requested_ && handler_depth_ == 0 && gtk_main_level() > 0) gtk_main_quit();
}

// Makes the outer frame, not the client area, kWindowWidth by kWindowHeight. For example, a
// 646x505 frame around a 640x480 client gives 6 and 25, and fixed_ shrinks by those. The frame is
// then centred in the work area. This runs once, on the first configure event that has a frame.
void GtkMainWindow::FitOuterSize() {
  if (outer_size_fitted_) return;
  GdkWindow* surface = gtk_widget_get_window(window_);
  if (surface == nullptr) return;
  GdkRectangle frame;
  gdk_window_get_frame_extents(surface, &frame);
  const int frame_width = frame.width - gdk_window_get_width(surface);
  const int frame_height = frame.height - gdk_window_get_height(surface);
  // No frame yet (or no window manager at all): the client area is the window.
  if (frame_width <= 0 && frame_height <= 0) return;
  outer_size_fitted_ = true;
  gtk_widget_set_size_request(fixed_, kWindowWidth - frame_width, kWindowHeight - frame_height);
  GdkRectangle area;
  gdk_monitor_get_workarea(
      gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), surface), &area);
  gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - kWindowWidth) / 2,
                  area.y + (area.height - kWindowHeight) / 2);
}

// The handlers capture `this` and read window_ when they run, so they reach the window created
// here.
WindowPort& GtkWindowSystem::OpenMainWindow(ProgramState& state) {
  window_ = std::make_unique<GtkMainWindow>(WindowEvents{
      [this, &state] { OnSkinNumberChanged(state, *window_); },
      [this, &state] { OnMakePackClicked(state, *window_); },
      [this, &state] { OnChampionChanged(state, *window_); },
      [this, &state] { OnSearchChanged(state, *window_); },
      [this, &state] { OnGameFolderChanged(state, *window_); },
      [this, &state] { OnSkinListChosen(state, *window_); },
      [this, &state] { OnBrowseClicked(state, *window_); },
      [this, &state] { OnRemoveClicked(state, *window_); },
  });
  // Handlers fill the controls before the window is mapped.
  OnWindowCreated(state, *window_);
  window_->Show();
  // Set before the idle callback is queued, because OnFirstIdle reads state_.
  state_ = &state;
  // Runs once gtk_main starts turning; returning G_SOURCE_REMOVE makes it a single run.
  g_idle_add(&GtkWindowSystem::OnFirstIdle, this);
  return *window_;
}

gboolean GtkWindowSystem::OnFirstIdle(gpointer self) {
  auto* system = static_cast<GtkWindowSystem*>(self);
  // Wrapped in Dispatch, so a close during the check ends the loop only after the check returns.
  system->window_->Dispatch([system] { OnStartupCheck(*system->state_, *system->window_); });
  return G_SOURCE_REMOVE;
}

void GtkWindowSystem::RunMessageLoop() {
  // A quit already requested before the loop skips gtk_main; the window is hidden on every way
  // out.
  if (!window_->QuitRequested()) gtk_main();
  gtk_widget_hide(window_->Widget());
}

}  // namespace skinpack::gtk
