/*
 * Loads the archiver library at most once per process, looks up its three entry points and runs
 * one command line through them with a fresh zero-filled report buffer. ArchiverLibraryPath
 * chooses the file. TryLoad either fills the process-wide record or leaves a failure text, which
 * RunArchiverCommand copies into the buffer in place of a report. Test hooks can swap in other
 * entry points or another library path.
 */
#include "archiver/archiver_loader.h"

#include <algorithm>
#include <memory>

#include "base/files.h"
#include "platform/platform.h"

namespace skinpack {
namespace {

// Keeps the library handle beside the function pointers taken from it, so the pointers stay usable
// while the record lives.
struct LoadedLibrary {
  std::unique_ptr<platform::DynamicLibrary> library;
  ArchiverEntryPoints entry_points;
};

// Kept for the life of the process once loaded: the entry points must stay
// valid, and unloading at exit gains nothing.
LoadedLibrary* loaded = nullptr;
// When set, ArchiverLibrary returns these and loads nothing.
const ArchiverEntryPoints* testing_entry_points = nullptr;
// A non-empty path replaces ArchiverLibraryPath in TryLoad.
Text testing_library_path;

// Why the last load failed, for the report of an operation that could not run.
Text last_load_failure;

bool TryLoad() {
  const Text path = testing_library_path.empty() ? ArchiverLibraryPath() : testing_library_path;
  auto library = platform::LoadDynamicLibrary(path);
  if (!library) {
    last_load_failure = JoinTexts("Cannot load the archiver library ", path);
    return false;
  }
  ArchiverEntryPoints entry_points;
  entry_points.set_owner_window = reinterpret_cast<SevenZipSetOwnerWindowExFunction>(
      library->Symbol("SevenZipSetOwnerWindowEx"));
  entry_points.seven_zip = reinterpret_cast<SevenZipFunction>(library->Symbol("SevenZip"));
  entry_points.clear_owner_window = reinterpret_cast<SevenZipClearOwnerWindowFunction>(
      library->Symbol("SevenZipClearOwnerWindow"));
  // Checked in a fixed order, so the failure text names only the first entry point found missing.
  const char* missing = !entry_points.set_owner_window     ? "SevenZipSetOwnerWindowEx"
                        : !entry_points.seven_zip          ? "SevenZip"
                        : !entry_points.clear_owner_window ? "SevenZipClearOwnerWindow"
                                                           : nullptr;
  if (missing) {
    last_load_failure =
        JoinTexts("The archiver library ", path, " lacks the entry point ", Text(missing));
    return false;
  }
  // Set only when all three entry points are found. After a failure, loaded stays null and the
  // next ArchiverLibrary call tries again.
  loaded = new LoadedLibrary{std::move(library), entry_points};
  return true;
}

}  // namespace

Text ArchiverLibraryBesideProgram() {
  return JoinTexts(RunDirectory(), Text(kPathSeparator), Text(kArchiverLibraryFileName));
}

Text ArchiverLibraryForUser() {
  const Text folder = platform::LocalAppDataDirectory();
  if (folder.empty()) return Text();
  return JoinTexts(folder, Text(kPathSeparator), Text("skinpack"), Text(kPathSeparator),
                   Text(kArchiverLibraryFileName));
}

// The copy beside the program wins even when a per-user copy exists. When neither file exists, the
// path beside the program is returned so a failure can name it.
Text ArchiverLibraryPath() {
  const Text beside = ArchiverLibraryBesideProgram();
  if (FileExists(beside)) return beside;
  const Text per_user = ArchiverLibraryForUser();
  return !per_user.empty() && FileExists(per_user) ? per_user : beside;
}

const ArchiverEntryPoints* ArchiverLibrary() {
  if (testing_entry_points) return testing_entry_points;
  if (!loaded && !TryLoad()) return nullptr;
  return &loaded->entry_points;
}

Bytes RunArchiverCommand(const Text& command_line, ArchiverProgressCallback progress,
                         std::uint32_t buffer_size, int* result) {
  Bytes buffer = BlankBytes(static_cast<int>(buffer_size));
  const ArchiverEntryPoints* library = ArchiverLibrary();
  // Set before the library check, so a library that cannot be used reports -1.
  if (result) *result = -1;
  if (!library) {
    // Leave room for the terminating zero the buffer already holds.
    const std::size_t length = std::min(last_load_failure.size(), buffer.size() - 1);
    std::copy_n(last_load_failure.begin(), length, buffer.begin());
    return buffer;
  }
  library->set_owner_window(nullptr, progress);
  const int returned = library->seven_zip(
      nullptr, command_line.c_str(), reinterpret_cast<char*>(buffer.data()), buffer_size);
  if (result) *result = returned;
  library->clear_owner_window();
  return buffer;
}

void UseArchiverEntryPointsForTesting(const ArchiverEntryPoints* entry_points) {
  testing_entry_points = entry_points;
}

void UseArchiverLibraryFileForTesting(const Text& path) {
  // Releases the loaded record so the next ArchiverLibrary call loads from the new path. Installed
  // test entry points still take precedence.
  delete loaded;
  loaded = nullptr;
  testing_library_path = path;
}

}  // namespace skinpack
