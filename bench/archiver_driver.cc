// Runs one command line through the archiver library's three entry points, the
// way the program does, so that the benchmark times the library and nothing
// else. Exit status 0 when the report holds the success line, 1 when it does
// not, 2 when the library cannot be used.
//
// Usage: archiver-driver LIBRARY COMMAND_LINE [--progress] [--report]
//   --progress  pass a progress callback, as the program does when it packs
//   --report    print the library's report
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archiver/archiver_api.h"
#include "platform/platform.h"

namespace {

long progress_calls = 0;

int ARCHIVER_CALL CountProgress(void*, unsigned, unsigned, void*) {
  ++progress_calls;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // As the programs do, before the library's threads exist.
  platform::SettleTimeZone();
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LIBRARY COMMAND_LINE [--progress] [--report]\n", argv[0]);
    return 2;
  }
  bool with_progress = false;
  bool print_report = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--progress") == 0) with_progress = true;
    if (std::strcmp(argv[i], "--report") == 0) print_report = true;
  }
  auto library = platform::LoadDynamicLibrary(argv[1]);
  if (!library) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 2;
  }
  auto set_owner = reinterpret_cast<SevenZipSetOwnerWindowExFunction>(
      library->Symbol("SevenZipSetOwnerWindowEx"));
  auto seven_zip = reinterpret_cast<SevenZipFunction>(library->Symbol("SevenZip"));
  auto clear_owner = reinterpret_cast<SevenZipClearOwnerWindowFunction>(
      library->Symbol("SevenZipClearOwnerWindow"));
  if (!set_owner || !seven_zip || !clear_owner) {
    std::fprintf(stderr, "%s lacks an entry point\n", argv[1]);
    return 2;
  }

  std::vector<char> report(archiver::kReportBufferSize, 0);
  set_owner(nullptr, with_progress ? CountProgress : nullptr);
  seven_zip(nullptr, argv[2], report.data(), archiver::kReportBufferSize);
  clear_owner();

  const std::string text(report.begin(), std::find(report.begin(), report.end(), '\0'));
  const bool succeeded = text.find(archiver::kSuccessLine) != std::string::npos;
  if (print_report || !succeeded) std::fprintf(stderr, "%s\n", text.c_str());
  if (with_progress) std::fprintf(stderr, "progress calls: %ld\n", progress_calls);
  return succeeded ? 0 : 1;
}
