// The archive the last extraction read, kept for the next one. A build reads
// the same large archives again and again; libzip reads an archive's whole
// directory when it opens it, which for tens of thousands of entries is most
// of a small extraction's time.
//
// What is kept between calls is only the directory, in memory: the file
// itself is closed at the end of every call and opened again (shared with
// readers, writers and deleters) when the next call reads from it, so the
// game's updater can always replace it. The directory is used again only
// while the file's path and stamp (size, modification time, and on POSIX its
// inode and change time) are unchanged; it is released when a call names
// another archive, when an `a` command runs, and when the library is unloaded.
#pragma once

#include <zip.h>

#include <string>

namespace archiver {

// The archive at `path` opened read-only, from the kept directory when it is
// still good; null with a libzip error code in *error otherwise. The archive
// stays owned here: it lives until the next OpenKeptArchive or
// ReleaseKeptArchive.
zip_t* OpenKeptArchive(const std::string& path, int* error);
// Closes the kept archive's file, keeping its directory (end of a call).
void CloseKeptArchiveFile();
// Forgets the kept archive altogether.
void ReleaseKeptArchive();

}  // namespace archiver
