// The messages a player reads when an archiver command fails: each says what
// happened and what to do, names the file or folder, and ends with the
// archiver's English detail in brackets. The cause comes from the archiver's
// report (FirstFailure), never from its wording.
#pragma once

#include <cstdint>

#include "archiver/archiver_commands.h"
#include "base/text.h"
#include "builder/pack_contents.h"
#include "platform/platform.h"

namespace skinpack {

// What the failed command did to the pack.
enum class PackWork {
  kBuild,   // a build wrote the pack
  kRemove,  // --remove rewrote it
  kRead,    // it was only read (--installed, or before a removal)
};

// A failure of a command that read or wrote the pack at `pack_path`.
Text PackFailureMessage(const ArchiverFailure& failure, const Text& pack_path, PackWork work);

// A failure of an extraction from the game archive at `archive_path` into
// the work folder (under the temp folder).
Text ExtractFailureMessage(const ArchiverFailure& failure, const Text& archive_path,
                           const Text& work_folder);

// A lock file that could not be taken, though nobody holds it: `cause` is
// why (platform::LastFailure right after the attempt), `lock_path` the lock
// file; `in_temp` says it stands in the temp folder.
Text LockFailureMessage(platform::Failure cause, const Text& lock_path, bool in_temp);

// "磁盘空间不足：" + folder + "\n所在的磁盘还需要大约 N MB 空闲空间……",
// N the bytes rounded up to whole MB (at least 1).
Text DiskFullMessage(const Text& folder, std::uint64_t needed_bytes);

// What a removal of `champion` from the pack at `pack_path` tells the player,
// whatever its outcome: the window and the command line say the same.
Text RemoveMessage(const RemoveResult& result, const Text& champion, const Text& pack_path);

// The folder part of a path, with its final separator.
Text FolderOf(const Text& path);

}  // namespace skinpack
