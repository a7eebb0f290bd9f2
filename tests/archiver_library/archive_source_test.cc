// The archive source replaces the old archive only when the new one is whole:
// a write that is refused at the end leaves the old archive as it was and no
// partial file beside it.
#include <gtest/gtest.h>
#include <zip.h>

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

}  // namespace
}  // namespace archiver_testing
