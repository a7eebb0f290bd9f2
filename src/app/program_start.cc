#include "app/program_start.h"

#include <cstdlib>
#include <memory>

#include "archiver/archiver_commands.h"
#include "platform/platform.h"

namespace skinpack {
namespace {

std::unique_ptr<ProgramState>& GlobalState() {
  static std::unique_ptr<ProgramState> state;
  return state;
}

}  // namespace

ProgramState* Globals() { return GlobalState().get(); }

void CreateGlobals() { GlobalState() = std::make_unique<ProgramState>(); }

void FreeGlobals() { GlobalState().reset(); }

int ProgramStart(WindowSystem& windows) {
  // Relative paths, the archiver library's among them, rest on the program's
  // folder, wherever the program was started from.
  platform::SetCurrentDirectory(platform::ProgramDirectory());
  CreateGlobals();
  // The last game folder is remembered per user.
  const Text settings_folder = windows.KeepsSettings() ? platform::SettingsDirectory() : Text();
  if (!settings_folder.empty()) {
    const Text own_folder = settings_folder + "\\skinpack\\";
    platform::CreateDirectoryPath(own_folder);
    Globals()->SettingsPath = own_folder + "settings.ini";
  }
  // Also frees the values when a front end ends the process from a handler.
  static const bool exit_routine_registered = std::atexit(FreeGlobals) == 0;
  (void)exit_routine_registered;
  ReleaseArchiverLibrary();
  windows.OpenMainWindow(*Globals());
  windows.RunMessageLoop();
  FreeGlobals();
  return 0;
}

}  // namespace skinpack
