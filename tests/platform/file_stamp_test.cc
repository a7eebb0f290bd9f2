// An open file's stamp names the file itself: a rename keeps its identity,
// another file (even one renamed over it) has another, and its size and
// modification time are the ones its path reports.
#include <gtest/gtest.h>

#include <memory>

#include "platform/platform.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::ScratchFolder;
using testing::WriteTestFile;

platform::FileStamp OpenStamp(const Text& path) {
  platform::FileStamp stamp;
  auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyNothing);
  EXPECT_NE(file, nullptr) << path;
  if (file) {
    EXPECT_TRUE(file->Stamp(&stamp));
  }
  return stamp;
}

TEST(FileStamp, IdentityFollowsTheFileNotItsName) {
  ScratchFolder scratch;
  ASSERT_TRUE(WriteTestFile(scratch / "Skin01.dds", "twelve bytes"));
  ASSERT_TRUE(WriteTestFile(scratch / "other.dds", "twelve bytes"));
  const platform::FileStamp first = OpenStamp(scratch / "Skin01.dds");
  EXPECT_TRUE(first.volume != 0 || first.identity != 0);
  EXPECT_EQ(first.size, 12u);
  platform::FileStamp by_path;
  ASSERT_TRUE(platform::StampOf(scratch / "Skin01.dds", &by_path));
  EXPECT_EQ(first.size, by_path.size);
  EXPECT_EQ(first.modified, by_path.modified);

  // Written to, the open file's own stamp shows the new size.
  {
    auto file = platform::CreateForWriting(scratch / "written.dds");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write("abc", 3));
    platform::FileStamp written;
    ASSERT_TRUE(file->Stamp(&written));
    EXPECT_EQ(written.size, 3u);
  }

  ASSERT_TRUE(platform::MoveWithoutReplacing(scratch / "Skin01.dds", scratch / "Base.dds"));
  const platform::FileStamp renamed = OpenStamp(scratch / "Base.dds");
  EXPECT_EQ(renamed.volume, first.volume);
  EXPECT_EQ(renamed.identity, first.identity);
  EXPECT_EQ(renamed.modified, first.modified);

  const platform::FileStamp other = OpenStamp(scratch / "other.dds");
  EXPECT_FALSE(other.volume == first.volume && other.identity == first.identity);
  // Renamed over it: the name stays, the file is the other one.
  ASSERT_TRUE(platform::MoveReplacing(scratch / "other.dds", scratch / "Base.dds"));
  const platform::FileStamp replaced = OpenStamp(scratch / "Base.dds");
  EXPECT_EQ(replaced.identity, other.identity);
  EXPECT_NE(replaced.identity, first.identity);
}

}  // namespace
}  // namespace skinpack
