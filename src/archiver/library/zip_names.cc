#include "archiver/library/zip_names.h"

#include <string_view>

#include "archiver/library/gbk_path.h"
#include "platform/platform.h"

namespace archiver {

std::string EntryNameAsGbk(zip_t* archive, zip_uint64_t index) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (raw == nullptr) return {};
  const std::string_view raw_name(raw);
  if (IsAscii(raw_name)) return std::string(raw_name);
  // Asked for strict encoding, libzip hands back the stored bytes only for
  // names it knows to be UTF-8, and converts every other name from CP437.
  const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
  if (strict != nullptr && raw_name == strict) return platform::Utf8ToGbk(std::string(raw_name));
  return std::string(raw_name);
}

StoredName NameForStoring(const std::string& gbk_name) {
  if (IsAscii(gbk_name)) return {gbk_name, ZIP_FL_ENC_GUESS};
  return {platform::GbkToUtf8(gbk_name), ZIP_FL_ENC_UTF_8};
}

void ReportZipError(Report& report, const std::string& what, zip_error_t* error) {
  report.Error(what + " (" + zip_error_strerror(error) + ")");
  zip_error_fini(error);
}

std::string ArchiveError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

bool ArchiveIsThere(const std::string& path, Report& report) {
  if (platform::Inspect(path) == platform::EntryKind::kFile) return true;
  report.Error("Cannot find the archive: " + path);
  return false;
}

ZipArchive OpenForReading(const std::string& path, Report& report) {
  if (!ArchiveIsThere(path, report)) return nullptr;
  int open_error = 0;
  ZipArchive archive(zip_open(platform::NativePath(path).c_str(), ZIP_RDONLY, &open_error));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    ReportZipError(report, "Cannot open the file as a zip archive: " + path, &error);
  }
  return archive;
}

}  // namespace archiver
