// Deflates files on several threads ahead of the archive writer. The writer
// takes the results in order; the bytes held in flight (files read, results
// not yet written) stay under a budget, so memory does not grow with the
// number or size of the files.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archiver/archiver_api.h"

struct libdeflate_compressor;

namespace archiver {

class DeflatePipeline {
 public:
  struct Result {
    bool ok = false;
    std::string error;
    Cause cause = Cause::kOther;
    // The raw deflate stream, valid until Release.
    const std::uint8_t* deflated = nullptr;
    std::size_t deflated_size = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;  // bytes read from the file
  };

  // The files to deflate, by job number. Asked on the worker threads, several
  // at once: the answers must not change while the pipeline runs.
  class Inputs {
   public:
    virtual ~Inputs() = default;
    virtual std::size_t Count() const = 0;
    virtual std::string Path(std::size_t job) const = 0;
    // As listed; counted against the budget while the file is read.
    virtual std::uint64_t Size(std::size_t job) const = 0;
  };

  // `inputs` must outlive the pipeline. `level` is libdeflate's (1 to 12).
  // At most `threads` workers. With `skip_poor_data`, a large file whose
  // sample hardly shrinks is written in stored blocks (still a deflate
  // stream) instead of being compressed. With `raw_copy`, a file extraction
  // wrote and that is provably unchanged since (raw_copy.h) takes its entry's
  // stream as it stands. Files of 4 GB or more fail.
  DeflatePipeline(const Inputs& inputs, int level, int threads, std::uint64_t memory_budget,
                  bool skip_poor_data = false, bool raw_copy = false);
  ~DeflatePipeline();
  DeflatePipeline(const DeflatePipeline&) = delete;
  DeflatePipeline& operator=(const DeflatePipeline&) = delete;

  std::size_t Count() const { return jobs_.size(); }

  // Blocks until job `job` is done. Jobs are awaited in order: the workers
  // keep at most a few hundred jobs ahead of the last one awaited.
  Result Wait(std::size_t job);
  // Frees the deflated bytes of a job the writer has used (sizes, CRC and
  // error stay readable).
  void Release(std::size_t job);
  // Makes the workers stop after their current job.
  void Stop();

 private:
  enum class State : std::uint8_t { kPending, kWorking, kDone };
  // Kept for every job until the end: a few bytes, as there may be 100,000.
  // Bytes held against the budget follow from it: the file's working size
  // while it is deflated, then the deflated bytes until released.
  struct Job {
    std::unique_ptr<std::uint8_t[]> deflated;
    std::uint32_t deflated_size = 0;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    State state = State::kPending;
    bool ok = false;
    Cause cause = Cause::kOther;
    std::string error;  // a failed job's reason
  };

  struct Compressors;
  void Work();
  // `current` is the job being worked on, for Work to end it if a worker
  // fails between jobs.
  void TakeJobs(Compressors& compressors, std::size_t& current);
  // Fills the job; a failure's reason goes to `error`.
  void Deflate(std::size_t index, Compressors& compressors, std::string& error);
  // Marks a job done; under the lock, allocating nothing.
  void EndJob(Job& job, std::uint64_t working);
  Result ResultOf(std::size_t job) const;

  const Inputs& inputs_;
  std::vector<Job> jobs_;
  int level_;
  std::uint64_t budget_;
  bool skip_poor_data_;
  bool raw_copy_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::uint64_t in_flight_ = 0;
  bool stopping_ = false;
  // The job the writer waits for: a worker may always take it, whatever the
  // budget, so the writer never waits on memory that only it can free.
  std::size_t awaited_ = static_cast<std::size_t>(-1);
  // The last job the writer asked for; the workers stay within a window
  // after it, so many small files never pile up waiting to be written.
  std::size_t front_ = 0;
  std::vector<std::thread> workers_;
  // Workers still taking jobs: when none is left, a job not done never will
  // be, and the writer stops waiting for it.
  std::size_t live_workers_ = 0;
};

}  // namespace archiver
