/*
 * Replaces the archiver library's three entry points with recording functions for the tests.
 * FakeArchiverTest::SetUp creates a FakeArchiver and installs kFakeEntryPoints; TearDown
 * uninstalls them before deleting it. fake() reads the same file-level pointer, so it is valid
 * only between those two calls. FakeSetOwner stores the callback that FakeSevenZip replays
 * progress_to_send through, and FakeClearOwner drops it. FakeSevenZip then writes the chosen
 * report into the caller's buffer at report_offset and returns the chosen result.
 */
#include "commands_test_support.h"

#include <algorithm>
#include <cstring>

namespace skinpack::testing {
namespace {

FakeArchiver* current = nullptr;
ArchiverProgressCallback owner_callback = nullptr;

int ARCHIVER_CALL FakeSetOwner(void* window, ArchiverProgressCallback callback) {
  current->calls.push_back("set_owner");
  current->windows.push_back(window);
  current->callbacks.push_back(callback);
  owner_callback = callback;
  return 0;
}

int ARCHIVER_CALL FakeSevenZip(void* window, const char* command, char* output,
                               std::uint32_t output_size) {
  current->calls.push_back("seven_zip");
  current->windows.push_back(window);
  current->command_lines.push_back(command);
  current->buffer_sizes.push_back(output_size);
  if (std::any_of(output, output + output_size, [](char c) { return c != 0; })) {
    current->buffer_was_blank = false;
  }
  for (const auto& [state, record] : current->progress_to_send) {
    if (!owner_callback) break;
    // A record exactly as long as the values given, so that a callback
    // reading past it shows under AddressSanitizer.
    void* copy = record.empty() ? nullptr : new std::int32_t[record.size()];
    if (copy) std::memcpy(copy, record.data(), record.size() * sizeof(std::int32_t));
    current->progress_results.push_back(owner_callback(nullptr, 0, state, copy));
    delete[] static_cast<std::int32_t*>(copy);
  }
  // An offset at or past the buffer's end leaves no room, so nothing is copied; otherwise the
  // report is cut to fit.
  const std::size_t room =
      output_size > current->report_offset ? output_size - current->report_offset : 0;
  std::memcpy(output + current->report_offset, current->report.data(),
              std::min(room, current->report.size()));
  return current->result;
}

int ARCHIVER_CALL FakeClearOwner() {
  current->calls.push_back("clear_owner");
  owner_callback = nullptr;
  return 0;
}

const ArchiverEntryPoints kFakeEntryPoints{FakeSetOwner, FakeSevenZip, FakeClearOwner};

}  // namespace

void FakeArchiverTest::SetUp() {
  current = new FakeArchiver;
  UseArchiverEntryPointsForTesting(&kFakeEntryPoints);
}

void FakeArchiverTest::TearDown() {
  UseArchiverEntryPointsForTesting(nullptr);
  delete current;
  current = nullptr;
}

FakeArchiver& FakeArchiverTest::fake() { return *current; }

}  // namespace skinpack::testing
