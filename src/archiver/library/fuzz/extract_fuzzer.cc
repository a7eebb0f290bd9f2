// Opens an arbitrary file as an archive and extracts from it into a scratch
// folder, through the same command lines the program sends: everything, and
// one folder by name, which leaves most directory records out of what libzip
// is shown. Nothing may crash, and nothing may appear outside the output
// folder. Then, for a few wildcards, the view of the archive must select what
// the whole archive selects, and libzip may refuse the view only when it
// refuses the whole archive.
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

#include <zip.h>

#include <vector>

#include "archiver/library/archive_view.h"
#include "archiver/library/archiver.h"
#include "archiver/library/entry_selection.h"
#include "archiver/library/zip_directory.h"
#include "platform/platform.h"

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

std::vector<std::string> Selected(zip_t* archive, const std::vector<std::string>& wildcards,
                                  bool recursive) {
  std::vector<std::string> names;
  for (auto& entry : archiver::SelectEntries(archive, wildcards, recursive)) {
    names.push_back(std::move(entry.name));
  }
  return names;
}

// The view against the whole archive, for one set of wildcards.
void CompareWithWholeArchive(const std::string& path, zip_t* whole,
                             const std::vector<std::string>& wildcards, bool recursive) {
  platform::FileStamp stamp;
  auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyNothing);
  if (!file || !platform::StampOf(path, &stamp)) __builtin_trap();
  const auto directory = archiver::ReadZipDirectory(*file, stamp.size);
  if (!directory) return;  // declined: libzip reads the whole archive
  const archiver::EntryWildcards filter(wildcards);
  auto view = archiver::DirectoryView(
      *directory, [&](std::string_view name) { return filter.MaySelect(name); });
  if (!view) return;
  auto* view_file = new archiver::ArchiveFile(path, stamp);
  view_file->ShowView(directory->offset, std::move(*view));
  int error = 0;
  zip_t* viewed = archiver::ArchiveFile::Open(view_file, &error);
  if ((viewed != nullptr) != (whole != nullptr)) __builtin_trap();
  if (viewed == nullptr) return;
  if (Selected(viewed, wildcards, recursive) != Selected(whole, wildcards, recursive)) {
    __builtin_trap();
  }
  zip_discard(viewed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path archive = Scratch() / "archive.zip";
  const std::filesystem::path out = Scratch() / "out";
  {
    std::ofstream file(archive, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const char* wildcard : {"*.*", "DATA\\Characters\\Jinx"}) {
    const std::string command = "x \"" + archive.string() + "\" -o\"" + out.string() + "\\\\\" \"" +
                                wildcard + "\" -r -hide -y -pSecret";
    archiver::RunCommandLine(command, KeepGoing, nullptr, 4096);
  }

  // Only the archive and the output folder may be there.
  for (const auto& entry : std::filesystem::directory_iterator(Scratch())) {
    if (entry.path() != archive && entry.path() != out) __builtin_trap();
  }
  std::error_code ignored;
  std::filesystem::remove_all(out, ignored);

  int error = 0;
  zip_t* whole = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  CompareWithWholeArchive(archive.string(), whole, {}, false);
  CompareWithWholeArchive(archive.string(), whole, {"DATA\\Characters\\Jinx"}, true);
  CompareWithWholeArchive(archive.string(), whole, {"Skin01", "*.dds"}, false);
  if (whole != nullptr) zip_discard(whole);
  return 0;
}
