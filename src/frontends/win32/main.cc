// skinpack.exe: the Windows program.
#include "app/program_start.h"
#include "frontends/win32/win32_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  skinpack::win32::InitializeControls();
  skinpack::win32::Win32Window window(instance);
  return skinpack::ProgramStart(window);
}
