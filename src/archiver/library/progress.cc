/*
 * Turns an operation's progress into calls to the owner's callback. Each Send fills a zeroed
 * record with the sizes scaled to 32 bits and the two names, and a zero return from the callback
 * latches `cancelled_`. Start has to come first: it sets the total and enables Complete and
 * Finish. Update is throttled by kInterval, Complete sends one full update, and Finish sends state
 * 2 once.
 */
#include "archiver/library/progress.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace archiver {
namespace {

// Copies at most 512 bytes and always writes the terminating zero: a 600-byte name keeps its first
// 512.
void CopyName(char (&field)[513], std::string_view name) {
  const std::size_t length = std::min(name.size(), sizeof(field) - 1);
  if (length > 0) std::memcpy(field, name.data(), length);
  field[length] = '\0';
}

}  // namespace

ScaledSizes ScaleSizes(std::uint64_t total, std::uint64_t written) {
  // Clamping first means the scaled `written` can never exceed the scaled total, so it fits as
  // well.
  written = std::min(written, total);
  constexpr std::uint64_t kLimit = std::numeric_limits<std::int32_t>::max();
  // For total 2^32 and written 2^31: 2^32 and then 2^31 are both above 2,147,483,647, so two
  // shifts give 2^30 and 2^29, still one half.
  while (total > kLimit) {
    total >>= 1;
    written >>= 1;
  }
  return {static_cast<std::int32_t>(total), static_cast<std::int32_t>(written)};
}

Progress::Progress(ArchiverProgressCallback callback, void* window, std::string archive_name)
    : callback_(callback), window_(window), archive_name_(std::move(archive_name)) {}

bool Progress::Send(unsigned state, std::uint64_t written, std::string_view current_name) {
  if (callback_ == nullptr) return true;
  ProgressRecord record{};
  const ScaledSizes sizes = ScaleSizes(total_, written);
  record.total_size = sizes.total;
  record.written_size = sizes.written;
  CopyName(record.first_file_name, archive_name_);
  CopyName(record.second_file_name, current_name);
  return callback_(window_, 0, state, &record) != 0;
}

bool Progress::Start(std::uint64_t total) {
  total_ = total;
  started_ = true;
  last_update_ = std::chrono::steady_clock::now();
  // With no callback Send reports success, so Start then returns true.
  if (!Send(0, 0, {})) cancelled_ = true;
  return !cancelled_;
}

bool Progress::Update(std::uint64_t written, std::string_view current_name) {
  // Once cancelled, no further state-1 call reaches the callback.
  if (cancelled_ || callback_ == nullptr) return !cancelled_;
  const auto now = std::chrono::steady_clock::now();
  // A throttled update calls nothing, so a stop request is only seen at the next update that is
  // sent.
  if (now - last_update_ < kInterval) return true;
  last_update_ = now;
  if (!Send(1, written, current_name)) cancelled_ = true;
  return !cancelled_;
}

bool Progress::Complete() {
  // Skipped before Start, after Finish, after a cancel, or when Complete has already sent.
  if (!started_ || finished_ || completed_ || cancelled_ || callback_ == nullptr) {
    return !cancelled_;
  }
  completed_ = true;
  last_update_ = std::chrono::steady_clock::now();
  if (!Send(1, total_, {})) cancelled_ = true;
  return !cancelled_;
}

void Progress::Finish() {
  if (!started_ || finished_) return;
  finished_ = true;
  // Sent even after a cancel, as long as Start ran; the callback's answer is ignored.
  Send(2, total_, {});
}

}  // namespace archiver
