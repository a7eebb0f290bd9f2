// Progress reports to the owner's callback: state 0 at the start, 1 as work
// proceeds (a few dozen calls a second at most), 2 at the end, each with the
// 1,080-byte progress record. A callback that returns 0 cancels.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "archiver/archiver_api.h"

namespace archiver {

// Sizes as the record's signed 32-bit fields hold them: both shifted right
// together until the total fits, so written / total stays right.
struct ScaledSizes {
  std::int32_t total;
  std::int32_t written;
};
ScaledSizes ScaleSizes(std::uint64_t total, std::uint64_t written);

class Progress {
 public:
  // A null callback makes every call a no-op that never cancels.
  Progress(ArchiverProgressCallback callback, void* window, std::string archive_name);

  // State 0. False when the callback asks to stop.
  bool Start(std::uint64_t total);
  // State 1, unless one was sent less than the interval ago. False once the
  // callback has asked to stop.
  bool Update(std::uint64_t written, std::string_view current_name);
  // A last state-1 call with written = total, whatever the interval, so a
  // progress bar ends full; sent once, for a run that did all its work. A
  // writer asks it just before the new archive replaces the old one, the last
  // moment a stop can still leave the old archive as it was. False when the
  // callback asks to stop.
  bool Complete();
  // State 2, once, after a start; written is then the total.
  void Finish();

  bool cancelled() const { return cancelled_; }

  // The shortest time between two state-1 calls.
  static constexpr std::chrono::milliseconds kInterval{50};

 private:
  bool Send(unsigned state, std::uint64_t written, std::string_view current_name);

  ArchiverProgressCallback callback_;
  void* window_;
  std::string archive_name_;
  std::uint64_t total_ = 0;
  bool cancelled_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool completed_ = false;
  std::chrono::steady_clock::time_point last_update_{};
};

}  // namespace archiver
