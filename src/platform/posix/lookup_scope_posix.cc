// The folder listings of a LookupScope: a lookup in another letter case reads
// its folder once per scope, not once per name, and what this thread creates
// afterwards is added to the listing instead of read back.
#include <dirent.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/posix/posix_internal.h"

namespace platform {
namespace posix {

class FolderListings {
 public:
  // The lookup of `name` in `folder`; the outer nullopt when the folder
  // cannot be read.
  std::optional<std::optional<std::string>> Find(const std::string& folder,
                                                 const std::string& name) {
    Listing* listing = Get(folder);
    if (listing == nullptr) return std::nullopt;
    const auto found = listing->names.find(FoldAsciiCase(name));
    if (found == listing->names.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }

  bool Holds(const std::string& folder) const { return folders_.contains(folder); }

  void Created(const std::string& native_path) {
    auto [folder, name] = SplitNative(native_path);
    const auto listing = folders_.find(folder);
    if (listing == folders_.end()) return;
    auto [entry, inserted] = listing->second.names.try_emplace(FoldAsciiCase(name), name);
    if (!inserted && name < entry->second) entry->second = name;
  }

  void FolderCreated(const std::string& native_path) {
    Created(native_path);
    Evict();
    folders_[native_path].last_use = ++clock_;
  }

  void Removed(const std::string& native_path) {
    auto [folder, name] = SplitNative(native_path);
    const auto listing = folders_.find(folder);
    if (listing == folders_.end()) return;
    // Another entry may differ from this one only in letter case: the folder
    // is read again when it is needed.
    if (listing->second.names.contains(FoldAsciiCase(name))) folders_.erase(listing);
  }

  void Clear() { folders_.clear(); }

 private:
  // Folders a scope remembers at once: enough for an archive whose entries
  // come folder by folder, while the names held stay bounded.
  static constexpr std::size_t kMaxFolders = 64;

  struct Listing {
    std::unordered_map<std::string, std::string> names;  // folded name -> least name
    std::uint64_t last_use = 0;
  };

  static std::pair<std::string, std::string> SplitNative(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
  }

  Listing* Get(const std::string& folder) {
    if (auto known = folders_.find(folder); known != folders_.end()) {
      known->second.last_use = ++clock_;
      return &known->second;
    }
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return nullptr;
    Listing listing;
    while (const dirent* entry = readdir(directory)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      auto [slot, inserted] = listing.names.try_emplace(FoldAsciiCase(name), name);
      if (!inserted && name < slot->second) slot->second = name;
    }
    closedir(directory);
    Evict();
    listing.last_use = ++clock_;
    return &(folders_[folder] = std::move(listing));
  }

  void Evict() {
    if (folders_.size() < kMaxFolders) return;
    auto oldest = folders_.begin();
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
      if (it->second.last_use < oldest->second.last_use) oldest = it;
    }
    folders_.erase(oldest);
  }

  std::unordered_map<std::string, Listing> folders_;
  std::uint64_t clock_ = 0;
};

namespace {
// One thread at a time has listings: the one that opened the outermost scope.
// (Not thread_local: the library that uses them is loaded at run time, and
// leak checkers stumble over its thread-local storage.)
std::atomic<FolderListings*> listings{nullptr};
std::atomic<std::thread::id> listings_thread{};
}  // namespace

FolderListings* ActiveListings() {
  FolderListings* active = listings.load(std::memory_order_acquire);
  return active != nullptr && listings_thread.load() == std::this_thread::get_id() ? active
                                                                                   : nullptr;
}

void NoteCreated(const std::string& native_path) {
  if (FolderListings* active = ActiveListings()) active->Created(native_path);
}

void NoteFolderCreated(const std::string& native_path) {
  if (FolderListings* active = ActiveListings()) active->FolderCreated(native_path);
}

void NoteRemoved(const std::string& native_path) {
  if (FolderListings* active = ActiveListings()) active->Removed(native_path);
}

void NoteTreeChanged() {
  if (FolderListings* active = ActiveListings()) active->Clear();
}

std::optional<std::optional<std::string>> FindInListing(const std::string& folder,
                                                        const std::string& name) {
  FolderListings* active = ActiveListings();
  if (active == nullptr) return std::nullopt;
  return active->Find(folder, name);
}

bool ListingHolds(const std::string& folder) {
  FolderListings* active = ActiveListings();
  return active != nullptr && active->Holds(folder);
}

}  // namespace posix

// A scope opened while another thread holds one remembers nothing.
LookupScope::LookupScope() : outermost_(false) {
  if (posix::listings.load() != nullptr) return;
  auto* fresh = new posix::FolderListings();
  posix::FolderListings* expected = nullptr;
  if (!posix::listings.compare_exchange_strong(expected, fresh)) {
    delete fresh;
    return;
  }
  posix::listings_thread.store(std::this_thread::get_id());
  outermost_ = true;
}

LookupScope::~LookupScope() {
  if (!outermost_) return;
  posix::listings_thread.store(std::thread::id());
  delete posix::listings.exchange(nullptr);
}

}  // namespace platform
