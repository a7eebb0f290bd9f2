/*
 * Carries the archiver library as bytes linked into the program and writes it out as a file when
 * none is there yet. Each write goes to a ".part" name first and is then renamed into place. When
 * writing beside the program fails, a per-user copy is written instead, unless one with the same
 * bytes is already there.
 */
#include "archiver/library_image.h"

#include "app/files.h"
#include "archiver/archiver_commands.h"
#include "archiver/archiver_loader.h"
#include "platform/platform.h"

extern "C" const unsigned char skinpack_archiver_library[];
extern "C" const unsigned char skinpack_archiver_libraryEnd[];

namespace skinpack {

// The bytes are whatever lies between the two linker symbols, so the span's size is the distance
// from the first to the second.
std::span<const unsigned char> ArchiverLibraryImage() {
  return {skinpack_archiver_library, skinpack_archiver_libraryEnd};
}

namespace {

// The whole image under a temporary name, then renamed to the target.
bool WriteImage(const Bytes& image, const Text& target_path, bool replace) {
  const Text partial_path = JoinTexts(target_path, Text(".part"));
  const bool written = WriteWholeFile(partial_path, image) &&
                       (replace ? platform::MoveReplacing(partial_path, target_path)
                                : RenameFile(partial_path, target_path));
  // The partial file is deleted whether the write or the rename failed, so no half-written library
  // stays behind.
  if (!written) platform::DeleteFile(partial_path);
  return written;
}

}  // namespace

void ReleaseArchiverLibraryImage(const Text& existing_path, const Text& target_path,
                                 const Text& per_user_path) {
  if (FileExists(existing_path)) return;
  const std::span<const unsigned char> carried = ArchiverLibraryImage();
  const Bytes image(carried.begin(), carried.end());
  // The per-user copy is only a fallback: it is not written when the write beside the program
  // succeeds or when no per-user path is given.
  if (WriteImage(image, target_path, /*replace=*/false) || per_user_path.empty()) return;
  if (ReadWholeFile(per_user_path) == image) return;
  platform::CreateDirectoryPath(per_user_path);
  // Replacing is needed here because a per-user file with different bytes may already be there.
  WriteImage(image, per_user_path, /*replace=*/true);
}

void ReleaseArchiverLibrary() {
  // Written by its full path: the program's folder, whatever the current
  // directory is by now.
  const Text path = ArchiverLibraryBesideProgram();
  ReleaseArchiverLibraryImage(path, path, ArchiverLibraryForUser());
}

}  // namespace skinpack
