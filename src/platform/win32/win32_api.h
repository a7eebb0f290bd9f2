// <windows.h> for the seam. Its ANSI/wide name macros would rename the seam's
// own functions (platform::DeleteFile would become DeleteFileW), so they are
// undone here; the seam calls the wide functions by their explicit names.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The window front end needs the common controls too; every Windows header
// comes in through this file.
#include <commctrl.h>
// The folder dialog of the game folder's browse button.
#include <shlobj.h>

#undef CreateDirectory
#undef DeleteFile
#undef RemoveDirectory
#undef SetCurrentDirectory

namespace platform {
struct FileStamp;
namespace win32 {
// The stamp of an open file (size, times, volume serial and file index): the
// one rule for a path's stamp and an open file's. False for a folder.
bool StampOfHandle(HANDLE handle, FileStamp* stamp);
}  // namespace win32
}  // namespace platform
