// The Linux desktop program: the main window on GTK 3.
#include <gtk/gtk.h>

#include <cstdio>

#include "app/program_start.h"
#include "platform/platform.h"
#include "frontends/gtk/gtk_window.h"

int main(int argc, char** argv) {
  // Before GTK starts its threads: it sets an environment variable.
  platform::SettleTimeZone();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr,
                 "skinpack: cannot open the display (is DISPLAY set?); "
                 "skinpack-cli builds packs without one\n");
    return 1;
  }
  skinpack::gtk::GtkWindowSystem windows;
  return skinpack::ProgramStart(windows);
}
