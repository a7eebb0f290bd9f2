// Opens an arbitrary file as an archive and extracts everything from it into
// a scratch folder, through the same command line the program sends. Nothing
// may crash, and nothing may appear outside the output folder.
//
// SKINPACK_FUZZ_SCRATCH names an empty folder the run may use (and whose
// name holds "skinpack-fuzz"); scripts/test-fuzz.sh makes and removes it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archiver/library/archiver.h"

namespace {

const std::filesystem::path& Scratch() {
  static const std::filesystem::path scratch = [] {
    const char* folder = std::getenv("SKINPACK_FUZZ_SCRATCH");
    if (folder == nullptr || std::string(folder).find("skinpack-fuzz") == std::string::npos) {
      std::fprintf(stderr, "set SKINPACK_FUZZ_SCRATCH to an empty skinpack-fuzz folder\n");
      std::abort();
    }
    return std::filesystem::path(folder);
  }();
  return scratch;
}

int ARCHIVER_CALL KeepGoing(void*, unsigned, unsigned, void*) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path archive = Scratch() / "archive.zip";
  const std::filesystem::path out = Scratch() / "out";
  {
    std::ofstream file(archive, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string command =
      "x \"" + archive.string() + "\" -o\"" + out.string() + "\\\\\" \"*.*\" -r -hide -y -pSecret";
  archiver::RunCommandLine(command, KeepGoing, nullptr, 4096);

  // Only the archive and the output folder may be there.
  for (const auto& entry : std::filesystem::directory_iterator(Scratch())) {
    if (entry.path() != archive && entry.path() != out) __builtin_trap();
  }
  std::error_code ignored;
  std::filesystem::remove_all(out, ignored);
  return 0;
}
