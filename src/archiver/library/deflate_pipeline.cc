#include "archiver/library/deflate_pipeline.h"

#include <libdeflate.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "archiver/library/raw_copy.h"
#include "archiver/library/zip_names.h"
#include "platform/platform.h"

namespace archiver {
namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

// Bytes a file needs while it is deflated: itself and the worst-case result.
std::uint64_t WorkingSize(std::uint64_t size) { return size * 2 + (64u << 10); }

// Poorly compressible data (sound banks, packed media) costs as much time to
// deflate as any other and gains little. Files from this size on are tested
// on a sample from their middle, and stored when it shrinks by less than an
// eighth.
constexpr std::size_t kSampleFrom = 128u << 10;
constexpr std::size_t kSampleSize = 32u << 10;

// Jobs keep their sizes in 32 bits.
bool FitsJob(std::uint64_t size) { return (size >> 32) == 0; }

// How many jobs the workers may run ahead of the writer. Enough to keep both
// busy through the slowest file; few enough that the results of many small
// files never pile up.
constexpr std::size_t kWindow = 512;

}  // namespace

struct DeflatePipeline::Compressors {
  std::unique_ptr<libdeflate_compressor, CompressorFree> chosen;
  std::unique_ptr<libdeflate_compressor, CompressorFree> stored;  // level 0, made when needed
  std::unique_ptr<std::uint8_t[]> sample_output;
  RawCopier raw;
};

DeflatePipeline::DeflatePipeline(const Inputs& inputs, int level, int threads,
                                 std::uint64_t memory_budget, bool skip_poor_data,
                                 bool raw_copy)
    : inputs_(inputs),
      jobs_(inputs.Count()),
      level_(level),
      budget_(memory_budget),
      skip_poor_data_(skip_poor_data),
      raw_copy_(raw_copy) {
  const std::size_t workers = std::min<std::size_t>(std::max(threads, 1), jobs_.size());
  for (std::size_t i = 0; i < workers; ++i) {
    // No thread to be had: fewer workers do, and none at all makes every job
    // fail with a reason instead of ending the program.
    {
      std::lock_guard lock(mutex_);
      ++live_workers_;
    }
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
      std::lock_guard lock(mutex_);
      --live_workers_;
      break;
    }
  }
}

DeflatePipeline::~DeflatePipeline() {
  Stop();
  for (std::thread& worker : workers_) worker.join();
}

void DeflatePipeline::Stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
}

DeflatePipeline::Result DeflatePipeline::ResultOf(std::size_t index) const {
  const Job& job = jobs_[index];
  Result result;
  result.ok = job.ok;
  if (!job.ok) {
    result.error = job.error.empty() ? "Not enough memory to compress a file" : job.error;
    result.cause = job.cause;
  }
  result.deflated = job.deflated.get();
  result.deflated_size = job.deflated_size;
  result.crc = job.crc;
  result.size = job.size;
  return result;
}

DeflatePipeline::Result DeflatePipeline::Wait(std::size_t job) {
  std::unique_lock lock(mutex_);
  Result failed;
  if (workers_.empty()) {
    failed.error = "Cannot start a compression thread";
    return failed;
  }
  awaited_ = job;
  front_ = std::max(front_, job);
  changed_.notify_all();
  changed_.wait(lock, [&] {
    return jobs_[job].state == State::kDone || stopping_ || live_workers_ == 0;
  });
  awaited_ = static_cast<std::size_t>(-1);
  // A job that will not be done: its worker may still be writing it.
  if (jobs_[job].state != State::kDone) {
    failed.error = stopping_ ? "Operation cancelled" : "The compression threads ended";
    failed.cause = stopping_ ? Cause::kInterrupted : Cause::kOutOfMemory;
    return failed;
  }
  return ResultOf(job);
}

void DeflatePipeline::Release(std::size_t index) {
  std::lock_guard lock(mutex_);
  Job& job = jobs_[index];
  if (job.state != State::kDone || !job.deflated) return;
  in_flight_ -= job.deflated_size;
  job.deflated.reset();
  changed_.notify_all();
}

void DeflatePipeline::Work() {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t current = kNone;
  try {
    Compressors compressors;
    compressors.chosen.reset(libdeflate_alloc_compressor(level_));
    TakeJobs(compressors, current);
  } catch (const std::exception&) {
    // Only the bookkeeping between jobs is left to fail here; the job this
    // worker held ends failed, so nobody waits for it.
  }
  std::lock_guard lock(mutex_);
  if (current != kNone && jobs_[current].state == State::kWorking) {
    Job& job = jobs_[current];
    job.ok = false;
    job.cause = Cause::kOutOfMemory;
    EndJob(job, WorkingSize(inputs_.Size(current)));
  }
  --live_workers_;
  changed_.notify_all();
}

void DeflatePipeline::EndJob(Job& job, std::uint64_t working) {
  if (!job.ok) {
    job.deflated.reset();
    job.deflated_size = 0;
  }
  in_flight_ -= working;
  in_flight_ += job.deflated_size;
  job.state = State::kDone;
  changed_.notify_all();
}

void DeflatePipeline::TakeJobs(Compressors& compressors, std::size_t& current) {
  for (;;) {
    std::size_t index;
    std::uint64_t working;
    {
      std::unique_lock lock(mutex_);
      // Jobs are taken in order, each holding its file and the room for its
      // result while it is deflated, and no further than a window after the
      // writer. The job the writer waits for is always allowed, so the writer
      // never waits forever; one is also allowed when nothing is held.
      changed_.wait(lock, [&] {
        if (stopping_ || next_ >= jobs_.size() || next_ == awaited_) return true;
        if (next_ >= front_ + kWindow) return false;
        return in_flight_ == 0 || in_flight_ + WorkingSize(inputs_.Size(next_)) <= budget_;
      });
      if (stopping_ || next_ >= jobs_.size()) return;
      index = next_++;
      current = index;
      jobs_[index].state = State::kWorking;
      working = WorkingSize(inputs_.Size(index));
      in_flight_ += working;
    }
    Job& job = jobs_[index];
    std::string error;
    // A failure here is the job's, never the program's: memory that cannot
    // be had ends this file with a reason.
    try {
      Deflate(index, compressors, error);
    } catch (const std::bad_alloc&) {
      job.ok = false;
      job.cause = Cause::kOutOfMemory;
      job.deflated.reset();
      job.deflated_size = 0;
      // Even the reason may not fit in memory: the writer then names the file.
      try {
        error = "Not enough memory to compress " + inputs_.Path(index);
      } catch (const std::bad_alloc&) {
        error.clear();
      }
    }
    // From here on nothing allocates: the job is done whatever happened.
    std::lock_guard lock(mutex_);
    if (!job.ok) job.error = std::move(error);
    EndJob(job, working);
    current = static_cast<std::size_t>(-1);
  }
}

void DeflatePipeline::Deflate(std::size_t index, Compressors& compressors, std::string& error) {
  Job& job = jobs_[index];
  const std::string path = inputs_.Path(index);
  libdeflate_compressor* compressor = compressors.chosen.get();
  if (compressor == nullptr) {
    job.cause = Cause::kOutOfMemory;
    error = "Not enough memory to compress " + path;
    return;
  }
  auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyWriters);
  if (!file) {
    job.cause = LastFailureCause();
    error = "Cannot open file: " + path;
    return;
  }
  // The file is read whole; it may have grown since it was listed.
  std::size_t capacity = static_cast<std::size_t>(std::max<std::int64_t>(file->Size(), 0)) + 1;
  auto data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  std::size_t filled = 0;
  for (;;) {
    if (filled == capacity) {
      auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity * 2);
      std::copy_n(data.get(), filled, larger.get());
      data = std::move(larger);
      capacity *= 2;
    }
    const std::int64_t n = file->Read(data.get() + filled, capacity - filled);
    if (n < 0) {
      job.cause = LastFailureCause();
      error = "Cannot read file: " + path;
      return;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    if (!FitsJob(filled)) {
      error = "File too large to compress: " + path;
      return;
    }
  }
  // Taken after the read: a write meanwhile shows in the modification time.
  platform::FileStamp stamp;
  const bool stamped = raw_copy_ && file->Stamp(&stamp);
  file.reset();
  job.size = static_cast<std::uint32_t>(filled);
  job.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, data.get(), filled));
  bool store = false;
  if (stamped) {
    std::unique_ptr<std::uint8_t[]> stream;
    std::size_t stream_size = 0;
    switch (compressors.raw.Judge(stamp, filled, job.crc, &stream, &stream_size)) {
      case RawCopier::Verdict::kCopy:
        job.deflated = std::move(stream);
        job.deflated_size = static_cast<std::uint32_t>(stream_size);
        job.ok = true;
        return;
      case RawCopier::Verdict::kStore:
        store = true;
        break;
      case RawCopier::Verdict::kDeflate:
        break;
    }
  }
  if (store) {
    // The game keeps it stored: it stays so, in stored blocks.
    if (!compressors.stored) compressors.stored.reset(libdeflate_alloc_compressor(0));
    if (compressors.stored) compressor = compressors.stored.get();
  } else if (skip_poor_data_ && filled >= kSampleFrom) {
    if (!compressors.sample_output) {
      compressors.sample_output = std::make_unique_for_overwrite<std::uint8_t[]>(kSampleSize);
    }
    // No room for more than 7/8 of the sample: a result that does not fit
    // shows the data is poor.
    const std::size_t sampled = libdeflate_deflate_compress(
        compressor, data.get() + (filled - kSampleSize) / 2, kSampleSize,
        compressors.sample_output.get(), kSampleSize - kSampleSize / 8);
    if (sampled == 0) {
      if (!compressors.stored) compressors.stored.reset(libdeflate_alloc_compressor(0));
      if (compressors.stored) compressor = compressors.stored.get();
    }
  }
  const std::size_t bound = libdeflate_deflate_compress_bound(compressor, filled);
  auto deflated = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
  const std::size_t length =
      libdeflate_deflate_compress(compressor, data.get(), filled, deflated.get(), bound);
  if (length == 0 || !FitsJob(length)) {
    error = "Cannot compress file: " + path;
    return;
  }
  data.reset();
  // Held until written: keep no more than the stream itself.
  if (length < bound - bound / 8) {
    auto exact = std::make_unique_for_overwrite<std::uint8_t[]>(length);
    std::copy_n(deflated.get(), length, exact.get());
    deflated = std::move(exact);
  }
  job.deflated = std::move(deflated);
  job.deflated_size = static_cast<std::uint32_t>(length);
  job.ok = true;
}

}  // namespace archiver
