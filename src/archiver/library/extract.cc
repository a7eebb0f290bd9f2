// x: extraction with paths. Every entry is checked before anything is written
// under its name, and every folder on the way is checked to be a real folder,
// so no write follows a link out of the output folder.
#include <libdeflate.h>
#include <zip.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "archiver/library/commands.h"
#include "archiver/library/entry_name.h"
#include "archiver/library/entry_selection.h"
#include "archiver/library/gbk_path.h"
#include "archiver/library/kept_archive.h"
#include "archiver/library/raw_copy.h"
#include "archiver/library/zip_names.h"
#include "platform/platform.h"

namespace archiver {
namespace {

// Deflated entries up to this size are inflated in one piece with libdeflate;
// larger ones, stored ones and encrypted ones are streamed through libzip.
constexpr zip_uint64_t kWholeEntryLimit = 8u << 20;
constexpr std::size_t kStreamChunk = 256u << 10;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// The entry being written. A run keeps only the index of each selected entry
// (an archive may hold 100,000 of them): its name and sizes are asked of
// libzip again when its turn comes, and its path is checked then.
struct Entry {
  zip_uint64_t index = 0;
  std::string name;  // GBK, as stored
  zip_stat_t stat{};
};

std::string FileError(zip_file_t* file) { return zip_error_strerror(zip_file_get_error(file)); }

// A failure of one step, with its cause; none when the message is empty.
struct Failed {
  Cause cause = Cause::kOther;
  std::string message;
  Failed() = default;
  Failed(Cause why, std::string text) : cause(why), message(std::move(text)) {}
  explicit operator bool() const { return !message.empty(); }
};

// A file or folder the system would not make or write: why, from the seam.
Failed SystemFailure(std::string message) { return {LastFailureCause(), std::move(message)}; }

// Reading an entry's data failed: libzip's reason, a damaged entry unless the
// system gave another.
Cause ReadCause(const zip_error_t* error) {
  const Cause cause = CauseOf(error);
  return cause == Cause::kOther ? Cause::kDamaged : cause;
}

// The output folder, and the folders under it this run has checked or made.
class OutputTree {
 public:
  explicit OutputTree(const std::optional<std::string>& folder)
      : base_(folder && !folder->empty() ? StripTrailingSeparators(*folder) : ".") {}

  // Makes the output folder itself when it is missing. The folder the caller
  // names is trusted as it is, link or not.
  Failed PrepareBase() {
    if (base_ready_) return {};
    switch (platform::Inspect(base_)) {
      case platform::EntryKind::kDirectory:
      case platform::EntryKind::kLink:
        break;
      case platform::EntryKind::kFile:
        return {Cause::kOther, "The output folder is a file: " + base_};
      case platform::EntryKind::kMissing:
        if (!platform::CreateDirectoryPath(base_ + "\\")) {
          Failed failed = SystemFailure("Cannot create the output folder: " + base_);
          if (platform::Inspect(base_) != platform::EntryKind::kDirectory) return failed;
        }
        break;
    }
    base_ready_ = true;
    return {};
  }

  std::string PathOf(const std::vector<std::string>& components, std::size_t count) const {
    std::string path = base_;
    for (std::size_t i = 0; i < count; ++i) {
      if (!EndsWithSeparator(path)) path += '\\';
      path += components[i];
    }
    return path;
  }

  // Makes sure the first `count` components name real folders, creating the
  // missing ones. A link or a file on the way is an error: writing through
  // it could land outside the output folder.
  Failed EnsureFolders(const std::vector<std::string>& components, std::size_t count) {
    if (Failed error = PrepareBase()) return error;
    for (std::size_t depth = 1; depth <= count; ++depth) {
      const std::string path = PathOf(components, depth);
      const std::string key = FoldCase(path);
      if (known_folders_.contains(key)) continue;
      switch (platform::Inspect(path)) {
        case platform::EntryKind::kDirectory:
          break;
        case platform::EntryKind::kMissing:
          if (!platform::CreateDirectory(path)) {
            Failed failed = SystemFailure("Cannot create folder: " + path);
            if (platform::Inspect(path) != platform::EntryKind::kDirectory) return failed;
          }
          break;
        case platform::EntryKind::kLink:
          return {Cause::kUnsafeName, "Not following the link: " + path};
        case platform::EntryKind::kFile:
          return {Cause::kOther, "A file stands where a folder should be: " + path};
      }
      known_folders_.insert(key);
    }
    return {};
  }

 private:
  std::string base_;
  bool base_ready_ = false;
  std::unordered_set<std::string> known_folders_;
};

class Extractor {
 public:
  Extractor(const CommandLine& line, const EntryWildcards& wildcards, zip_t* archive,
            Progress& progress, Report& report)
      : line_(line),
        wildcards_(wildcards),
        archive_(archive),
        progress_(progress),
        report_(report),
        tree_(line.output_folder) {}

  // The indexes of the selected entries; their sizes add up to the progress
  // total.
  std::vector<zip_uint64_t> Select() {
    std::vector<zip_uint64_t> selected;
    zip_stat_t stat;
    VisitSelectedEntries(archive_, wildcards_, line_.recursive,
                         [&](zip_uint64_t index, std::string_view name) {
                           if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0) {
                             report_.Error(Damaged(), "Cannot read the entry " +
                                                          std::string(name) + ": " +
                                                          ArchiveError(archive_));
                             return;
                           }
                           if (stat.valid & ZIP_STAT_SIZE) total_ += stat.size;
                           selected.push_back(index);
                         });
    return selected;
  }

  void ExtractAll(const std::vector<zip_uint64_t>& selected) {
    if (!progress_.Start(total_)) return;
    if (raw_copy_) ExpectExtractedFiles(selected.size());
    Entry entry;
    for (const zip_uint64_t index : selected) {
      if (progress_.cancelled()) return;
      if (!Load(index, entry)) continue;
      const EntryPath path = ParseEntryName(entry.name);
      if (!path.refusal.empty()) {
        report_.Error(Cause::kUnsafeName,
                      "Refused unsafe entry (" + path.refusal + "): " + entry.name);
        continue;
      }
      if (path.is_directory) {
        const Failed error = tree_.EnsureFolders(path.components, path.components.size());
        if (error) {
          ReportFailure(error);
        } else {
          ++folders_;
        }
        continue;
      }
      report_.Item("Extracting  " + entry.name);
      const Failed error = ExtractFile(entry, path.components);
      if (error) ReportFailure(error);
    }
  }

  std::size_t files() const { return files_; }

  // A damaged entry is named with its archive; a full disk with the bytes
  // the whole extraction writes.
  void ReportFailure(const Failed& failed) {
    std::string message = failed.message;
    if (failed.cause == Cause::kDamaged) message += " (in " + line_.archive + ")";
    report_.Error(failed.cause, message, failed.cause == Cause::kDiskFull ? total_ : 0);
  }

  Cause Damaged() const {
    const Cause cause = ArchiveCause(archive_);
    return cause == Cause::kOther ? Cause::kDamaged : cause;
  }
  std::size_t folders() const { return folders_; }
  zip_uint64_t size() const { return written_; }

 private:
  // The name and sizes of a selected entry, as the selection saw them.
  bool Load(zip_uint64_t index, Entry& entry) {
    const std::optional<std::string_view> name = EntryGbkName(archive_, index, converted_name_);
    if (!name) {
      report_.Error(Damaged(),
                    "Cannot read the entry #" + std::to_string(index) + ": " + ArchiveError(archive_));
      return false;
    }
    entry.index = index;
    entry.name.assign(*name);
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &entry.stat) != 0) {
      report_.Error(Damaged(), "Cannot read the entry " + entry.name + ": " + ArchiveError(archive_));
      return false;
    }
    return true;
  }

  // Writes one file entry; returns an error message, empty on success.
  Failed ExtractFile(const Entry& entry, const std::vector<std::string>& components) {
    if (Failed error = tree_.EnsureFolders(components, components.size() - 1)) return error;
    const std::string target = tree_.PathOf(components, components.size());
    switch (platform::Inspect(target)) {
      case platform::EntryKind::kMissing:
        break;
      case platform::EntryKind::kDirectory:
        return {Cause::kOther, "A folder stands where the file should go: " + target};
      case platform::EntryKind::kFile:
        if (!line_.overwrite) return {Cause::kOther, "The file exists (overwrite with -y): " + target};
        break;
      case platform::EntryKind::kLink:
        // A link is replaced, never written through.
        if (!line_.overwrite) return {Cause::kOther, "The file exists (overwrite with -y): " + target};
        if (!platform::DeleteFile(target)) return SystemFailure("Cannot replace the link: " + target);
        break;
    }

    // Small deflated entries are read and checked whole before the file is
    // created, so a damaged entry leaves nothing behind.
    const zip_stat_t& stat = entry.stat;
    const bool encrypted =
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    const bool sizes_known = (stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_COMP_SIZE) &&
                             (stat.valid & ZIP_STAT_COMP_METHOD) && (stat.valid & ZIP_STAT_CRC);
    if (!encrypted && sizes_known && stat.comp_method == ZIP_CM_DEFLATE &&
        stat.size <= kWholeEntryLimit && stat.comp_size <= kWholeEntryLimit) {
      std::string data;
      if (Failed error = InflateWhole(entry, data)) return error;
      return WriteWhole(target, entry, data);
    }
    return Stream(target, entry, encrypted);
  }

  Failed InflateWhole(const Entry& entry, std::string& data) {
    const zip_stat_t& stat = entry.stat;
    ZipFile file(zip_fopen_index(archive_, entry.index, ZIP_FL_COMPRESSED));
    if (!file) return {ReadCause(zip_get_error(archive_)), "Cannot read " + entry.name + ": " + ArchiveError(archive_)};
    compressed_.resize(stat.comp_size);
    zip_uint64_t got = 0;
    while (got < stat.comp_size) {
      const zip_int64_t n = zip_fread(file.get(), compressed_.data() + got, stat.comp_size - got);
      if (n < 0) {
        return {ReadCause(zip_file_get_error(file.get())),
                "Cannot read " + entry.name + ": " + FileError(file.get())};
      }
      if (n == 0) return {Cause::kDamaged, "Unexpected end of data in " + entry.name};
      got += static_cast<zip_uint64_t>(n);
    }
    if (!decompressor_) decompressor_.reset(libdeflate_alloc_decompressor());
    if (!decompressor_) return {Cause::kOutOfMemory, "Not enough memory for " + entry.name};
    data.resize(stat.size);
    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_deflate_decompress(decompressor_.get(), compressed_.data(), compressed_.size(),
                                      data.data(), data.size(), &produced);
    if (result != LIBDEFLATE_SUCCESS || produced != stat.size ||
        libdeflate_crc32(0, data.data(), data.size()) != stat.crc) {
      return {Cause::kDamaged, "Data error (damaged entry): " + entry.name};
    }
    return {};
  }

  Failed WriteWhole(const std::string& target, const Entry& entry, const std::string& data) {
    auto output = platform::CreateForWriting(target);
    if (!output) return SystemFailure("Cannot create file: " + target);
    if (!data.empty() && !output->Write(data.data(), data.size())) {
      Failed failed = SystemFailure("Cannot write file: " + target);
      output.reset();
      platform::DeleteFile(target);
      return failed;
    }
    Remember(*output, entry, static_cast<std::uint32_t>(
                                 libdeflate_crc32(0, compressed_.data(), compressed_.size())));
    written_ += data.size();
    ++files_;
    progress_.Update(written_, entry.name);
    return {};
  }

  Failed Stream(const std::string& target, const Entry& entry, bool encrypted) {
    // Methods libzip cannot undo are refused before it tries (its error path
    // for them leaks in 1.7).
    const zip_stat_t& stat = entry.stat;
    if ((stat.valid & ZIP_STAT_COMP_METHOD) &&
        !zip_compression_method_supported(stat.comp_method, 0)) {
      return {Cause::kOther, "Compression method not supported (" +
                                 std::to_string(stat.comp_method) + "): " + entry.name};
    }
    if (encrypted && !zip_encryption_method_supported(stat.encryption_method, 0)) {
      return {Cause::kOther, "Encryption method not supported (" +
                                 std::to_string(stat.encryption_method) + "): " + entry.name};
    }
    ZipFile file;
    if (encrypted) {
      if (!line_.password) {
        return {Cause::kOther, "Encrypted entry needs a password (-p): " + entry.name};
      }
      file.reset(zip_fopen_index_encrypted(archive_, entry.index, 0, line_.password->c_str()));
    } else {
      file.reset(zip_fopen_index(archive_, entry.index, 0));
    }
    if (!file) {
      return {ReadCause(zip_get_error(archive_)),
              "Cannot read " + entry.name + ": " + ArchiveError(archive_)};
    }

    auto output = platform::CreateForWriting(target);
    if (!output) return SystemFailure("Cannot create file: " + target);
    auto fail = [&](Failed failed) {
      output.reset();
      platform::DeleteFile(target);
      return failed;
    };
    buffer_.resize(kStreamChunk);
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer_.data(), buffer_.size());
      if (n < 0) {
        return fail({ReadCause(zip_file_get_error(file.get())),
                     "Cannot read " + entry.name + ": " + FileError(file.get())});
      }
      if (n == 0) break;
      if (!output->Write(buffer_.data(), static_cast<std::size_t>(n))) {
        return fail(SystemFailure("Cannot write file: " + target));
      }
      written_ += static_cast<zip_uint64_t>(n);
      if (!progress_.Update(written_, entry.name))
        return fail({Cause::kInterrupted, "Cancelled while writing: " + target});
    }
    // A stored entry's stream is its data, whose CRC libzip has checked; a
    // deflated one's is read once more for its own.
    if (!encrypted && (stat.valid & ZIP_STAT_COMP_METHOD) && (stat.valid & ZIP_STAT_CRC) &&
        raw_copy_) {
      if (stat.comp_method == ZIP_CM_STORE) {
        Remember(*output, entry, stat.crc);
      } else if (stat.comp_method == ZIP_CM_DEFLATE) {
        if (const std::optional<std::uint32_t> crc = StreamCrc(entry)) {
          Remember(*output, entry, *crc);
        }
      }
    }
    ++files_;
    return {};
  }

  // The CRC-32 of an entry's stored bytes.
  std::optional<std::uint32_t> StreamCrc(const Entry& entry) {
    ZipFile file(zip_fopen_index(archive_, entry.index, ZIP_FL_COMPRESSED));
    if (!file) return std::nullopt;
    buffer_.resize(kStreamChunk);
    std::uint32_t crc = 0;
    zip_uint64_t got = 0;
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer_.data(), buffer_.size());
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      crc = static_cast<std::uint32_t>(
          libdeflate_crc32(crc, buffer_.data(), static_cast<std::size_t>(n)));
      got += static_cast<zip_uint64_t>(n);
    }
    if (got != entry.stat.comp_size) return std::nullopt;
    return crc;
  }

  // Tells a later `a` which entry the file just written holds, so that it may
  // copy the entry's stream rather than deflate the file again.
  void Remember(platform::File& output, const Entry& entry, std::uint32_t stream_crc) {
    const zip_stat_t& stat = entry.stat;
    if (!raw_copy_ || (stat.size >> 32) != 0 || (stat.comp_size >> 32) != 0) return;
    ExtractedEntry origin;
    origin.archive = line_.archive;
    origin.method = static_cast<std::uint16_t>(stat.comp_method);
    origin.crc = stat.crc;
    origin.stream_crc = stream_crc;
    origin.stream_size = static_cast<std::uint32_t>(stat.comp_size);
    if (!KeptEntryOrigin(entry.index, &origin.header_offset, &origin.archive_stamp) &&
        stat.comp_method != ZIP_CM_STORE) {
      return;  // a stored file needs nothing of the archive
    }
    platform::FileStamp file;
    if (output.Stamp(&file)) RememberExtractedFile(file, origin);
  }

  const CommandLine& line_;
  const EntryWildcards& wildcards_;
  zip_t* archive_;
  Progress& progress_;
  Report& report_;
  OutputTree tree_;
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor_;
  bool raw_copy_ = RawCopyWanted();
  std::string converted_name_;
  std::string compressed_;
  std::string buffer_;
  zip_uint64_t total_ = 0;
  zip_uint64_t written_ = 0;
  std::size_t files_ = 0;
  std::size_t folders_ = 0;
};

}  // namespace

int RunExtract(const CommandLine& line, Progress& progress, Report& report) {
  report.Heading("Extracting archive: " + line.archive);
  if (!ArchiveIsThere(line.archive, report)) return kFatalError;
  int open_error = 0;
  // The archive is opened for, and its entries selected by, the same wildcards.
  const EntryWildcards wildcards(line.names);
  zip_t* const archive = OpenKeptArchive(line.archive, wildcards, &open_error);
  // The directory stays for the next call; the file does not stay open.
  struct FileCloser {
    ~FileCloser() { CloseKeptArchiveFile(); }
  } closer;
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    ReportZipError(report, "Cannot open the file as a zip archive: " + line.archive, &error);
    return kFatalError;
  }

  // Every file written is a name looked up in its folder first.
  platform::LookupScope lookups;
  Extractor extractor(line, wildcards, archive, progress, report);
  extractor.ExtractAll(extractor.Select());
  if (progress.cancelled()) {
    report.Error(Cause::kInterrupted, "Operation cancelled");
    return kCancelled;
  }
  report.Count("Folders: " + std::to_string(extractor.folders()));
  report.Count("Files: " + std::to_string(extractor.files()));
  report.Count("Size: " + std::to_string(extractor.size()));
  return report.has_errors() ? kFatalError : kOk;
}

}  // namespace archiver
