// The archiver library's entry points, shared by the library and the program
// that loads it. On 32-bit Windows they are stdcall with undecorated export
// names, so that any library of the same interface can stand in its place.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
#define ARCHIVER_CALL __attribute__((stdcall))
#else
#define ARCHIVER_CALL
#endif

#if defined(_WIN32)
#define ARCHIVER_EXPORT __declspec(dllexport)
#else
#define ARCHIVER_EXPORT __attribute__((visibility("default")))
#endif

// Called with state 0 at the start, 1 as work proceeds, 2 at the end; the
// record is the 1,080-byte progress record. Returning 0 cancels the operation.
typedef int(ARCHIVER_CALL* ArchiverProgressCallback)(void* window, unsigned message,
                                                       unsigned state, void* record);

extern "C" {
typedef int(ARCHIVER_CALL* SevenZipFunction)(void* window, const char* command, char* output,
                                             std::uint32_t output_size);
typedef int(ARCHIVER_CALL* SevenZipSetOwnerWindowExFunction)(void* window,
                                                             ArchiverProgressCallback callback);
typedef int(ARCHIVER_CALL* SevenZipClearOwnerWindowFunction)();
}

namespace archiver {

// The 1,080-byte record handed to the progress callback, little-endian.
struct ProgressRecord {
  std::int32_t total_size;    // scaled so that written / total stays right
  std::int32_t written_size;
  char first_file_name[513];
  char filler1[3];
  char second_file_name[513];
  char filler2[3];
  std::int32_t further_values[6];
  std::uint8_t further_field1[8];
  std::uint8_t further_field2[8];
};
static_assert(sizeof(ProgressRecord) == 1080, "the record is 1,080 bytes");

inline constexpr std::uint32_t kReportBufferSize = 32768;
// A command succeeded when the library returns 0 and its report holds a line
// that is exactly this text (an entry's name may contain it, a line never).
inline constexpr char kSuccessLine[] = "Everything is Ok";

// Why a command failed. Each error line of a report starts with
// kErrorLinePrefix, the cause's tag and "] ", then the English detail:
// "ERROR [disk-full 52428800] Cannot write file: ...". A disk-full tag may
// carry, after a blank, the bytes the command needs to write in all.
enum class Cause {
  kOther,
  kInUse,         // another program holds the file
  kAccessDenied,  // no permission
  kReadOnly,      // the file or its file system is read-only
  kDiskFull,
  kDamaged,       // the archive is damaged or not a zip archive
  kUnsafeName,    // an entry's name would reach outside the output folder
  kNotFound,      // the archive or a file is missing
  kInterrupted,   // the caller asked to stop
  kOutOfMemory,
  kCommandLine,   // the command line itself is wrong
};
inline constexpr char kErrorLinePrefix[] = "ERROR [";
inline constexpr const char* kCauseTags[] = {
    "other",     "in-use",      "access-denied", "read-only",   "disk-full",    "damaged",
    "unsafe-name", "not-found", "interrupted",   "out-of-memory", "command-line",
};
inline constexpr const char* CauseTag(Cause cause) {
  return kCauseTags[static_cast<int>(cause)];
}

// While it writes an archive, the library writes the new one beside it under
// the archive's name + kPartialMarker + 8 lower-case hex digits +
// kPartialSuffix, and renames it over the archive only when it is complete.
// A file named so is the library's own, left only by a process that was
// killed: whoever holds the archive's lock may remove it.
inline constexpr char kPartialMarker[] = ".~lzma-";
inline constexpr char kPartialSuffix[] = ".partial";
inline constexpr std::size_t kPartialDigits = 8;

}  // namespace archiver
