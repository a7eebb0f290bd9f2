// GTK, GLib, fontconfig and the libraries below them keep caches and type data
// for the life of the process and never free them. The sanitized build's leak
// checker reads these patterns at exit; a leak whose stack runs through none
// of these libraries is still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libcairo.so\n"
         "leak:libfontconfig.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libatk-1.0.so\n"
         "leak:libatk-bridge-2.0.so\n"
         "leak:libX11.so\n"
         "leak:libgdk_pixbuf-2.0.so\n";
}

// The list of suppressions used would otherwise end every run's output.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
