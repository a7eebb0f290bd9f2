// The deflate workers: every wait for a job ends, whatever a worker meets.
#include "archiver/library/deflate_pipeline.h"

#include <gtest/gtest.h>

#include <new>

namespace archiver {
namespace {

// Inputs whose every name costs more memory than there is: the worker fails
// first on the file and then again while it words the failure.
class NoMemoryForNames final : public DeflatePipeline::Inputs {
 public:
  std::size_t Count() const override { return 3; }
  std::string Path(std::size_t) const override { throw std::bad_alloc(); }
  std::uint64_t Size(std::size_t) const override { return 10; }
};

TEST(DeflatePipelineTest, AWaitEndsWhenEvenTheFailureCannotBeWorded) {
  const NoMemoryForNames inputs;
  DeflatePipeline pipeline(inputs, 1, 2, 1u << 20);
  for (std::size_t job = 0; job < inputs.Count(); ++job) {
    const DeflatePipeline::Result result = pipeline.Wait(job);
    EXPECT_FALSE(result.ok) << job;
    EXPECT_EQ(result.cause, Cause::kOutOfMemory) << job;
    EXPECT_FALSE(result.error.empty()) << job;
  }
}

}  // namespace
}  // namespace archiver
