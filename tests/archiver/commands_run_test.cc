// Running the command lines: the three calls into the library, the failure
// flag read from the report, the progress caption.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "archiver/archiver_commands.h"
#include "commands_test_support.h"
#include "support/program_support.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::FakeArchiverTest;
using testing::RecordingWindow;
using testing::ScratchFolder;

class RunCommand : public FakeArchiverTest {
 protected:
  ScratchFolder scratch;
  const Text archive = scratch / "game.zip";
  void SetUp() override {
    FakeArchiverTest::SetUp();
    // The archive must exist, since a missing one stops ExtractFromArchive before any library
    // call.
    ASSERT_TRUE(testing::WriteTestFile(archive, "PK"));
  }
};

// Each routine makes set_owner, seven_zip and clear_owner in that order. set_owner receives the
// callback given to the routine, or nullptr when none is given, as for the compression here.
TEST_F(RunCommand, MakesTheThreeCallsInOrderWithTheCallback) {
  Text folder = "out";
  ExtractFromArchive(archive, folder, std::nullopt, Text("A"), nullptr, OnArchiverProgress);
  CompressToArchive("p.zip", "s", std::nullopt, 1, std::nullopt, 2);
  const std::vector<std::string> one = {"set_owner", "seven_zip", "clear_owner"};
  std::vector<std::string> both = one;
  both.insert(both.end(), one.begin(), one.end());
  EXPECT_EQ(fake().calls, both);
  ASSERT_EQ(fake().callbacks.size(), 2u);
  EXPECT_EQ(fake().callbacks[0], &OnArchiverProgress);
  EXPECT_EQ(fake().callbacks[1], nullptr);
  for (void* window : fake().windows) EXPECT_EQ(window, nullptr);
  // Each seven_zip call gets a 32768-byte report buffer, and buffer_was_blank shows that every
  // byte was zero on entry.
  EXPECT_EQ(fake().buffer_sizes, (std::vector<std::uint32_t>{32768, 32768}));
  EXPECT_TRUE(fake().buffer_was_blank);
}

struct ReportCase {
  const char* name;
  std::string report;
  // Where the report is written within the 32768-byte buffer; the fake copies only what fits after
  // it.
  std::size_t offset;
  bool failed;
  int result = 0;
};

class ReportFlag : public RunCommand, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportFlag, SucceedsOnlyWithTheWholeSuccessLineAndAZeroResult) {
  fake().report = GetParam().report;
  fake().report_offset = GetParam().offset;
  fake().result = GetParam().result;
  Text folder = "out";
  // Both routines return true for failure. Success needs a zero result and a line exactly equal to
  // "Everything is Ok", bounded by line breaks or the buffer's ends. That line may sit anywhere in
  // the buffer, even past a zero byte.
  EXPECT_EQ(ExtractFromArchive(archive, folder), GetParam().failed);
  EXPECT_EQ(CompressToArchive("p.zip", "s"), GetParam().failed);
}

// The buffer's end counts as a line end: at offset 32752 the 16 characters just fit and succeed,
// while at 32753 only 15 are copied and the check fails. Matching is case-sensitive, and the
// phrase inside a longer line or an entry name does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFlag,
    ::testing::Values(
        ReportCase{"AtTheStart", "Everything is Ok", 0, false},
        ReportCase{"InTheMiddle", "Extracting a\r\n\r\nEverything is Ok\r\n\r\nFiles: 1", 0, false},
        // Behind a zero byte: the whole buffer is searched, not the text.
        ReportCase{"BehindAZeroByte", std::string("x\0Everything is Ok", 18), 0, false},
        // The last 16 bytes of the buffer, with no terminator after them.
        ReportCase{"AtTheVeryEnd", "Everything is Ok", 32768 - 16, false},
        ReportCase{"Missing", "ERROR: cannot open the archive", 0, true},
        ReportCase{"WrongCase", "Everything is OK", 0, true},
        ReportCase{"CutShort", "Everything is Ok", 32768 - 15, true},
        ReportCase{"Empty", "", 0, true},
        // An entry's name, or a reason, that holds the text is no success.
        ReportCase{"InAnEntryName",
                   "Extracting  DATA/Characters/Jinx/Skins/Skin01/Everything is Ok.dds\n"
                   "ERROR [damaged] Data error (damaged entry): Everything is Ok.dds\n\nErrors: 1",
                   0, true, 2},
        ReportCase{"WithinALine", "x Everything is Ok\nEverything is Ok y", 0, true},
        // The library says it failed, whatever its report holds.
        ReportCase{"NonZeroResult", "\nEverything is Ok\n", 0, true, 2}),
    testing::CaseName());

// Traced from these inputs: the first line that starts with "ERROR [" wins. Inside its brackets
// come a cause word and an optional number, which is read into needed, and the text after "] "
// becomes detail. A line with "ERROR [" further in does not count. Without any such line, the
// first non-empty line is the detail and the cause is kOther.
TEST(FirstFailureTest, ReadsTheCauseOfTheFirstErrorLine) {
  const ArchiverFailure full = FirstFailure(
      "Updating archive: E:\\Game\\skinbase.zip\r\nCompressing  DATA\\a.dds\r\n"
      "ERROR [disk-full 52428800] Cannot write the archive: No space left on device\r\n"
      "ERROR [in-use] second\r\n\r\nErrors: 2\r\n");
  EXPECT_EQ(full.cause, archiver::Cause::kDiskFull);
  EXPECT_EQ(full.needed, 52428800u);
  EXPECT_EQ(full.detail, "Cannot write the archive: No space left on device");
  const ArchiverFailure in_use = FirstFailure("ERROR [in-use] Cannot open: a\n");
  EXPECT_EQ(in_use.cause, archiver::Cause::kInUse);
  EXPECT_EQ(in_use.needed, 0u);
  // An entry's name that looks like an error line is no error line.
  const ArchiverFailure named = FirstFailure("Extracting  ERROR [in-use] x.dds\nERROR [damaged] y\n");
  EXPECT_EQ(named.cause, archiver::Cause::kDamaged);
  // No error line (no library): the first line, cause unknown.
  const ArchiverFailure bare = FirstFailure("\nCannot load Lzma.so: missing\nmore\n");
  EXPECT_EQ(bare.cause, archiver::Cause::kOther);
  EXPECT_EQ(bare.detail, "Cannot load Lzma.so: missing");
}

// The report argument is overwritten with the buffer's text, replacing the stale value; both calls
// return true because the report lacks the success line.
TEST_F(RunCommand, HandsTheReportTextBack) {
  fake().report = "ERROR: disk full\r\n";
  Text report = "stale";
  EXPECT_TRUE(CompressToArchive("p.zip", "s", std::nullopt, 1, std::nullopt, 2, std::nullopt,
                                nullptr, &report));
  EXPECT_EQ(report, "ERROR: disk full\r\n");
  Text folder = "out";
  EXPECT_TRUE(
      ExtractFromArchive(archive, folder, std::nullopt, std::nullopt, nullptr, nullptr, &report));
  EXPECT_EQ(report, "ERROR: disk full\r\n");
}

// A missing archive counts as failure before any library call: folder and list stay as passed, and
// the report is emptied rather than left stale.
TEST_F(RunCommand, MissingArchiveMakesNoCallAndChangesNothing) {
  Text folder = "out\\";
  PatternList list = {testing::Pattern("A")};
  Text report = "stale";
  EXPECT_TRUE(ExtractFromArchive(scratch / "missing.zip", folder, Text("pw"), Text("B"), &list,
                                 OnArchiverProgress, &report));
  EXPECT_TRUE(fake().calls.empty());
  EXPECT_EQ(folder, "out\\");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].pattern, "A");
  EXPECT_EQ(report, "");
}

// ---- Progress caption ------------------------------------------------------

class ProgressCaption : public ::testing::Test {
 protected:
  RecordingWindow window;
  // Registers the window the callback writes to; TearDown clears it so that later tests do not
  // reach this fixture's window after it is gone.
  void SetUp() override { SetProgressWindow(&window); }
  void TearDown() override { SetProgressWindow(nullptr); }
  // The window records a caption change as "caption " followed by the text, and this builds that
  // record for a given figure.
  Text Percent(const char* digits) {
    return "caption " + Text(messages::kPackingPrefix) + digits + "%";
  }
};

// The figure is the quotient written/total, taken first and then multiplied by 100, truncated
// toward zero. For 29 of 100, rounding in the quotient leaves the product just under 29, so 28
// shows; 2 of 3 gives 66. Non-finite quotients, as for a zero total, show 0. A written value above
// the total or below zero is shown as it is, and the largest int32 pair gives 100, with no
// overflow.
TEST_F(ProgressCaption, ShowsTheTruncatedPercentage) {
  const struct {
    std::int32_t total, written;
    const char* shown;
  } cases[] = {
      {100, 0, "0"},     {0, 0, "0"},
      {0, 5, "0"},  // 0/0 and 5/0 are not finite
      {100, 29, "28"},   {100, 57, "56"},
      {3, 2, "66"},                          // quotient first, then * 100
      {100, 100, "100"}, {100, 150, "150"},  // more than the total
      {1000, 999, "99"}, {2147483647, 2147483647, "100"},
      {100, -50, "-50"},
  };
  for (const auto& c : cases) {
    // Exactly the two sizes: the callback reads no further than the library
    // provides (AddressSanitizer checks it).
    auto* record = new std::int32_t[2]{c.total, c.written};
    // State 1 with the window open returns 1, which lets the archiver continue.
    EXPECT_EQ(OnArchiverProgress(nullptr, 0, 1, record), 1);
    delete[] record;
    ASSERT_FALSE(window.calls.empty());
    EXPECT_EQ(window.calls.back(), Percent(c.shown)) << c.written << " of " << c.total;
  }
}

// Every state except 2 reads the record and sets the caption, each time after the window's events
// have run.
TEST_F(ProgressCaption, AnyStateButTwoShowsTheFigure) {
  std::int32_t record[2] = {4, 1};
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 0, record), 1);
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 7, record), 1);
  // The window's events run first, each time.
  EXPECT_EQ(window.calls, (std::vector<Text>{"events", Percent("25"), "events", Percent("25")}));
}

// Once the events report a quit request, states 0 and 1 return 0 to stop the archiver; state 2
// still returns 1 and empties the caption.
TEST_F(ProgressCaption, WindowClosedMeanwhileAsksTheArchiverToStop) {
  std::int32_t record[2] = {4, 1};
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 1, record), 1);
  window.on_events = [](RecordingWindow& w) { w.quit_requested = true; };
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 1, record), 0);
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 0, record), 0);
  // The end still empties the caption.
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 2, nullptr), 1);
  EXPECT_EQ(window.calls.back(), "caption ");
}

// State 2 neither reads the record, so nullptr is accepted, nor runs the window's events: it only
// sets an empty caption.
TEST_F(ProgressCaption, StateTwoEmptiesTheCaptionWithoutReadingTheRecord) {
  std::int32_t record[2] = {100, 37};
  OnArchiverProgress(nullptr, 0, 1, record);
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 2, nullptr), 1);
  EXPECT_EQ(window.calls, (std::vector<Text>{"events", Percent("37"), "caption "}));
}

// With no window registered, the callback returns 1 in both states.
TEST(ProgressWithoutWindow, DoesNothing) {
  SetProgressWindow(nullptr);
  std::int32_t record[2] = {100, 37};
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 1, record), 1);
  EXPECT_EQ(OnArchiverProgress(nullptr, 0, 2, nullptr), 1);
}

// The fake replays progress during seven_zip through the callback that set_owner kept. 99 of 200
// shows 49, the truncated 49.5, and state 2 empties the caption; every callback call returned 1.
TEST_F(RunCommand, ProgressDuringACompressionReachesTheCaption) {
  RecordingWindow window;
  SetProgressWindow(&window);
  fake().progress_to_send = {{0, {200, 0}}, {1, {200, 99}}, {1, {200, 200}}, {2, {}}};
  EXPECT_FALSE(CompressToArchive("p.zip", "s", std::nullopt, 1, std::nullopt, 2, std::nullopt,
                                 OnArchiverProgress));
  SetProgressWindow(nullptr);
  const Text prefix = "caption " + Text(messages::kPackingPrefix);
  EXPECT_EQ(window.calls, (std::vector<Text>{"events", prefix + "0%", "events", prefix + "49%",
                                             "events", prefix + "100%", "caption "}));
  EXPECT_EQ(fake().progress_results, (std::vector<int>{1, 1, 1, 1}));
}

}  // namespace
}  // namespace skinpack
