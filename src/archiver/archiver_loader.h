// Finds the archiver library beside the program and runs one command line
// through its three entry points.
#pragma once

#include "base/text.h"
#include "archiver/archiver_api.h"

namespace skinpack {

#if defined(_WIN32)
inline constexpr char kArchiverLibraryFileName[] = "Lzma.dll";
inline constexpr char kPathSeparator[] = "\\";
#else
inline constexpr char kArchiverLibraryFileName[] = "Lzma.so";
inline constexpr char kPathSeparator[] = "/";
#endif

struct ArchiverEntryPoints {
  SevenZipSetOwnerWindowExFunction set_owner_window = nullptr;
  SevenZipFunction seven_zip = nullptr;
  SevenZipClearOwnerWindowFunction clear_owner_window = nullptr;
};

// The library file beside the program: RunDirectory() + separator + name.
Text ArchiverLibraryBesideProgram();
// The per-user copy, for a program in a folder the user cannot write to:
// LocalAppDataDirectory() + "\skinpack\" + name; empty without that folder.
Text ArchiverLibraryForUser();
// The file the library is loaded from: the one beside the program, which
// always wins; else the per-user copy when it exists; else (to name in a
// failure) the one beside the program.
Text ArchiverLibraryPath();

// The entry points, loaded at the first call. Null while the library or one
// of its entry points is missing; a later call tries again.
const ArchiverEntryPoints* ArchiverLibrary();

// Runs one operation: SevenZipSetOwnerWindowEx(0, progress), SevenZip with a
// fresh zero buffer (32,768 bytes unless a listing needs more),
// SevenZipClearOwnerWindow(). Returns the buffer, and in *result (when
// given) what SevenZip returned. Without a usable library no call is made,
// the buffer holds a short report saying why, without the success line, and
// the result is -1.
Bytes RunArchiverCommand(const Text& command_line, ArchiverProgressCallback progress,
                         std::uint32_t buffer_size = archiver::kReportBufferSize,
                         int* result = nullptr);

// Tests: use these entry points in place of the library (null: back to the
// library file). The pointer must stay valid while it is installed.
void UseArchiverEntryPointsForTesting(const ArchiverEntryPoints* entry_points);
// Tests: forget a loaded library and load the next one from this path (empty:
// the file beside the program again).
void UseArchiverLibraryFileForTesting(const Text& path);

}  // namespace skinpack
