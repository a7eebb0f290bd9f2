// What the library keeps of the archives extractions read, for the next
// call. A build reads the same large archives again and again, each time for
// a few entries among tens of thousands.
//
// Of a plain archive (zip_directory.h) the raw central directory is kept, and
// each call shows libzip only the records its wildcards may select; of any
// other archive, libzip's own directory, as libzip read it whole. Nothing
// else stays: the file is closed at the end of every call and opened again
// (shared with readers, writers and deleters) when the next call reads from
// it, so the game's updater can always replace it. What is kept is used again
// only while the file's path and stamp (size, modification time, and on POSIX
// its inode and change time) are unchanged; it is released when a call names
// another archive, when an `a` command runs, and when the library is
// unloaded.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>

#include "archiver/library/wildcard.h"
#include "platform/platform.h"

namespace archiver {

// The archive at `path` opened read-only for one call, holding at least the
// entries the wildcards may select; null with a libzip error code in *error
// when it cannot be opened. It stays owned here and lives until
// CloseKeptArchiveFile.
zip_t* OpenKeptArchive(const std::string& path, const EntryWildcards& wildcards, int* error);
// Where entry `index` of the archive this call opened has its local header,
// and the stamp of the archive file as this call read it; false when the
// library did not read the archive's directory itself (not a plain archive),
// the file was not read yet or the offset is in a zip64 field.
bool KeptEntryOrigin(zip_uint64_t index, std::uint64_t* header_offset,
                     platform::FileStamp* archive_stamp);
// The end of a call: closes the archive's file and drops what only this call
// needed, keeping the directory.
void CloseKeptArchiveFile();
// Forgets everything kept.
void ReleaseKeptArchive();

}  // namespace archiver
