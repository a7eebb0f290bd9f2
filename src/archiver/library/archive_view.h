// libzip's read source for an archive file, through the OS seam. The file is
// opened on the first read after each close, so that nothing holds it between
// calls, and it must still have the size it had when its state was taken.
// While libzip opens the archive, it may be shown a directory view
// (zip_directory.h) in place of the file's bytes from the directory on;
// entries are always read from the file itself.
#pragma once

#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>

#include "archiver/library/read_ahead.h"
#include "platform/platform.h"

namespace archiver {

class ArchiveFile {
 public:
  ArchiveFile(std::string path, const platform::FileStamp& stamp);
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  // Until the archive is open, `view` stands for the bytes from `offset` on.
  void ShowView(std::uint64_t offset, std::string view);
  // Closes the file until the next read.
  void CloseFile();
  // The stamp of the file as this call opened it (identity included); false
  // before it was opened.
  bool OpenedStamp(platform::FileStamp* stamp) const;

  // Opens the archive read-only from `file`, which the archive then owns (on
  // failure it is freed). Null with libzip's error code in *error.
  static zip_t* Open(ArchiveFile* file, int* error);

 private:
  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t length,
                              zip_source_cmd_t command);
  zip_int64_t Fail(int code);
  bool EnsureOpen();
  zip_int64_t Read(void* data, zip_uint64_t length);
  std::uint64_t Size() const;

  std::string path_;
  platform::FileStamp stamp_;
  std::unique_ptr<platform::File> file_;
  platform::FileStamp opened_stamp_;
  bool opened_stamped_ = false;
  std::uint64_t position_ = 0;  // where libzip reads next
  ReadAhead read_ahead_;
  bool viewing_ = false;
  std::uint64_t view_offset_ = 0;
  std::string view_;
  zip_error_t error_;
};

}  // namespace archiver
