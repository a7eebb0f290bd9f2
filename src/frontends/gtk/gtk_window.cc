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
#GameFolderEdit, #SkinNumberEdit, #ChampionEdit {
  min-height: 0;
  padding: 0 3px;
  border-radius: 0;
  color: black;
  background-color: white;
}
#MakePackButton {
  min-height: 0;
  min-width: 0;
  padding: 0 4px;
}
#SkinNameLabel {
  color: black;
}
)css";

std::string ToUtf8(const Text& gbk) { return platform::GbkToUtf8(gbk); }
Text ToGbk(const char* utf8) { return platform::Utf8ToGbk(utf8 != nullptr ? utf8 : ""); }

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
  }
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

  GtkCssProvider* style = gtk_css_provider_new();
  gtk_css_provider_load_from_data(style, kControlStyle, -1, nullptr);
  for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
    const ControlLayout& layout = kWindowLayout[i];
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
  gtk_widget_show_all(fixed_);
}

GtkMainWindow::~GtkMainWindow() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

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

GtkWidget* GtkMainWindow::Control(ControlRole role) const {
  for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
    if (kWindowLayout[i].role == role) return controls_[i];
  }
  return nullptr;
}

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

void GtkMainWindow::SetCaption(const Text& caption) {
  gtk_window_set_title(GTK_WINDOW(window_), ToUtf8(caption).c_str());
  // The packing percentage is set from inside a blocking archiver call: push
  // it to the window manager now rather than when the loop next runs.
  gdk_display_flush(gtk_widget_get_display(window_));
}

void GtkMainWindow::EnableMakePackButton(bool enabled) {
  gtk_widget_set_sensitive(Control(ControlRole::kMakePackButton), enabled ? TRUE : FALSE);
}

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
  if (quit_requested_) return false;
  GtkWidget* dialog =
      gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_YES_NO, "%s", ToUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ToUtf8(messages::kMessageCaption).c_str());
  const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return answer == GTK_RESPONSE_YES;
}

void GtkMainWindow::ProcessEvents() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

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

gboolean GtkMainWindow::OnConfigureEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkMainWindow*>(self)->FitOuterSize();
  return FALSE;
}

void GtkMainWindow::Dispatch(const std::function<void()>& handler) {
  ++handler_depth_;
  if (handler) handler();
  --handler_depth_;
  LeaveMainLoopIfQuitting();
}

void GtkMainWindow::LeaveMainLoopIfQuitting() {
  if (quit_requested_ && handler_depth_ == 0 && gtk_main_level() > 0) gtk_main_quit();
}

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

WindowPort& GtkWindowSystem::OpenMainWindow(ProgramState& state) {
  window_ = std::make_unique<GtkMainWindow>(WindowEvents{
      [this, &state] { OnSkinNumberChanged(state, *window_); },
      [this, &state] { OnMakePackClicked(state, *window_); },
  });
  OnWindowCreated(state, *window_);
  window_->Show();
  state_ = &state;
  g_idle_add(&GtkWindowSystem::OnFirstIdle, this);
  return *window_;
}

gboolean GtkWindowSystem::OnFirstIdle(gpointer self) {
  auto* system = static_cast<GtkWindowSystem*>(self);
  system->window_->Dispatch([system] { OnStartupCheck(*system->state_, *system->window_); });
  return G_SOURCE_REMOVE;
}

void GtkWindowSystem::RunMessageLoop() {
  if (!window_->QuitRequested()) gtk_main();
  gtk_widget_hide(window_->Widget());
}

}  // namespace skinpack::gtk
