// The library's three entry points. The owner set by SevenZipSetOwnerWindowEx
// receives progress calls during each SevenZip call until it is cleared.
#include <atomic>
#include <cstdint>
#include <new>

#include "archiver/archiver_api.h"
#include "archiver/library/archiver.h"
#include "archiver/library/commands.h"
#include "archiver/library/report.h"

namespace {

struct Owner {
  void* window = nullptr;
  ArchiverProgressCallback callback = nullptr;
};

// Calls come from one thread at a time; the atomics only keep a stray call
// from another thread from reading a half-written owner.
std::atomic<void*> owner_window{nullptr};
std::atomic<ArchiverProgressCallback> owner_callback{nullptr};

}  // namespace

extern "C" {

ARCHIVER_EXPORT int ARCHIVER_CALL SevenZip(void* /*window*/, const char* command, char* output,
                                           std::uint32_t output_size) {
  try {
    archiver::Outcome outcome =
        archiver::RunCommandLine(command != nullptr ? command : "", owner_callback.load(),
                                 owner_window.load(), output != nullptr ? output_size : 0);
    archiver::WriteReport(outcome.report, output, output_size);
    return outcome.code;
  } catch (...) {
    // Nothing may cross the library's border.
    archiver::WriteReport("Not enough memory\n", output, output_size);
    return archiver::kOutOfMemory;
  }
}

ARCHIVER_EXPORT int ARCHIVER_CALL SevenZipSetOwnerWindowEx(void* window,
                                                           ArchiverProgressCallback callback) {
  owner_window = window;
  owner_callback = callback;
  return 1;
}

ARCHIVER_EXPORT int ARCHIVER_CALL SevenZipClearOwnerWindow() {
  owner_window = nullptr;
  owner_callback = nullptr;
  return 1;
}

}  // extern "C"
