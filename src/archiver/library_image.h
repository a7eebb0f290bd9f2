// The archiver library's file image, which the program carries from its own
// build and writes beside itself (ReleaseArchiverLibrary). Provided by the
// skinpack_library_image library.
#pragma once

#include <span>

#include "app/text.h"

namespace skinpack {

std::span<const unsigned char> ArchiverLibraryImage();

// Writes the image to target_path unless an entry already exists at
// existing_path, whatever it holds. The image goes to a temporary name beside
// the target first, and takes the target's name only when it is whole: a cut
// write would otherwise leave a broken library that is never replaced.
//
// When the target cannot be written (a program folder the user may not write
// to) and a per-user path is given, the image goes there instead, its folders
// made as needed. That copy is the program's own and is replaced when it
// differs from the image, so an updated program never loads an old library.
void ReleaseArchiverLibraryImage(const Text& existing_path, const Text& target_path,
                                 const Text& per_user_path = Text());

}  // namespace skinpack
