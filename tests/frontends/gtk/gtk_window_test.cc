// The GTK window on a real (virtual) display, with its events bound to test
// doubles: layout, text conversion, event wiring, the message dialog and a
// close that arrives in the middle of a handler.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/messages.h"
#include "frontends/gtk/gtk_window.h"
#include "support/test_support.h"

namespace skinpack::gtk {
namespace {

using skinpack::testing::Gbk;

// Each iteration handles one pending event without blocking, so the loop stops once the queue is
// empty; tests call it after Show so that mapping and size allocation are done before they read
// titles or geometry.
void RunPending() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// The visible toplevels titled with the message caption.
std::vector<GtkWindow*> MessageDialogs() {
  std::vector<GtkWindow*> dialogs;
  const std::string caption = "信息：";
  // The returned list is new but its windows are not referenced, so only the list itself is freed
  // afterwards with g_list_free.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    const char* title = gtk_window_get_title(window);
    // The null check comes first because comparing a std::string with a null char pointer is
    // undefined; untitled windows are simply skipped.
    if (GTK_IS_MESSAGE_DIALOG(window) && title != nullptr && caption == title &&
        gtk_widget_get_visible(GTK_WIDGET(window))) {
      dialogs.push_back(window);
    }
  }
  g_list_free(toplevels);
  return dialogs;
}

// Runs gtk_main until something quits it; fails instead of hanging.
bool RunMainLoopWithin(guint seconds) {
  bool timed_out = false;
  // The callback gets a pointer to the local flag, which stays valid because gtk_main below blocks
  // until the loop ends and a timer that has not fired is removed before returning.
  const guint timer = g_timeout_add_seconds(
      seconds,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        // A message left open would hold a nested loop of its own.
        for (GtkWindow* dialog : MessageDialogs()) {
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
        }
        // gtk_main_quit ends the innermost loop, so answering the dialogs first lets their nested
        // loops return and this quit reaches the gtk_main started below.
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  gtk_main();
  // If something else ended the loop, the timer is still pending and must be removed, or it would
  // later write through a pointer to a dead local; after it fires, G_SOURCE_REMOVE has already
  // removed it.
  if (!timed_out) g_source_remove(timer);
  // True means the loop was ended by something other than the timeout.
  return !timed_out;
}

// How many times each bound event callback ran.
struct Counts {
  int skin_number_changed = 0;
  int make_pack_clicked = 0;
};

TEST(GtkMainWindow, BuildsTheControlsOfTheLayoutInCreationOrder) {
  // An empty events struct binds no callbacks.
  GtkMainWindow window({});
  window.Show();
  RunPending();

  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window.Widget())), "");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window.Widget())));
  // Without a window manager's frame the client area is the whole window.
  GtkAllocation whole;
  gtk_widget_get_allocation(window.Widget(), &whole);
  EXPECT_EQ(whole.width, kWindowWidth);
  EXPECT_EQ(whole.height, kWindowHeight);

  // The window's single child is a fixed container holding every control directly, so its children
  // list is in creation order and can be walked in step with kWindowLayout.
  GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(window.Widget()));
  GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
  // Asserted rather than expected so the walk below never steps past the end of the list.
  ASSERT_EQ(g_list_length(children), kWindowLayout.size());
  GList* child = children;
  for (const ControlLayout& layout : kWindowLayout) {
    SCOPED_TRACE(layout.name);
    GtkWidget* widget = window.Control(layout.role);
    EXPECT_EQ(child->data, widget);
    EXPECT_STREQ(gtk_widget_get_name(widget), layout.name);
    GtkAllocation place;
    gtk_widget_get_allocation(widget, &place);
    EXPECT_EQ(place.x, layout.x);
    EXPECT_EQ(place.y, layout.y);
    EXPECT_EQ(place.width, layout.width);
    EXPECT_EQ(place.height, layout.height);
    // ControlText returns the program's own encoding, so it is compared with the layout's initial
    // text as Text.
    EXPECT_EQ(window.ControlText(layout.role), Text(layout.initial_text));
    switch (layout.kind) {
      case ControlKind::kLabel:
        EXPECT_TRUE(GTK_IS_LABEL(widget));
        break;
      case ControlKind::kEdit:
        EXPECT_TRUE(GTK_IS_ENTRY(widget));
        EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(widget)));
        EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(widget)));
        break;
      case ControlKind::kButton:
        EXPECT_TRUE(GTK_IS_BUTTON(widget));
        break;
      case ControlKind::kList:
        // For a list only the presence of its object is checked, not a widget type.
        EXPECT_NE(window.ListOf(layout.role), nullptr);
        break;
    }
    child = child->next;
  }
  // This frees only the list; the widgets stay owned by the container.
  g_list_free(children);

  // GTK holds UTF-8; the program sees the GBK bytes of its own constants.
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(window.Control(ControlRole::kGameFolderEdit))),
               "E:\\Program Files\\英雄联盟\\");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(window.Control(ControlRole::kMakePackButton))),
               "皮肤包制作");
}

TEST(GtkMainWindow, ConvertsTextsBetweenGbkAndUtf8) {
  GtkMainWindow window({});
  // The GBK bytes go in, the label holds UTF-8, and ControlText converts back to the same GBK
  // bytes.
  window.SetControlText(ControlRole::kSkinNameLabel, Gbk("黑帮狂花 金克丝"));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(window.Control(ControlRole::kSkinNameLabel))),
               "黑帮狂花 金克丝");
  EXPECT_EQ(window.ControlText(ControlRole::kSkinNameLabel), Gbk("黑帮狂花 金克丝"));

  // Text entered through GTK in UTF-8 comes back from ControlText as GBK.
  gtk_entry_set_text(GTK_ENTRY(window.Control(ControlRole::kChampionEdit)), "金克丝");
  EXPECT_EQ(window.ControlText(ControlRole::kChampionEdit), Gbk("金克丝"));

  window.SetCaption(Gbk("打包中 42%"));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window.Widget())), "打包中 42%");
  window.SetCaption("");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window.Widget())), "");
}

TEST(GtkMainWindow, RunsTheLookupOnEveryChangeOfTheSkinNumberButNotForItsInitialText) {
  Counts counts;
  WindowEvents events;
  events.skin_number_changed = [&] { ++counts.skin_number_changed; };
  events.make_pack_clicked = [&] { ++counts.make_pack_clicked; };
  GtkMainWindow window(events);
  window.Show();
  RunPending();
  // Zero after Show and RunPending means filling the skin-number edit with its initial text fired
  // nothing.
  EXPECT_EQ(counts.skin_number_changed, 0);

  GtkEntry* skin_number = GTK_ENTRY(window.Control(ControlRole::kSkinNumberEdit));
  // Every change fires once, clearing included: "2" gives a count of 1, then "" gives 2.
  gtk_entry_set_text(skin_number, "2");
  EXPECT_EQ(counts.skin_number_changed, 1);
  gtk_entry_set_text(skin_number, "");
  EXPECT_EQ(counts.skin_number_changed, 2);
  // Other edit boxes run nothing.
  gtk_entry_set_text(GTK_ENTRY(window.Control(ControlRole::kChampionEdit)), "Annie");
  gtk_entry_set_text(GTK_ENTRY(window.Control(ControlRole::kGameFolderEdit)), "/games/lol/");
  EXPECT_EQ(counts.skin_number_changed, 2);
  EXPECT_EQ(counts.make_pack_clicked, 0);

  // gtk_button_clicked emits the same clicked signal as a real press.
  gtk_button_clicked(GTK_BUTTON(window.Control(ControlRole::kMakePackButton)));
  EXPECT_EQ(counts.make_pack_clicked, 1);
  EXPECT_EQ(counts.skin_number_changed, 2);
}

TEST(GtkMainWindow, DisablesAndEnablesTheMakeButton) {
  Counts counts;
  WindowEvents events;
  events.make_pack_clicked = [&] { ++counts.make_pack_clicked; };
  GtkMainWindow window(events);
  window.Show();
  RunPending();
  GtkWidget* button = window.Control(ControlRole::kMakePackButton);

  window.EnableMakePackButton(false);
  EXPECT_FALSE(gtk_widget_is_sensitive(button));
  window.EnableMakePackButton(true);
  EXPECT_TRUE(gtk_widget_is_sensitive(button));
}

TEST(GtkMainWindow, ShowsAModalMessageTitledWithTheCaptionUntilClosed) {
  GtkMainWindow window({});
  window.Show();
  RunPending();

  struct Seen {
    int dialogs = 0;
    bool modal = false;
    std::string text;
    std::string caption;
  } seen;
  // ShowMessage blocks in its own loop until the dialog is answered, so the dialog is inspected
  // from this timeout, which polls every 50 ms until one appears and then answers OK so
  // ShowMessage can return.
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* found = static_cast<Seen*>(data);
        std::vector<GtkWindow*> dialogs = MessageDialogs();
        found->dialogs = static_cast<int>(dialogs.size());
        if (dialogs.empty()) return G_SOURCE_CONTINUE;
        found->modal = gtk_window_get_modal(dialogs[0]);
        found->caption = gtk_window_get_title(dialogs[0]);
        gchar* text = nullptr;
        // The text property is returned as a copy owned by the caller, hence the g_free.
        g_object_get(dialogs[0], "text", &text, nullptr);
        found->text = text != nullptr ? text : "";
        g_free(text);
        gtk_dialog_response(GTK_DIALOG(dialogs[0]), GTK_RESPONSE_OK);
        return G_SOURCE_REMOVE;
      },
      &seen);
  window.ShowMessage(Gbk("使用时间 2秒"));

  // These checks run after ShowMessage has returned, when the timeout has already filled in seen.
  EXPECT_EQ(seen.dialogs, 1);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.caption, "信息：");
  EXPECT_EQ(seen.text, "使用时间 2秒");
  RunPending();
  // Once the answer has been handled, no visible message dialog remains.
  EXPECT_TRUE(MessageDialogs().empty());
}

TEST(GtkMainWindow, AsksAModalYesNoQuestionAndReturnsTheAnswer) {
  GtkMainWindow window({});
  window.Show();
  RunPending();
  // Each answer gets a fresh Seen; its address stays valid because AskYesNo blocks until the
  // timeout has answered.
  for (const GtkResponseType response : {GTK_RESPONSE_YES, GTK_RESPONSE_NO}) {
    struct Seen {
      GtkResponseType response = GTK_RESPONSE_NONE;
      bool modal = false;
      std::string caption;
      std::string text;
    } seen;
    // The callback is a captureless lambda passed as a plain function pointer, so the answer to
    // give reaches it through the data struct.
    seen.response = response;
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          auto* found = static_cast<Seen*>(data);
          std::vector<GtkWindow*> dialogs = MessageDialogs();
          if (dialogs.empty()) return G_SOURCE_CONTINUE;
          found->modal = gtk_window_get_modal(dialogs[0]);
          found->caption = gtk_window_get_title(dialogs[0]);
          gchar* text = nullptr;
          g_object_get(dialogs[0], "text", &text, nullptr);
          found->text = text != nullptr ? text : "";
          g_free(text);
          gtk_dialog_response(GTK_DIALOG(dialogs[0]), found->response);
          return G_SOURCE_REMOVE;
        },
        &seen);
    const bool yes = window.AskYesNo(Gbk("游戏已更新，现在重新制作吗？"));
    // YES must yield true and NO false.
    EXPECT_EQ(yes, response == GTK_RESPONSE_YES);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.caption, "信息：");
    EXPECT_EQ(seen.text, "游戏已更新，现在重新制作吗？");
    RunPending();
    EXPECT_TRUE(MessageDialogs().empty());
  }
}

// The user closes the window while a build runs (its file listing lets
// events run): the window goes, the build finishes, then the loop ends.
TEST(GtkMainWindow, KeepsACloseDuringAHandlerPendingUntilTheHandlerHasReturned) {
  // Records what the handler observed while the close was still pending.
  struct Build {
    GtkMainWindow* window = nullptr;
    bool quit_seen_inside = false;
    bool visible_after_close = true;
    bool finished = false;
  } build;
  WindowEvents events;
  events.make_pack_clicked = [&build] {
                          // Running events inside the handler lets the close be dispatched while
                          // the handler is still on the stack.
                          build.window->ProcessEvents();
                          gtk_window_close(GTK_WINDOW(build.window->Widget()));
                          build.window->ProcessEvents();
                          // The close must already be recorded as a quit request even though the
                          // handler has not returned.
                          build.quit_seen_inside = build.window->QuitRequested();
                          build.visible_after_close =
                              gtk_widget_get_visible(build.window->Widget());
                          // A closed window gets no message; this must not block.
                          build.window->ShowMessage(Gbk("使用时间 2秒"));
                          build.finished = true;
                        };
  GtkMainWindow window(events);
  // Set before Show so the pointer is in place before any click can run the handler.
  build.window = &window;
  window.Show();
  RunPending();
  EXPECT_FALSE(window.QuitRequested());

  // The click is posted as an idle callback so it runs inside the gtk_main started by
  // RunMainLoopWithin, as a user's click would.
  g_idle_add(
      [](gpointer button) -> gboolean {
        gtk_button_clicked(GTK_BUTTON(button));
        return G_SOURCE_REMOVE;
      },
      window.Control(ControlRole::kMakePackButton));
  // The loop has to end on its own once the handler returns; otherwise the timer closes any
  // dialogs and quits after 10 seconds, and the test fails.
  EXPECT_TRUE(RunMainLoopWithin(10)) << "the main loop did not end after the close";
  EXPECT_TRUE(build.quit_seen_inside);
  EXPECT_FALSE(build.visible_after_close);
  EXPECT_TRUE(build.finished);
  EXPECT_TRUE(window.QuitRequested());
}

TEST(GtkMainWindow, EndsTheMainLoopWhenClosedWhileIdle) {
  GtkMainWindow window({});
  window.Show();
  RunPending();
  g_idle_add(
      [](gpointer widget) -> gboolean {
        // Here the close arrives with no handler running, so the loop is expected to end directly.
        gtk_window_close(GTK_WINDOW(widget));
        return G_SOURCE_REMOVE;
      },
      window.Widget());
  EXPECT_TRUE(RunMainLoopWithin(10));
  EXPECT_TRUE(window.QuitRequested());
}

}  // namespace
}  // namespace skinpack::gtk

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // gtk_init_check returns false when no display can be opened, where gtk_init would abort;
  // InitGoogleTest runs first so it removes its own flags from argv.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "gtk_window_tests: no display; run it under with-xvfb.sh\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
