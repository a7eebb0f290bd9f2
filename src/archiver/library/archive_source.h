// The archive file as libzip reads and writes it, through the OS seam. The
// new archive is written beside the old one under a name of the library's own
// (archive_api.h: kPartialMarker), so that a file left by a killed process
// can be told from every file a user may keep there, and renamed over the old
// one only when complete; a failure or a cancel removes it again.
#pragma once

#include <zip.h>

#include <functional>
#include <string>

#include "archiver/library/progress.h"

namespace archiver {

// A seekable, writable libzip source on the archive at `path` (GBK, Windows
// form); the archive need not exist. Null, with *error set, on failure. With
// a progress, the new archive replaces the old one only when its last call
// (written = total) does not ask to stop: the stop is honoured up to then.
// With `whole`, it replaces the old one only when `whole` says the new one
// holds everything it should; otherwise the write fails and is rolled back.
zip_source_t* CreateArchiveSource(const std::string& path, zip_error_t* error,
                                  Progress* progress = nullptr,
                                  std::function<bool()> whole = nullptr);

// The name the new archive is written under before it replaces `path`.
std::string PartialArchiveName(const std::string& path);

}  // namespace archiver
