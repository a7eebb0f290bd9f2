// a: creates or updates a zip archive. libzip writes the new archive into a
// partial file beside the old one (archive_source.h) and renames it over the
// old one only when it is complete, so a failure at any point leaves the old archive as it was;
// entries that are kept are copied byte for byte. Files are deflated on every
// core with libdeflate ahead of the writer, and handed to libzip as data that
// is already deflated (its method, sizes and CRC known), which libzip then
// copies without compressing it again.
#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archiver/library/archive_source.h"
#include "archiver/library/commands.h"
#include "archiver/library/deflate_pipeline.h"
#include "archiver/library/entry_selection.h"
#include "archiver/library/gbk_path.h"
#include "archiver/library/source_scan.h"
#include "archiver/library/zip_names.h"
#include "platform/platform.h"

namespace archiver {
namespace {

// Files up to this size are deflated whole by the workers; larger ones are
// streamed through libzip's own (zlib) deflate, so no file is ever held whole.
constexpr std::uint64_t kWholeFileLimit = 4u << 20;
// Bytes the workers may hold at once: files being deflated and results the
// writer has not taken yet.
constexpr std::uint64_t kPipelineBudget = 12u << 20;

// -mx1..9 as libdeflate levels (1 to 12). The low levels stay fast; from -mx7
// on they reach libdeflate's slow, tight levels, as 7-Zip's own do.
constexpr int kLibdeflateLevels[10] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 12};

// Unix permissions in the high half of the external attributes (rw-r--r--
// files, rwxr-xr-x folders), the DOS folder bit in the low half.
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;
constexpr zip_uint32_t kFolderAttributes = (040755u << 16) | 0x10;

// State shared by the data sources of one run. Every libzip call, and so
// every source callback, runs on the caller's thread, and libzip reads one
// entry's data at a time: what an open source needs is kept here, once.
struct AddContext {
  const SourceScan* scan = nullptr;
  DeflatePipeline* pipeline = nullptr;
  Progress* progress = nullptr;
  std::string first_error;  // the first failure a source met, for the report
  zip_error_t error;        // the last failure, for libzip

  // The entry being read: deflated bytes from the workers, or its file.
  DeflatePipeline::Result result;
  std::size_t offset = 0;
  std::unique_ptr<platform::File> file;

  AddContext() { zip_error_init(&error); }
  ~AddContext() { zip_error_fini(&error); }
  AddContext(const AddContext&) = delete;
  AddContext& operator=(const AddContext&) = delete;
};

// The data of the new entries, as libzip asks for it. libzip keeps a data
// source for every entry until the archive is written, about a hundred bytes
// each, so the entries share two: one for the files the workers deflate and
// one for the files libzip stores or deflates itself. libzip writes the
// entries in the order they were added and opens each entry's source once,
// so the n-th open of a shared source reads its n-th file.
class SharedSource {
 public:
  // `deflated`: the n-th file is the workers' job n; otherwise it is
  // items[n], read here as it is.
  SharedSource(AddContext& context, bool deflated) : context_(context), deflated_(deflated) {}
  SharedSource(const SharedSource&) = delete;
  SharedSource& operator=(const SharedSource&) = delete;

  // One more entry of this source; false when libzip cannot take it.
  bool AddTo(zip_t* archive, zip_uint64_t item, const StoredName& name, zip_int64_t* index) {
    if (!source_) {
      source_ = zip_source_function(archive, Callback, this);
      if (!source_) return false;
    }
    zip_source_keep(source_);
    *index = zip_file_add(archive, name.bytes.c_str(), source_, name.flags);
    if (*index < 0) {
      zip_source_free(source_);
      return false;
    }
    if (!deflated_) items_.push_back(static_cast<std::uint32_t>(item));
    ++added_;
    return true;
  }

  // Whether libzip read every entry of this source once and is done: the
  // n-th open reading the n-th file holds only then.
  bool ServedAll() const { return opened_ == added_ && !context_.file; }

  ~SharedSource() {
    if (source_) zip_source_free(source_);
  }

 private:
  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    auto* source = static_cast<SharedSource*>(userdata);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        return source->Open() ? 0 : -1;
      case ZIP_SOURCE_READ:
        if (source->context_.progress->cancelled()) return source->SetError(ZIP_ER_CANCELLED, "");
        return source->Read(static_cast<std::uint8_t*>(data), length);
      case ZIP_SOURCE_CLOSE:
        source->Close();
        return 0;
      case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) return source->SetError(ZIP_ER_INVAL, "");
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        source->Stat(*stat);
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->context_.error, data, length);
      case ZIP_SOURCE_FREE:
        return 0;  // the Adder owns it
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      default:
        return source->SetError(ZIP_ER_OPNOTSUPP, "");
    }
  }

  std::string Path(std::size_t n) const {
    return context_.scan->Path(context_.scan->items[items_[n]]);
  }

  bool Open() {
    const std::size_t n = opened_++;
    if (deflated_) {
      if (n >= context_.pipeline->Count()) {
        SetError(ZIP_ER_INTERNAL, "");
        return false;
      }
      context_.result = context_.pipeline->Wait(n);
      if (!context_.result.ok) {
        SetError(ZIP_ER_READ, context_.result.error);
        return false;
      }
      context_.offset = 0;
      return true;
    }
    if (n >= items_.size()) {
      SetError(ZIP_ER_INTERNAL, "");
      return false;
    }
    context_.file = platform::OpenForReading(Path(n), platform::ReadSharing::kDenyWriters);
    if (!context_.file) {
      SetError(ZIP_ER_OPEN, "Cannot open file: " + Path(n));
      return false;
    }
    return true;
  }

  zip_int64_t Read(std::uint8_t* data, zip_uint64_t length) {
    if (deflated_) {
      const DeflatePipeline::Result& result = context_.result;
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length),
                                                  result.deflated_size - context_.offset);
      std::copy_n(result.deflated + context_.offset, n, data);
      context_.offset += n;
      return static_cast<zip_int64_t>(n);
    }
    const std::int64_t n = context_.file->Read(data, static_cast<std::size_t>(length));
    if (n < 0) return SetError(ZIP_ER_READ, "Cannot read file: " + Path(opened_ - 1));
    return n;
  }

  void Close() {
    if (deflated_) {
      context_.pipeline->Release(opened_ - 1);
      context_.result.deflated = nullptr;
    } else {
      context_.file.reset();
    }
  }

  // libzip asks before an entry is opened (for the header it writes first
  // and rewrites afterwards) and again after it is closed (for the sizes
  // and CRC that go into the directory). A deflated file answers with the
  // file last opened: exact after the read, and before it only sizes that
  // are all under 4 GB, as the rewritten header's are. A file libzip reads
  // itself answers with the next file's size, which its CRC layer replaces
  // with what it read.
  void Stat(zip_stat_t& stat) const {
    if (deflated_) {
      stat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                   ZIP_STAT_ENCRYPTION_METHOD;
      stat.comp_method = ZIP_CM_DEFLATE;
      stat.encryption_method = ZIP_EM_NONE;
      if (opened_ > 0) {
        const DeflatePipeline::Result& result = context_.result;
        stat.size = result.size;
        stat.comp_size = result.deflated_size;  // kept after the bytes are freed
        stat.crc = result.crc;
      }
      return;
    }
    const bool open = context_.file != nullptr;
    const std::size_t n = open ? opened_ - 1 : opened_;
    stat.valid = ZIP_STAT_SIZE;
    stat.size = n < items_.size() ? context_.scan->items[items_[n]].size : 0;
  }

  // Records the failure for libzip and the report; returns -1 for libzip.
  zip_int64_t SetError(int code, const std::string& message) {
    zip_error_set(&context_.error, code, 0);
    if (!message.empty() && context_.first_error.empty()) context_.first_error = message;
    return -1;
  }

  AddContext& context_;
  bool deflated_;
  zip_source_t* source_ = nullptr;
  std::vector<std::uint32_t> items_;  // files read here, in entry order
  std::size_t opened_ = 0;
  std::size_t added_ = 0;
};

// The workers' files: the items DeflatedByWorkers picks, in order.
class JobInputs : public DeflatePipeline::Inputs {
 public:
  JobInputs(const SourceScan& scan, const std::vector<std::uint32_t>& items)
      : scan_(scan), items_(items) {}
  std::size_t Count() const override { return items_.size(); }
  std::string Path(std::size_t job) const override { return scan_.Path(scan_.items[items_[job]]); }
  std::uint64_t Size(std::size_t job) const override { return scan_.items[items_[job]].size; }

 private:
  const SourceScan& scan_;
  const std::vector<std::uint32_t>& items_;
};

// The key under which two entry names are the same entry, as on Windows:
// either separator, ASCII letters in either case, no final separator.
std::string NameKey(const std::string& gbk_name) {
  return FoldCase(JoinPath(SplitPath(gbk_name), '/'));
}

bool HasZipExtension(const std::string& path) {
  const std::vector<std::string> components = SplitPath(path);
  if (components.empty()) return false;
  const std::string name = FoldCase(components.back());
  return name.size() > 4 && name.ends_with(".zip");
}

class Adder {
 public:
  Adder(const CommandLine& line, Progress& progress, Report& report)
      : line_(line), progress_(progress), report_(report) {
    context_.progress = &progress;
  }

  int Run() {
    const bool exists = platform::Inspect(line_.archive) != platform::EntryKind::kMissing;
    report_.Heading((exists ? "Updating archive: " : "Creating archive: ") + line_.archive);
    if (!HasZipExtension(line_.archive)) {
      report_.Error("Archive type not supported (only .zip archives can be written): " +
                    line_.archive);
      return kFatalError;
    }
    if (line_.password && !zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
      report_.Error("AES-256 encryption is not available in this build");
      return kFatalError;
    }
    if (platform::Inspect(line_.archive) == platform::EntryKind::kDirectory) {
      report_.Error("A folder has the archive's name: " + line_.archive);
      return kFatalError;
    }

    scan_ = ScanSources(line_.names, line_.recursive);
    if (!scan_.error.empty()) {
      report_.Error(scan_.error);
      return kFatalError;
    }
    // The workers start on the files now, while libzip opens the archive
    // (reading the directory of a large one takes a while) and the entries
    // are registered.
    StartWorkers();

    // The archive is read and written through a source of our own, which
    // names the partial new archive so that it is never taken for a user's
    // file.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        CreateArchiveSource(line_.archive, &error, &progress_, [this] { return ReadEachFileOnce(); });
    if (source != nullptr) {
      archive_.reset(zip_open_from_source(source, exists ? 0 : ZIP_CREATE, &error));
      if (!archive_) zip_source_free(source);
    }
    if (!archive_) {
      ReportZipError(report_, "Cannot open the archive: " + line_.archive, &error);
      return kFatalError;
    }
    zip_error_fini(&error);

    if (!DropEntries()) return kFatalError;
    IndexExistingEntries();
    if (!AddItems()) return kFatalError;
    return Write();
  }

 private:
  // The existing entries by the hash of their name key, sorted: a few bytes
  // an entry, where a map of the names would cost as much as libzip's own
  // directory. A hit is checked against the entry's name.
  void IndexExistingEntries() {
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    existing_.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
      // Dropped by -d!: no longer there to be replaced or kept.
      if (zip_get_name(archive_.get(), index, ZIP_FL_ENC_RAW) == nullptr) continue;
      existing_.push_back({KeyHash(NameKey(EntryNameAsGbk(archive_.get(), index))), index});
      zip_stat_t stat;
      if (zip_stat_index(archive_.get(), index, 0, &stat) == 0 &&
          (stat.valid & ZIP_STAT_COMP_SIZE)) {
        total_ += stat.comp_size;  // copied as it is
      }
    }
    std::sort(existing_.begin(), existing_.end());
  }

  // -d!: the existing entries the wildcards select (from the archive's root,
  // a folder with its subtree) leave in the same write that adds the new
  // files, so a reader sees the old folders or the new ones, never neither.
  bool DropEntries() {
    if (line_.dropped.empty()) return true;
    for (const SelectedName& entry : SelectEntries(archive_.get(), line_.dropped, false)) {
      if (zip_delete(archive_.get(), entry.index) != 0) {
        report_.Error("Cannot delete " + entry.name + ": " + ArchiveError(archive_.get()));
        return false;
      }
      report_.Item("Deleting  " + entry.name);
    }
    return true;
  }

  static std::uint64_t KeyHash(const std::string& key) { return std::hash<std::string>()(key); }

  std::optional<zip_uint64_t> FindExisting(const std::string& entry_name) {
    if (existing_.empty()) return std::nullopt;
    const std::string key = NameKey(entry_name);
    const std::uint64_t hash = KeyHash(key);
    auto it = std::lower_bound(existing_.begin(), existing_.end(),
                               std::pair<std::uint64_t, zip_uint64_t>{hash, 0});
    for (; it != existing_.end() && it->first == hash; ++it) {
      if (NameKey(EntryNameAsGbk(archive_.get(), it->second)) == key) return it->second;
    }
    return std::nullopt;
  }

  bool Stores() const { return line_.level == 0 || line_.method == Method::kStore; }

  // Whether the workers deflate this item; the others are stored, or
  // deflated by libzip as they are written.
  bool DeflatedByWorkers(const SourceItem& item) const {
    return !item.is_directory && !Stores() && item.size > 0 && item.size <= kWholeFileLimit;
  }

  void StartWorkers() {
    context_.scan = &scan_;
    for (std::size_t i = 0; i < scan_.items.size(); ++i) {
      if (DeflatedByWorkers(scan_.items[i])) job_items_.push_back(static_cast<std::uint32_t>(i));
    }
    job_items_.shrink_to_fit();
    if (job_items_.empty()) return;
    const int threads = line_.threads == 0 ? platform::ProcessorCount() : line_.threads;
    pipeline_ = std::make_unique<DeflatePipeline>(job_inputs_, kLibdeflateLevels[line_.level],
                                                  threads, kPipelineBudget,
                                                  /*skip_poor_data=*/line_.level == 1);
    context_.pipeline = pipeline_.get();
  }

  // Registers every item with libzip; nothing is written yet. The workers'
  // jobs are the items DeflatedByWorkers picks, in the same order.
  bool AddItems() {
    const bool store = Stores();
    for (std::size_t i = 0; i < scan_.items.size(); ++i) {
      const SourceItem& item = scan_.items[i];
      const std::string entry_name = scan_.EntryName(item);
      const StoredName stored = NameForStoring(entry_name);
      const std::optional<zip_uint64_t> existing = FindExisting(entry_name);
      if (item.is_directory) {
        if (existing) continue;  // the folder entry is there already
        const zip_int64_t folder = zip_dir_add(archive_.get(), stored.bytes.c_str(), stored.flags);
        if (folder < 0 ||
            zip_file_set_external_attributes(archive_.get(), static_cast<zip_uint64_t>(folder), 0,
                                             ZIP_OPSYS_UNIX, kFolderAttributes) != 0) {
          return AddFailed(entry_name);
        }
        ++folders_;
        continue;
      }
      if (existing) {
        // Replaced: the old entry goes, the new one joins the end.
        zip_stat_t stat;
        if (zip_stat_index(archive_.get(), *existing, 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_COMP_SIZE)) {
          total_ -= std::min(total_, stat.comp_size);
        }
        if (zip_delete(archive_.get(), *existing) != 0) return AddFailed(entry_name);
      }

      const bool deflate_here = DeflatedByWorkers(item);
      zip_int64_t index;
      if (!(deflate_here ? deflated_source_ : file_source_)
               .AddTo(archive_.get(), i, stored, &index)) {
        return AddFailed(entry_name);
      }
      const auto entry = static_cast<zip_uint64_t>(index);
      // Deflated data keeps libzip's default method, which takes the source's
      // own. The rest is stored, or deflated by libzip at the level asked
      // for; empty files are stored, as deflating nothing still takes bytes.
      const bool stored_entry = store || item.size == 0;
      if ((!deflate_here && zip_set_file_compression(
                                archive_.get(), entry, stored_entry ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                stored_entry ? 0 : static_cast<zip_uint32_t>(line_.level)) != 0) ||
          zip_file_set_external_attributes(archive_.get(), entry, 0, ZIP_OPSYS_UNIX,
                                           kFileAttributes) != 0 ||
          (line_.password && zip_file_set_encryption(archive_.get(), entry, ZIP_EM_AES_256,
                                                     line_.password->c_str()) != 0)) {
        return AddFailed(entry_name);
      }
      total_ += item.size;
      size_ += item.size;
      ++files_;
      report_.Item("Compressing  " + entry_name);
    }
    return true;
  }

  // The shared sources stand for the right file only while libzip reads each
  // new entry once, in the order added; the new archive replaces the old one
  // only when it did.
  bool ReadEachFileOnce() {
    if (deflated_source_.ServedAll() && file_source_.ServedAll()) return true;
    context_.first_error = "the files were not each read once, in order";
    return false;
  }

  bool AddFailed(const std::string& entry_name) {
    report_.Error("Cannot add " + entry_name + ": " + ArchiveError(archive_.get()));
    return false;
  }

  static void OnZipProgress(zip_t*, double fraction, void* userdata) {
    auto* adder = static_cast<Adder*>(userdata);
    adder->progress_.Update(
        static_cast<std::uint64_t>(fraction * static_cast<double>(adder->total_)), {});
  }

  static int OnZipCancel(zip_t*, void* userdata) {
    return static_cast<Adder*>(userdata)->progress_.cancelled() ? 1 : 0;
  }

  int Write() {
    if (!progress_.Start(total_)) {
      report_.Error("Operation cancelled; the archive is unchanged");
      return kCancelled;
    }
    zip_register_progress_callback_with_state(archive_.get(), 0.001, OnZipProgress, nullptr, this);
    zip_register_cancel_callback_with_state(archive_.get(), OnZipCancel, nullptr, this);
    const int closed = zip_close(archive_.get());
    if (closed == 0) {
      archive_.release();  // zip_close freed it
    }
    if (pipeline_) pipeline_->Stop();
    if (closed != 0) {
      if (progress_.cancelled()) {
        report_.Error("Operation cancelled; the archive is unchanged");
        return kCancelled;
      }
      std::string reason =
          context_.first_error.empty() ? ArchiveError(archive_.get()) : context_.first_error;
      report_.Error("Cannot write the archive: " + reason + "; the archive is unchanged");
      return kFatalError;
    }
    report_.Count("Folders: " + std::to_string(folders_));
    report_.Count("Files: " + std::to_string(files_));
    report_.Count("Size: " + std::to_string(size_));
    return kOk;
  }

  const CommandLine& line_;
  Progress& progress_;
  Report& report_;
  AddContext context_;
  SourceScan scan_;
  std::vector<std::uint32_t> job_items_;  // the item of each of the workers' jobs
  JobInputs job_inputs_{scan_, job_items_};
  // Declared before the archive, so the workers and the sources outlive
  // libzip's use of them.
  std::unique_ptr<DeflatePipeline> pipeline_;
  SharedSource deflated_source_{context_, true};
  SharedSource file_source_{context_, false};
  ZipArchive archive_;
  std::vector<std::pair<std::uint64_t, zip_uint64_t>> existing_;
  std::uint64_t total_ = 0;
  std::uint64_t size_ = 0;
  std::size_t files_ = 0;
  std::size_t folders_ = 0;
};

}  // namespace

int RunAdd(const CommandLine& line, Progress& progress, Report& report) {
  return Adder(line, progress, report).Run();
}

}  // namespace archiver
