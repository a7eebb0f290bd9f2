// The report's fitting rules, and the progress record's scaled sizes.
#include "archiver/library/report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "archiver/library/progress.h"

namespace archiver {
namespace {

// Builds a report with one heading, `items` item lines, `errors` disk-full errors and a closing
// file count. Only the first error passes a need of 5000; the others pass 0, which the failure
// test expects to print without a number.
Report ManyItems(std::size_t capacity, int items, int errors) {
  Report report(capacity);
  report.Heading("Extracting archive: C:\\game\\Characters.zip");
  for (int i = 0; i < items; ++i) report.Item("Extracting  DATA\\file" + std::to_string(i));
  for (int i = 0; i < errors; ++i) {
    report.Error(Cause::kDiskFull, "Cannot write file" + std::to_string(i), i == 0 ? 5000 : 0);
  }
  report.Count("Files: " + std::to_string(items));
  return report;
}

TEST(ReportTest, EverythingFitsWhenThereIsRoom) {
  const std::string text = ManyItems(32768, 3, 0).Render();
  EXPECT_NE(text.find("Extracting archive:"), std::string::npos);
  EXPECT_NE(text.find("DATA\\file2\n"), std::string::npos);
  EXPECT_NE(text.find("\nEverything is Ok\n"), std::string::npos);
  EXPECT_NE(text.find("Files: 3"), std::string::npos);
}

TEST(ReportTest, PerFileLinesGoFirstAndTheVerdictIsNeverCut) {
  // Each capacity, from tiny to roomy, must still keep the verdict line and give text strictly
  // shorter than the capacity.
  for (std::size_t capacity : {20u, 40u, 100u, 300u, 1000u, 32768u}) {
    const std::string text = ManyItems(capacity, 5000, 0).Render();
    EXPECT_LT(text.size(), capacity);
    EXPECT_NE(text.find("Everything is Ok\n"), std::string::npos) << capacity;
  }
  // At capacity 1000, the 5000 items cannot all fit. The heading stays, and the dropped items are
  // summed in one " more items" line.
  const std::string text = ManyItems(1000, 5000, 0).Render();
  EXPECT_NE(text.find("Extracting archive:"), std::string::npos);
  EXPECT_NE(text.find(" more items\n"), std::string::npos);
}

TEST(ReportTest, FailuresKeepTheirErrorsBeforeTheListing) {
  // Three errors make a failure, so the verdict is not "Everything is Ok". The error lines and
  // "Errors: 3" must fit in 600 bytes while the listing is cut.
  const std::string text = ManyItems(600, 5000, 3).Render();
  EXPECT_LT(text.size(), 600u);
  EXPECT_EQ(text.find("Everything is Ok"), std::string::npos);
  EXPECT_NE(text.find("Cannot write file2"), std::string::npos);
  EXPECT_NE(text.find("Errors: 3"), std::string::npos);
  // Each error line carries its cause first; a full disk its need in bytes.
  EXPECT_NE(text.find("\nERROR [disk-full 5000] Cannot write file0\n"), std::string::npos);
  EXPECT_NE(text.find("\nERROR [disk-full] Cannot write file1\n"), std::string::npos);
}

TEST(ReportTest, TooSmallForTheVerdictGivesNothing) {
  EXPECT_EQ(ManyItems(10, 1, 0).Render(), "");
  EXPECT_EQ(ManyItems(0, 1, 0).Render(), "");
}

TEST(ReportTest, WriteReportTerminatesWithinTheBuffer) {
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  // An 8-byte buffer takes seven of the ten characters plus a terminator, so none of the 'x' fill
  // stays inside the string.
  WriteReport("0123456789", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "0123456");
  WriteReport("ok", nullptr, 8);  // nothing to write into, nothing happens
}

TEST(ScaleSizesTest, LargeSizesKeepTheirRatio) {
  struct Case {
    std::uint64_t total, written;
  };
  // Cases reach past 32 bits up to the full 64-bit range. For example, 5,000,000,000 and
  // 2,500,000,000 must scale to a ratio within 1e-6 of 0.5.
  const Case cases[] = {
      {0, 0},
      {100, 29},
      {0x7FFFFFFF, 0x7FFFFFFF},
      {5'000'000'000ull, 2'500'000'000ull},
      {1ull << 40, 3ull << 38},
      {~0ull, ~0ull / 3},
  };
  for (const Case& c : cases) {
    const ScaledSizes scaled = ScaleSizes(c.total, c.written);
    EXPECT_GE(scaled.total, 0);
    EXPECT_GE(scaled.written, 0);
    EXPECT_LE(scaled.written, scaled.total);
    // A zero total has no ratio, so only the sign and order checks apply to it.
    if (c.total > 0) {
      const double expected = static_cast<double>(c.written) / static_cast<double>(c.total);
      EXPECT_NEAR(static_cast<double>(scaled.written) / scaled.total, expected, 1e-6) << c.total;
    }
  }
  // Written beyond the total is shown as the total.
  EXPECT_EQ(ScaleSizes(10, 20).written, 10);
}

}  // namespace
}  // namespace archiver
