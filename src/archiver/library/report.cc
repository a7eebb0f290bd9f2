/*
 * Collects heading, item, error and count lines, and renders them into one string shorter than the
 * capacity. Item and error lines are stored only while their byte totals stay under the capacity,
 * but every line is counted. Render reserves room in this order: first the closing verdict, then
 * the counts, then the heading. What remains goes to errors first and then to items, and each
 * trimmed list ends with a "... N more" line.
 */
#include "archiver/library/report.h"

#include <algorithm>
#include <cstring>

#include "archiver/archiver_api.h"

namespace archiver {
namespace {

std::string Lines(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

std::string Omitted(std::size_t count, const char* what) {
  return "... " + std::to_string(count) + " more " + what + "\n";
}

// The lines that fit into `budget` bytes; when some must go, a last line says
// how many. `total` counts the lines that were never stored as well.
std::string Fit(const std::vector<std::string>& lines, std::size_t total, const char* what,
                std::size_t budget) {
  std::string kept;
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    // `after` counts every line that would follow line i, stored or not. A line is kept only if
    // there is room for it and, when any lines follow, for the notice about them: with total 10
    // and i 3, after is 6, so room for "... 6 more items" is reserved too.
    const std::size_t after = total - i - 1;
    const std::size_t need = lines[i].size() + 1 + (after > 0 ? Omitted(after, what).size() : 0);
    if (kept.size() + need > budget) break;
    kept += lines[i] + "\n";
  }
  // Lines that were never stored are counted here as well; the notice itself is dropped if it does
  // not fit.
  if (i < total) {
    const std::string tail = Omitted(total - i, what);
    if (kept.size() + tail.size() <= budget) kept += tail;
  }
  return kept;
}

}  // namespace

void Report::Heading(std::string line) { headings_.push_back(std::move(line)); }

void Report::Item(std::string line) {
  ++item_count_;
  // item_bytes_ counts each kept line plus its newline; a line that would reach the capacity is
  // only counted, not stored.
  if (item_bytes_ + line.size() < capacity_) {
    item_bytes_ += line.size() + 1;
    items_.push_back(std::move(line));
  }
}

void Report::Error(Cause cause, std::string detail, std::uint64_t needed) {
  std::string line = std::string(kErrorLinePrefix) + CauseTag(cause);
  if (cause == Cause::kDiskFull && needed > 0) line += " " + std::to_string(needed);
  line += "] " + detail;
  ++error_count_;
  if (error_bytes_ + line.size() < capacity_) {
    error_bytes_ += line.size() + 1;
    errors_.push_back(std::move(line));
  }
}

void Report::Count(std::string line) { counts_.push_back(std::move(line)); }

std::string Report::Render() const {
  if (capacity_ == 0) return {};
  // One byte is left for the terminating zero that WriteReport adds.
  const std::size_t room = capacity_ - 1;

  std::string closing = "\n";
  closing +=
      error_count_ == 0 ? std::string(kSuccessLine) : "Errors: " + std::to_string(error_count_);
  closing += "\n";
  // Even the verdict does not fit: better nothing than half a line.
  if (closing.size() > room) return {};
  const std::string counts = "\n" + Lines(counts_, counts_.size());
  // The counts are added only whole, and only when they fit beside the verdict.
  if (!counts_.empty() && closing.size() + counts.size() <= room) closing += counts;

  std::string heading = Lines(headings_, headings_.size());
  if (!heading.empty()) heading += "\n";
  // The heading is likewise all or nothing.
  if (heading.size() + closing.size() > room) heading.clear();

  std::size_t budget = room - heading.size() - closing.size();
  std::string errors = Fit(errors_, error_count_, "errors", budget);
  // Errors are fitted before items, so item lines are the first to be lost.
  budget -= errors.size();
  std::string items = Fit(items_, item_count_, "items", budget);
  return heading + items + errors + closing;
}

void WriteReport(const std::string& text, char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return;
  // The text is cut to size - 1 bytes so the zero always fits.
  const std::size_t length = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace archiver
