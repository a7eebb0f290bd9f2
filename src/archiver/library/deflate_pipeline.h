// Deflates files on several threads ahead of the archive writer. The writer
// takes the results in order; the bytes held in flight (files read, results
// not yet written) stay under a budget, so memory does not grow with the
// number or size of the files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct libdeflate_compressor;

namespace archiver {

class DeflatePipeline {
 public:
  struct Result {
    bool ok = false;
    std::string error;
    // The raw deflate stream. Plain arrays: a vector would first fill every
    // byte with zeros, which costs as much as reading the file.
    std::unique_ptr<std::uint8_t[]> deflated;
    std::size_t deflated_size = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;  // bytes read from the file
  };

  struct Input {
    std::string path;
    std::uint64_t size;  // as listed; counted against the budget while read
  };

  // `level` is libdeflate's (1 to 12). At most `threads` workers. With
  // `skip_poor_data`, a large file whose sample hardly shrinks is written in
  // stored blocks (still a deflate stream) instead of being compressed.
  DeflatePipeline(std::vector<Input> inputs, int level, int threads, std::uint64_t memory_budget,
                  bool skip_poor_data = false);
  ~DeflatePipeline();
  DeflatePipeline(const DeflatePipeline&) = delete;
  DeflatePipeline& operator=(const DeflatePipeline&) = delete;

  // Blocks until job `job` is done; the result stays valid until Release.
  const Result& Wait(std::size_t job);
  // Frees the deflated bytes of a job the writer has used (sizes, CRC and
  // error stay readable).
  void Release(std::size_t job);
  // Makes the workers stop after their current job.
  void Stop();

 private:
  enum class State { kPending, kWorking, kDone };
  struct Job {
    Input input;
    State state = State::kPending;
    std::uint64_t held = 0;  // bytes counted against the budget
    Result result;
  };

  struct Compressors;
  void Work();
  void TakeJobs(Compressors& compressors);
  void Deflate(Job& job, Compressors& compressors);

  std::vector<Job> jobs_;
  // What Wait hands out for a job that will not be done: the job's own
  // result may still be written by its worker.
  Result cancelled_;
  Result not_started_;
  int level_;
  std::uint64_t budget_;
  bool skip_poor_data_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::uint64_t in_flight_ = 0;
  bool stopping_ = false;
  // The job the writer waits for: a worker may always take it, whatever the
  // budget, so the writer never waits on memory that only it can free.
  std::size_t awaited_ = static_cast<std::size_t>(-1);
  std::vector<std::thread> workers_;
};

}  // namespace archiver
