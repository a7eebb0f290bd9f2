#include "archiver/library_image.h"

#include "app/files.h"
#include "archiver/archiver_commands.h"
#include "archiver/archiver_loader.h"
#include "platform/platform.h"

extern "C" const unsigned char skinpack_archiver_library[];
extern "C" const unsigned char skinpack_archiver_libraryEnd[];

namespace skinpack {

std::span<const unsigned char> ArchiverLibraryImage() {
  return {skinpack_archiver_library, skinpack_archiver_libraryEnd};
}

void ReleaseArchiverLibraryImage(const Text& existing_path, const Text& target_path) {
  if (FileExists(existing_path)) return;
  const std::span<const unsigned char> image = ArchiverLibraryImage();
  const Text partial_path = JoinTexts(target_path, Text(".part"));
  if (!WriteWholeFile(partial_path, Bytes(image.begin(), image.end())) ||
      !RenameFile(partial_path, target_path)) {
    platform::DeleteFile(partial_path);
  }
}

void ReleaseArchiverLibrary() {
  // Written by its full path: the program's folder, whatever the current
  // directory is by now.
  const Text path = JoinTexts(RunDirectory(), Text(kPathSeparator), Text(kArchiverLibraryFileName));
  ReleaseArchiverLibraryImage(path, path);
}

}  // namespace skinpack
