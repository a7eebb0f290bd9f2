// The report written into the caller's buffer: 7-Zip-like lines, then
// "Everything is Ok" exactly when every requested operation succeeded, then
// the counts. It is cut to the buffer by dropping per-file lines first, then
// error lines, then the heading; the closing lines are never cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archiver/archiver_api.h"

namespace archiver {

class Report {
 public:
  // `capacity` is the caller's buffer size, terminating zero included: lines
  // beyond it are counted rather than kept, so a huge listing costs nothing.
  explicit Report(std::size_t capacity) : capacity_(capacity) {}

  void Heading(std::string line);
  // One processed file or folder ("Extracting  DATA\a.dds").
  void Item(std::string line);
  // One failure; any error makes the run a failure. The line is written after
  // the cause's tag (archiver_api.h), so the caller reads why without
  // guessing from the words; `needed` gives a disk-full line the bytes the
  // command writes in all, when known.
  void Error(Cause cause, std::string line, std::uint64_t needed = 0);
  // The counts printed after the verdict.
  void Count(std::string line);

  bool has_errors() const { return error_count_ > 0; }
  std::size_t error_count() const { return error_count_; }

  // The whole report as it fits into `capacity` bytes with its zero.
  std::string Render() const;

 private:
  std::size_t capacity_;
  std::vector<std::string> headings_;
  std::vector<std::string> items_;
  std::size_t item_count_ = 0;
  std::size_t item_bytes_ = 0;
  std::vector<std::string> errors_;
  std::size_t error_count_ = 0;
  std::size_t error_bytes_ = 0;
  std::vector<std::string> counts_;
};

// Copies the rendered report into the caller's buffer, zero-terminated.
void WriteReport(const std::string& text, char* buffer, std::uint32_t size);

}  // namespace archiver
