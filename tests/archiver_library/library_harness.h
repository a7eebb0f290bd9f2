// Runs the archiver library through its entry points, and the other zip tools
// the end-to-end tests compare it with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archiver/archiver_api.h"
#include "base/text.h"
#include "support/test_support.h"

namespace archiver_testing {

using skinpack::Text;
using skinpack::testing::Gbk;
using skinpack::testing::MakeFolders;
using skinpack::testing::ReadTestFile;
using skinpack::testing::ScratchFolder;
using skinpack::testing::WriteTestFile;

struct RunResult {
  int code = -1;
  std::string report;
  bool ok() const { return report.find(archiver::kSuccessLine) != std::string::npos; }
};

// Lzma.so (Lzma.dll) from SKINPACK_BUILD_DIR, called as the program calls it:
// owner set, SevenZip with a zeroed buffer, owner cleared.
RunResult RunLibrary(const std::string& command, ArchiverProgressCallback callback = nullptr,
                     std::uint32_t buffer_size = archiver::kReportBufferSize);

// Whether a command-line tool answers (python3, 7zz, zip, unzip).
bool HaveTool(const std::string& tool);
// Runs a shell command quietly; its exit status. Output goes to `output`.
int Shell(const std::string& command, std::string* output = nullptr);
// A native path quoted for the shell.
std::string Quoted(const Text& path);
// A path as std::filesystem names it on this system.
std::filesystem::path FsPath(const Text& path);

// The folder of archives make_archives.py wrote for this test program, made
// on first use; empty when python3 is missing.
const Text& FixtureFolder();

// Every regular file under a folder: relative path ("/"-separated, native
// bytes) to content.
std::map<std::string, std::string> ReadTree(const Text& folder);

// What Python's zipfile sees in an archive, per entry name (UTF-8).
struct EntryFacts {
  int flag_bits = 0;
  int compress_type = 0;
  std::uint32_t crc = 0;
  std::string raw_digest;  // SHA-1 of the stored (compressed) bytes
};
std::map<std::string, EntryFacts> DescribeArchive(const Text& archive);

// The content make_archives.py gives an entry of this UTF-8 name.
std::string FixtureContent(const std::string& utf8_name);

// The names a tree or an archive holds.
template <class Value>
std::set<std::string> Names(const std::map<std::string, Value>& by_name) {
  std::set<std::string> names;
  for (const auto& entry : by_name) names.insert(entry.first);
  return names;
}
inline std::set<std::string> EntryNames(const Text& archive) {
  return Names(DescribeArchive(archive));
}

// What the compression, extraction and deletion tests share: a scratch folder,
// and the other zip tools' verdict on what the library wrote.
class LibraryTest : public ::testing::Test {
 protected:
  // 7-Zip and Info-ZIP (each when installed) test the archive, with the
  // password when there is one, and have nothing to warn about.
  static void ExpectToolsAccept(const Text& archive, const std::string& password = "");

  ScratchFolder scratch_;
};

}  // namespace archiver_testing
