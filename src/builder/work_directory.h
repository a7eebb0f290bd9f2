// File-system helpers around the pack build's work folder. Folder texts are
// handed on ending with a backslash; a helper adds one only when the last
// character is not one, so a run of them stays as it is.
#pragma once

#include "app/main_window.h"
#include "app/text.h"

namespace skinpack {

// The system temp folder ending with a backslash, or the empty text when the
// system cannot say.
Text GetTempDirectory();

// Appends the names of the files (not folders) in `folder` that match the
// wildcard `pattern` to `list`, as full paths when `full_paths` is non-zero,
// else as bare names, in the file system's order. Lets the window's pending
// events run after each name, and stops early when they asked the program to
// quit. Returns the list's element count, earlier elements included.
int ListFiles(const Text& folder, const Text& pattern, TextList& list, WindowPort& window,
              int full_paths = 0);

// Creates every missing folder of `path`; the caller's text ends with a
// backslash afterwards. Reports nothing: a failure shows in the file
// operations that follow.
void EnsureDirectory(Text& path);

// The path of an entry still in `folder` (depth first: a file inside a
// sub-folder rather than the sub-folder), to name what a clearing could not
// remove; the folder itself when it holds nothing.
Text FirstEntryLeft(const Text& folder);

}  // namespace skinpack
