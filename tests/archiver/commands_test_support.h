// A stand-in for the archiver library: records the calls the program makes
// and writes a chosen report, so that tests see the exact command lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/archiver_commands.h"
#include "archiver/archiver_loader.h"

namespace skinpack::testing {

// A pattern record with the given wildcard and every other field zero.
inline PatternItem Pattern(const Text& pattern) {
  PatternItem item;
  item.pattern = pattern;
  return item;
}

struct FakeArchiver {
  // "set_owner", "seven_zip", "clear_owner", in the order of the calls.
  std::vector<std::string> calls;
  std::vector<ArchiverProgressCallback> callbacks;  // passed to set_owner
  std::vector<Text> command_lines;
  std::vector<void*> windows;  // every window handle passed
  std::vector<std::uint32_t> buffer_sizes;
  bool buffer_was_blank = true;  // every byte zero on entry
  // Written into the buffer at report_offset; "Everything is Ok" by default.
  std::string report = "Everything is Ok\r\n";
  std::size_t report_offset = 0;
  int result = 0;  // what SevenZip returns
  // Called inside SevenZip with the callback that set_owner received.
  std::vector<std::pair<unsigned, std::vector<std::int32_t>>> progress_to_send;
  std::vector<int> progress_results;
};

// Installs a FakeArchiver for the test and removes it afterwards.
class FakeArchiverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  FakeArchiver& fake();
};

}  // namespace skinpack::testing
