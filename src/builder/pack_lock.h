// One build, or any other change of a pack, at a time: every command that
// writes a pack first takes the pack's lock, and a build also takes its work
// folder's. The locks are OS locks on small lock files, so a crashed holder
// never leaves them taken; the lock files themselves may stay.
#pragma once

#include <memory>

#include "app/text.h"
#include "platform/platform.h"

namespace skinpack {

// The lock file of a pack: beside it, the pack's name + ".lock".
Text PackLockPath(const Text& pack_path);
// The lock file of a work folder: beside the folder (clearing empties the
// folder itself), the folder's name + ".lock".
Text WorkFolderLockPath(const Text& work_folder);

// Takes the lock without waiting. Null when it cannot: *held_elsewhere says
// whether another build (or another command) holds it; otherwise the lock
// file could not be created.
std::unique_ptr<platform::FileLock> LockPack(const Text& pack_path, bool* held_elsewhere);
std::unique_ptr<platform::FileLock> LockWorkFolder(const Text& work_folder, bool* held_elsewhere);

// Removes the partial archives an interrupted or killed earlier write of the
// pack left beside it: only files named exactly as the archiver names its
// own, never a user's file that merely looks alike (skinbase.zip.backup).
// Call only while holding the pack's lock, or a running write loses its file.
void RemoveLeftoverPackFiles(const Text& pack_path);

}  // namespace skinpack
