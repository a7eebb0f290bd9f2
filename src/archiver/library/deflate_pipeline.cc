#include "archiver/library/deflate_pipeline.h"

#include <libdeflate.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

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

}  // namespace

struct DeflatePipeline::Compressors {
  std::unique_ptr<libdeflate_compressor, CompressorFree> chosen;
  std::unique_ptr<libdeflate_compressor, CompressorFree> stored;  // level 0, made when needed
  std::unique_ptr<std::uint8_t[]> sample_output;
};

DeflatePipeline::DeflatePipeline(std::vector<Input> inputs, int level, int threads,
                                 std::uint64_t memory_budget, bool skip_poor_data)
    : level_(level), budget_(memory_budget), skip_poor_data_(skip_poor_data) {
  jobs_.resize(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) jobs_[i].input = std::move(inputs[i]);
  cancelled_.error = "Operation cancelled";
  not_started_.error = "Cannot start a compression thread";
  const std::size_t workers = std::min<std::size_t>(std::max(threads, 1), jobs_.size());
  for (std::size_t i = 0; i < workers; ++i) {
    // No thread to be had: fewer workers do, and none at all makes every job
    // fail with a reason instead of ending the program.
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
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

const DeflatePipeline::Result& DeflatePipeline::Wait(std::size_t job) {
  std::unique_lock lock(mutex_);
  if (workers_.empty()) return not_started_;
  awaited_ = job;
  changed_.notify_all();
  changed_.wait(lock, [&] { return jobs_[job].state == State::kDone || stopping_; });
  awaited_ = static_cast<std::size_t>(-1);
  return jobs_[job].state == State::kDone ? jobs_[job].result : cancelled_;
}

void DeflatePipeline::Release(std::size_t job) {
  std::lock_guard lock(mutex_);
  Job& done = jobs_[job];
  if (done.state != State::kDone) return;
  in_flight_ -= done.held;
  done.held = 0;
  done.result.deflated.reset();
  changed_.notify_all();
}

void DeflatePipeline::Work() {
  Compressors compressors;
  compressors.chosen.reset(libdeflate_alloc_compressor(level_));
  try {
    TakeJobs(compressors);
  } catch (const std::exception&) {
    // Only the bookkeeping between jobs is left to fail here; the other
    // workers, or the writer's cancel, finish the run.
  }
}

void DeflatePipeline::TakeJobs(Compressors& compressors) {
  for (;;) {
    std::size_t index;
    {
      std::unique_lock lock(mutex_);
      // Jobs are taken in order, each holding its file and the room for its
      // result while it is deflated. One is always allowed when nothing is
      // held, which is the case whenever the writer waits for a job not yet
      // taken, so the writer never waits forever.
      changed_.wait(lock, [&] {
        return stopping_ || next_ >= jobs_.size() || in_flight_ == 0 || next_ == awaited_ ||
               in_flight_ + WorkingSize(jobs_[next_].input.size) <= budget_;
      });
      if (stopping_ || next_ >= jobs_.size()) return;
      index = next_++;
      jobs_[index].state = State::kWorking;
      jobs_[index].held = WorkingSize(jobs_[index].input.size);
      in_flight_ += jobs_[index].held;
    }
    Job& job = jobs_[index];
    // A failure here is the job's, never the program's: memory that cannot
    // be had ends this file with a reason.
    try {
      Deflate(job, compressors);
    } catch (const std::bad_alloc&) {
      job.result.ok = false;
      job.result.deflated.reset();
      job.result.deflated_size = 0;
      job.result.error = "Not enough memory to compress " + job.input.path;
    }
    std::lock_guard lock(mutex_);
    in_flight_ -= job.held;
    job.held = job.result.deflated_size;
    in_flight_ += job.held;
    job.state = State::kDone;
    changed_.notify_all();
  }
}

void DeflatePipeline::Deflate(Job& job, Compressors& compressors) {
  Result& result = job.result;
  libdeflate_compressor* compressor = compressors.chosen.get();
  if (compressor == nullptr) {
    result.error = "Not enough memory to compress " + job.input.path;
    return;
  }
  auto file = platform::OpenForReading(job.input.path, platform::ReadSharing::kDenyWriters);
  if (!file) {
    result.error = "Cannot open file: " + job.input.path;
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
      result.error = "Cannot read file: " + job.input.path;
      return;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  file.reset();
  result.size = filled;
  result.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, data.get(), filled));
  if (skip_poor_data_ && filled >= kSampleFrom) {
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
  if (length == 0) {
    result.error = "Cannot compress file: " + job.input.path;
    return;
  }
  data.reset();
  // Held until written: keep no more than the stream itself.
  if (length < bound - bound / 8) {
    auto exact = std::make_unique_for_overwrite<std::uint8_t[]>(length);
    std::copy_n(deflated.get(), length, exact.get());
    deflated = std::move(exact);
  }
  result.deflated = std::move(deflated);
  result.deflated_size = length;
  result.ok = true;
}

}  // namespace archiver
