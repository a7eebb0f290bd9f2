// The archiver library's file image, which the program carries from its own
// build and writes beside itself (ReleaseArchiverLibrary). Provided by the
// skinpack_library_image library.
#pragma once

#include <span>

#include "base/text.h"

namespace skinpack {

std::span<const unsigned char> ArchiverLibraryImage();

// Writes the image to target_path unless an entry already exists at
// existing_path, whatever it holds. The image goes to a temporary name beside
// the target first, and takes the target's name only when it is whole: a cut
// write would otherwise leave a broken library that is never replaced.
void ReleaseArchiverLibraryImage(const Text& existing_path, const Text& target_path);

}  // namespace skinpack
