/*
 * Loads the archiver library once per process from SKINPACK_BUILD_DIR and calls it as the program
 * does: owner set, SevenZip into a zeroed buffer with a guard byte, owner cleared, and the report
 * up to its zero returned in a RunResult. Shell wraps every external tool (python3, 7zz, unzip),
 * with paths passed through their native spelling. The fixture archives are made once by
 * make_archives.py into a scratch folder owned by a gtest global environment, so that folder is
 * removed in TearDown and not at static destruction. ReadTree and DescribeArchive turn a folder or
 * an archive into maps keyed by name, which tests compare as values.
 */
#include "archiver_library/library_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/platform.h"
#include "support/program_support.h"

namespace archiver_testing {
namespace {

// Each pointer stays null when the variable is unset, the library does not load or the symbol is
// missing; RunLibrary checks all three before any call.
struct Library {
  std::unique_ptr<platform::DynamicLibrary> handle;
  SevenZipFunction seven_zip = nullptr;
  SevenZipSetOwnerWindowExFunction set_owner = nullptr;
  SevenZipClearOwnerWindowFunction clear_owner = nullptr;
};

const Library& LoadLibrary() {
  // A function-local static is initialised once, and a failed load is kept too, so later calls
  // fail the same way without trying again.
  static const Library library = [] {
    Library loaded;
    const char* folder = std::getenv("SKINPACK_BUILD_DIR");
#if defined(_WIN32)
    const char* file = "Lzma.dll";
#else
    const char* file = "Lzma.so";
#endif
    if (folder == nullptr) return loaded;
    loaded.handle = platform::LoadDynamicLibrary(std::string(folder) + "/" + file);
    if (!loaded.handle) return loaded;
    loaded.seven_zip = reinterpret_cast<SevenZipFunction>(loaded.handle->Symbol("SevenZip"));
    loaded.set_owner = reinterpret_cast<SevenZipSetOwnerWindowExFunction>(
        loaded.handle->Symbol("SevenZipSetOwnerWindowEx"));
    loaded.clear_owner = reinterpret_cast<SevenZipClearOwnerWindowFunction>(
        loaded.handle->Symbol("SevenZipClearOwnerWindow"));
    return loaded;
  }();
  return library;
}

}  // namespace

RunResult RunLibrary(const std::string& command, ArchiverProgressCallback callback,
                     std::uint32_t buffer_size) {
  const Library& library = LoadLibrary();
  RunResult result;
  if (!library.seven_zip || !library.set_owner || !library.clear_owner) {
    ADD_FAILURE() << "cannot load the archiver library from SKINPACK_BUILD_DIR";
    return result;
  }
  // A guard byte after the buffer catches a report that overruns it.
  std::vector<char> buffer(buffer_size + 1, '\0');
  buffer[buffer_size] = 'G';
  // The callback is handed over before SevenZip and cleared after it whatever SevenZip returned,
  // so no test leaves it set for the next.
  library.set_owner(nullptr, callback);
  result.code = library.seven_zip(nullptr, command.c_str(), buffer.data(), buffer_size);
  library.clear_owner();
  EXPECT_EQ(buffer[buffer_size], 'G') << "the report ran past the buffer";
  // With a buffer of size 0 there is no last byte to check.
  if (buffer_size > 0) {
    EXPECT_EQ(buffer[buffer_size - 1], '\0') << "the report fills the buffer without its zero";
  }
  // The search stops before the guard byte, so the report is at most buffer_size bytes; with 2048
  // bytes holding "abc\0..." it is "abc".
  result.report.assign(buffer.begin(), std::find(buffer.begin(), buffer.end() - 1, '\0'));
  return result;
}

int Shell(const std::string& command, std::string* output) {
  // Grouped, so that every part of a compound command has its errors read.
  const skinpack::testing::CommandResult result = skinpack::testing::RunShell("(" + command + ")");
  if (output != nullptr) *output = result.output;
  return result.status;
}

// command -v exits with 0 only when the shell finds the tool.
bool HaveTool(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null") == 0; }

std::string Quoted(const Text& path) {
  return skinpack::testing::ShellQuote(platform::NativePath(path));
}

// Built from a u8string, so the native bytes are read as UTF-8 and not in the narrow locale's
// encoding.
std::filesystem::path FsPath(const Text& path) {
  const std::string native = platform::NativePath(path);
  return std::filesystem::path(std::u8string(native.begin(), native.end()));
}

namespace {

// The fixtures live as long as the test program's tests run, and are removed
// by a test environment's TearDown: a scratch folder must never be removed
// from a static destructor, after the OS seam's per-thread state is gone.
class FixtureEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { folder.reset(); }
  std::unique_ptr<skinpack::testing::ScratchFolder> folder;
  Text made;
  bool tried = false;
};

// Registered during static initialisation; gtest owns the environment, so the pointer is valid for
// the whole run.
FixtureEnvironment* const fixture_environment =
    static_cast<FixtureEnvironment*>(::testing::AddGlobalTestEnvironment(new FixtureEnvironment));

}  // namespace

const Text& FixtureFolder() {
  FixtureEnvironment& environment = *fixture_environment;
  // A single attempt: a missing python3 or a failing script is remembered, and only the first test
  // to ask records the failure.
  if (environment.tried) return environment.made;
  environment.tried = true;
  if (!HaveTool("python3")) return environment.made;
  environment.folder = std::make_unique<skinpack::testing::ScratchFolder>();
  std::string output;
  const int status = Shell("python3 '" SKINPACK_ARCHIVER_FIXTURES "/make_archives.py' " +
                               Quoted(environment.folder->path()),
                           &output);
  if (status != 0) {
    ADD_FAILURE() << "make_archives.py failed:\n" << output;
    return environment.made;
  }
  // made is set only on success, so an empty folder name means there are no fixtures.
  environment.made = environment.folder->path();
  return environment.made;
}

std::map<std::string, std::string> ReadTree(const Text& folder) {
  std::map<std::string, std::string> files;
  const std::filesystem::path root = FsPath(folder);
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // is_regular_file follows links, so links to files are dropped by the is_symlink check.
    if (!it->is_regular_file() || it->is_symlink()) continue;
    // Example: root ".../out" and file ".../out/DATA/a.txt" give "DATA/a.txt".
    const std::u8string relative = it->path().lexically_relative(root).generic_u8string();
    const std::string name(relative.begin(), relative.end());
    const std::u8string native = it->path().u8string();
    files[name] = skinpack::testing::ReadTestFile(
        platform::Utf8ToGbk(std::string(native.begin(), native.end())));
  }
  return files;
}

std::map<std::string, EntryFacts> DescribeArchive(const Text& archive) {
  std::map<std::string, EntryFacts> facts;
  std::string output;
  if (Shell("python3 '" SKINPACK_ARCHIVER_FIXTURES "/describe_archive.py' " + Quoted(archive),
            &output) != 0) {
    ADD_FAILURE() << "describe_archive.py failed:\n" << output;
    return facts;
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    EntryFacts entry;
    std::string name;
    // Four fields separated by blanks, then the rest of the line as the name, so names with spaces
    // survive; a repeated name keeps its last line.
    fields >> entry.flag_bits >> entry.compress_type >> entry.crc >> entry.raw_digest;
    std::getline(fields >> std::ws, name);
    facts[name] = entry;
  }
  return facts;
}

void LibraryTest::ExpectToolsAccept(const Text& archive, const std::string& password) {
  std::string output;
  if (HaveTool("7zz")) {
    // An empty password leaves the switch out, for 7zz "-p" and for unzip "-P".
    EXPECT_EQ(Shell("7zz t " + (password.empty() ? "" : "-p" + password + " ") + Quoted(archive),
                    &output),
              0)
        << output;
    EXPECT_NE(output.find("Everything is Ok"), std::string::npos) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
  }
  // Shell overwrites output, so the unzip checks see only unzip's text.
  if (HaveTool("unzip")) {
    EXPECT_EQ(
        Shell("unzip -t " + (password.empty() ? "" : "-P " + password + " ") + Quoted(archive),
              &output),
        0)
        << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
    EXPECT_EQ(output.find("warning"), std::string::npos) << output;
  }
}

std::string FixtureContent(const std::string& utf8_name) {
  // The byte sum fixes the count: "ab" sums to 195, and 195 % 50 = 45 gives 46 lines of "ab\n",
  // between 1 and 50 lines in all.
  unsigned sum = 0;
  for (unsigned char c : utf8_name) sum += c;
  std::string content;
  for (unsigned i = 0; i < 1 + sum % 50; ++i) content += utf8_name + "\n";
  return content;
}

}  // namespace archiver_testing
