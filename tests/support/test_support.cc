#include "support/test_support.h"

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include "platform/platform.h"

namespace skinpack::testing {
namespace {

// Removes a tree completely, dot files and names GBK cannot spell included,
// through the native path; remove_all never follows a link.
void RemoveEverything(const Text& folder) {
  const std::string native = platform::NativePath(folder);
  // Only ever one of our scratch folders. A path that does not resolve to one
  // is left alone: once the seam's per-thread converters are gone (a scratch
  // folder destroyed after main returns) the path can come back as "/", and
  // remove_all would then empty the root file system.
  const std::size_t slash = native.find_last_of("/\\");
  if (slash == std::string::npos || native.compare(slash + 1, 14, "skinpack-test-") != 0) return;
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(std::u8string(native.begin(), native.end())),
                              ignored);
}

}  // namespace

Text Gbk(std::string_view utf8) { return platform::Utf8ToGbk(std::string(utf8)); }

Bytes AsBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const Text temp = platform::TempDirectory();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const Text candidate =
        temp + "skinpack-test-" + std::to_string(random()) + "-" + std::to_string(counter++);
    if (platform::CreateDirectory(candidate)) path_ = candidate + "\\";
  }
}

ScratchFolder::~ScratchFolder() {
  if (!path_.empty()) RemoveEverything(path_.substr(0, path_.size() - 1));
}

bool WriteTestFile(const Text& path, std::string_view content) {
  auto file = platform::CreateForWriting(path);
  return file && file->Write(content.data(), content.size());
}

std::string ReadTestFile(const Text& path) {
  auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyNothing);
  if (!file) return {};
  std::string content;
  char buffer[4096];
  std::int64_t got;
  while ((got = file->Read(buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

bool MakeFolders(const Text& path) {
  const Text folder =
      path.empty() || path.back() == '\\' || path.back() == '/' ? path : path + "\\";
  return platform::CreateDirectoryPath(folder);
}

}  // namespace skinpack::testing
