// The archive source replaces the old archive only when the new one is whole:
// a write that is refused at the end leaves the old archive as it was and no
// partial file beside it.
#include <gtest/gtest.h>
#include <zip.h>

#include <random>
#include <string>

#include "archiver/library/archive_source.h"
#include "base/files.h"
#include "support/test_support.h"

namespace archiver_testing {
namespace {

using skinpack::FileExists;
using skinpack::testing::ReadTestFile;
using skinpack::testing::ScratchFolder;
using skinpack::testing::WriteTestFile;

// Adds the entry `name` to the archive at `path` through the archive source; the
// status zip_close gives.
int AddEntry(const std::string& path, const char* name, bool whole) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      archiver::CreateArchiveSource(path, &error, nullptr, [whole] { return whole; });
  zip_t* archive = source ? zip_open_from_source(source, ZIP_CREATE, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    if (source) zip_source_free(source);
    return -2;
  }
  static const char kData[] = "new entry";
  zip_source_t* data = zip_source_buffer(archive, kData, sizeof kData - 1, 0);
  if (data == nullptr || zip_file_add(archive, name, data, 0) < 0) {
    if (data) zip_source_free(data);
    zip_discard(archive);
    return -2;
  }
  const int closed = zip_close(archive);
  if (closed != 0) zip_discard(archive);
  return closed;
}

TEST(ArchiveSource, NewArchiveReplacesTheOldOnlyWhenWhole) {
  ScratchFolder scratch;
  const std::string path = scratch / "pack.zip";
  ASSERT_EQ(AddEntry(path, "first.txt", true), 0);
  const std::string before = ReadTestFile(path);
  ASSERT_FALSE(before.empty());

  EXPECT_NE(AddEntry(path, "second.txt", false), 0);
  EXPECT_EQ(ReadTestFile(path), before);
  EXPECT_FALSE(FileExists(scratch / "*.partial"));
}

// libzip writes small pieces, goes back to rewrite headers and now and then
// writes a large block; whatever the source gathers, the file must end up
// holding exactly what was written where.
TEST(ArchiveSource, WritesLandWhereTheyWereSoughtAcrossGatheredBlocks) {
  ScratchFolder scratch;
  const std::string path = scratch / "pack.zip";
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = archiver::CreateArchiveSource(path, &error);
  zip_error_fini(&error);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(zip_source_begin_write(source), 0);

  std::mt19937 random(7);
  std::string expected;
  std::uint64_t at = 0;
  for (int step = 0; step < 3000; ++step) {
    const int kind = static_cast<int>(random() % 10);
    if (kind < 3 && !expected.empty()) {  // back into what was written
      at = random() % (expected.size() + 1);
      if (kind == 0) at = expected.size() - std::min<std::uint64_t>(expected.size(), 30);
      ASSERT_EQ(zip_source_seek_write(source, static_cast<zip_int64_t>(at), SEEK_SET), 0);
    } else if (kind == 3) {  // to the end
      at = expected.size();
      ASSERT_EQ(zip_source_seek_write(source, 0, SEEK_END), 0);
    }
    const std::size_t length =
        step % 500 == 499 ? (1u << 20) + random() % 100000 : random() % 300;
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    ASSERT_EQ(zip_source_write(source, bytes.data(), length), static_cast<zip_int64_t>(length));
    if (expected.size() < at + length) expected.resize(at + length);
    expected.replace(at, length, bytes);
    at += length;
    ASSERT_EQ(zip_source_tell_write(source), static_cast<zip_int64_t>(at));
  }
  ASSERT_EQ(zip_source_commit_write(source), 0);
  zip_source_free(source);
  EXPECT_TRUE(ReadTestFile(path) == expected) << "the file differs from what was written";
}

}  // namespace
}  // namespace archiver_testing
