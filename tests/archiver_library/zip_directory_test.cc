// Extraction reads a plain archive's directory itself and shows libzip only
// the records the wildcards may select. Whatever the scan does, extraction
// must select what the whole archive selects, and fall back to libzip alone
// on anything unusual.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archiver/library/wildcard.h"
#include "archiver/library/zip_directory.h"
#include "archiver_library/library_harness.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace archiver_testing {
namespace {

using skinpack::testing::Gbk;
using skinpack::testing::ReadTestFile;
using skinpack::testing::ScratchFolder;
using skinpack::testing::WriteTestFile;

// ---- Archives written byte by byte, so that every field is ours to bend ----

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
void Put64(std::string& out, std::uint64_t value) {
  Put32(out, static_cast<std::uint32_t>(value));
  Put32(out, static_cast<std::uint32_t>(value >> 32));
}
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint32_t Crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

struct Entry {
  Entry(std::string name_in, std::uint16_t flags_in = 0, std::string extra_in = {})
      : name(std::move(name_in)), flags(flags_in), extra(std::move(extra_in)) {}
  std::string name;  // the stored bytes
  std::uint16_t flags;
  std::string extra;  // central directory only
};
constexpr std::uint16_t kUtf8Flag = 0x0800;

// Not the name itself, so that an archive respelt in place stays sound.
std::string ContentOf(const std::string& name) {
  return "an entry of " + std::to_string(name.size()) + " bytes\n";
}

// An Info-ZIP Unicode path field naming the entry `utf8` in place of `raw`.
std::string UnicodePath(const std::string& raw, const std::string& utf8) {
  std::string field;
  Put16(field, 0x7075);
  Put16(field, static_cast<std::uint32_t>(5 + utf8.size()));
  field += '\x01';
  Put32(field, Crc32(raw));
  return field + utf8;
}

// A stored archive of the entries, folders for names ending in "/".
std::string MakeZip(const std::vector<Entry>& entries, const std::string& comment = {}) {
  std::string out, directory;
  for (const Entry& entry : entries) {
    const std::string data = entry.name.ends_with('/') ? "" : ContentOf(entry.name);
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    auto fields = [&](std::string& to) {
      Put16(to, entry.flags);
      Put16(to, 0);       // stored
      Put16(to, 0);       // time
      Put16(to, 0x0021);  // 1 January 1980
      Put32(to, Crc32(data));
      Put32(to, static_cast<std::uint32_t>(data.size()));
      Put32(to, static_cast<std::uint32_t>(data.size()));
      Put16(to, static_cast<std::uint32_t>(entry.name.size()));
    };
    out += "PK\x03\x04";
    Put16(out, 20);
    fields(out);
    Put16(out, 0);
    out += entry.name + data;
    directory += "PK\x01\x02";
    Put16(directory, 20);
    Put16(directory, 20);
    fields(directory);
    Put16(directory, static_cast<std::uint32_t>(entry.extra.size()));
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);
    Put32(directory, entry.name.ends_with('/') ? 0x10 : 0);
    Put32(directory, offset);
    directory += entry.name + entry.extra;
  }
  const std::uint32_t directory_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  out += "PK\x05\x06";
  Put32(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(directory.size()));
  Put32(out, directory_offset);
  Put16(out, static_cast<std::uint32_t>(comment.size()));
  return out + comment;
}

// The archive (without a comment) ended as a zip64 archive ends: a zip64 end
// record and its locator before an end record that defers to them.
std::string WithZip64End(const std::string& zip) {
  const std::size_t end = zip.size() - 22;
  const std::uint32_t entries = static_cast<unsigned char>(zip[end + 10]) |
                                static_cast<unsigned char>(zip[end + 11]) << 8;
  std::string out = zip.substr(0, end);
  const std::uint64_t record = out.size();
  out += "PK\x06\x06";
  Put64(out, 44);
  Put16(out, 45);
  Put16(out, 45);
  Put32(out, 0);
  Put32(out, 0);
  Put64(out, entries);
  Put64(out, entries);
  Put64(out, Get32(zip, end + 12));
  Put64(out, Get32(zip, end + 16));
  out += "PK\x06\x07";
  Put32(out, 0);
  Put64(out, record);
  Put32(out, 1);
  out += "PK\x05\x06";
  Put32(out, 0);
  Put16(out, 0xFFFF);
  Put16(out, 0xFFFF);
  Put32(out, 0xFFFFFFFF);
  Put32(out, 0xFFFFFFFF);
  Put16(out, 0);
  return out;
}

// Every name of the archives below but the odd ones.
std::vector<Entry> GameEntries() {
  return {{"DATA/"},
          {"DATA/Characters/Jinx/"},
          {"DATA/Characters/Jinx/Jinx.inibin"},
          {"DATA/Characters/Jinx/Skins/Skin01/Jinx_Skin01.skn"},
          {"DATA/Characters/Jinx/Skins/Skin01/Particles/jinx_skin01_q.troybin"},
          {"data/characters/JINX/skins/skin01/lower.dds"},
          {"DATA\\Characters\\Jinx\\Skins\\Skin01\\backslash.dds"},
          {"./DATA/Characters/Jinx/Skins/Skin01/dot.dds"},
          {"DATA/Characters/Jinx/Skins/Skin02/Jinx_Skin02.skn"},
          {"DATA/Characters/JinxMine/Skins/Skin01/JinxMine.dds"},
          {"DATA/Characters/Annie/Skins/Skin01/Annie.dds"},
          {"DATA/Other/Jinx/Skins/Skin01/stray.txt"}};
}

// The harness finds the library through SKINPACK_BUILD_DIR, which the Windows
// suite does not set: there only the scan itself is tested.
bool LibraryReachable() { return std::getenv("SKINPACK_BUILD_DIR") != nullptr; }

class ZipDirectoryTest : public ::testing::Test {
 protected:
  Text Write(const std::string& name, const std::string& bytes) {
    const Text path = scratch_.path() + name;
    EXPECT_TRUE(WriteTestFile(path, bytes));
    return path;
  }

  // The scan's verdict on the archive file at `path`.
  static std::optional<archiver::ZipDirectory> Scan(const Text& path) {
    auto file = platform::OpenForReading(path, platform::ReadSharing::kDenyNothing);
    if (!file) {
      ADD_FAILURE() << "cannot open " << path;
      return std::nullopt;
    }
    return archiver::ReadZipDirectory(*file, static_cast<std::uint64_t>(file->Size()));
  }

  // x ARCHIVE -oOUT\\ ARGUMENTS, as the program writes it.
  RunResult Extract(const Text& archive, const std::string& arguments, const Text& out) {
    return RunLibrary("x \"" + archive + "\" -o\"" + scratch_.path() + out + "\\\\\" " + arguments);
  }

  ScratchFolder scratch_;
};

// The lines of a report that name entries ("Extracting  NAME" for x, the bare
// name for l), in order, and its counts of folders and files. A report is its
// heading, the items, the verdict and the counts, with blank lines between.
struct ReportLines {
  std::vector<std::string> items;
  std::vector<std::string> counts;
};
ReportLines Lines(const std::string& report, const std::string& item_prefix) {
  std::vector<std::string> all;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  ReportLines lines;
  std::size_t i = 1;  // past the heading
  if (i < all.size() && all[i].empty()) ++i;
  for (; i < all.size() && !all[i].empty(); ++i) {
    if (all[i].starts_with(item_prefix)) lines.items.push_back(all[i].substr(item_prefix.size()));
  }
  for (; i < all.size(); ++i) {
    if (all[i].starts_with("Folders: ") || all[i].starts_with("Files: ")) {
      lines.counts.push_back(all[i]);
    }
  }
  return lines;
}

// Anything but a plain archive is declined by the scan and left to libzip
// whole: what libzip accepts still extracts, what it refuses still fails.
TEST_F(ZipDirectoryTest, ScanDeclinesAllButPlainArchivesAndLibzipStillDecides) {
  const std::string plain = MakeZip(GameEntries());
  const std::size_t end = plain.size() - 22;
  const std::size_t directory_at = Get32(plain, end + 16);
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string zip = plain;
    zip.replace(at, bytes.size(), bytes);
    return zip;
  };
  auto counts = [](std::uint32_t on_disk, std::uint32_t all) {
    std::string bytes;
    Put16(bytes, on_disk);
    Put16(bytes, all);
    return bytes;
  };
  const auto entries = static_cast<std::uint32_t>(GameEntries().size());
  struct Case {
    const char* what;
    std::string bytes;
    bool scanned;    // the scan accepts it
    bool extracts;   // libzip reads it, through the scan or whole
  };
  const Case cases[] = {
      {"plain", plain, true, true},
      {"with a comment", MakeZip(GameEntries(), "made for the game"), true, true},
      {"comment holding an end signature", MakeZip(GameEntries(), "see PK\x05\x06 here"), false,
       true},
      {"zip64 end record", WithZip64End(plain), true, true},
      {"zip64 end record with another entry count",
       [&] {
         std::string zip = WithZip64End(plain);
         zip[zip.size() - 22 - 20 - 56 + 32] ^= 1;  // its total entries
         return zip;
       }(),
       false, false},
      {"bytes after the end record", plain + "trailing", false, true},
      {"directory cut short", plain.substr(0, directory_at + 30), false, false},
      {"count below the records", patched(end + 8, counts(entries - 1, entries - 1)), false, false},
      {"count above the records", patched(end + 8, counts(entries + 1, entries + 1)), false, false},
      {"counts that differ", patched(end + 8, counts(entries - 1, entries)), false, false},
      {"another disk", patched(end + 4, "\x01\x00"), false, false},
      {"record running past the directory", patched(directory_at + 28, "\xFF\x00"), false, false},
      {"record without its signature", patched(directory_at, "PK\x03\x04"), false, false},
      {"not a zip archive", "just some text, nothing like an archive", false, false},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string label = std::to_string(run++);
    const Text archive = Write("case" + label + ".zip", c.bytes);
    const auto directory = Scan(archive);
    EXPECT_EQ(directory.has_value(), c.scanned);
    if (directory) {
      EXPECT_EQ(directory->entries, entries);
    }
    if (!LibraryReachable()) continue;
    const RunResult result =
        Extract(archive, R"("DATA\Characters\Jinx\Skins\Skin01" -r -y)", "out" + label);
    EXPECT_EQ(result.ok(), c.extracts) << result.report;
    if (c.extracts) {
      EXPECT_NE(result.report.find("Files: 5"), std::string::npos) << result.report;
    } else {
      EXPECT_NE(result.report.find("Cannot open the file as a zip archive"), std::string::npos)
          << result.report;
    }
  }
}

// Extraction, which reads the view, selects exactly what a listing of the
// archive read whole (a copy the scan declines) names: on plain ASCII names,
// names only libzip can tell (GBK bytes, UTF-8 flagged, a Unicode path field
// under an ASCII name), folders, with and without -r; and a listing through
// the view names the same.
TEST_F(ZipDirectoryTest, SelectionIsTheSameAsFromTheWholeArchive) {
  std::vector<Entry> entries = GameEntries();
  const std::string gbk_skin = Gbk("DATA/Characters/Jinx/Skins/Skin01/皮肤.dds");
  entries.push_back({gbk_skin});
  entries.push_back({Gbk("DATA/Characters/金克丝/Skins/Skin01/x.dds")});
  entries.push_back({"DATA/Characters/Jinx/Skins/Skin01/图标.dds", kUtf8Flag});
  entries.push_back({"DATA/Characters/Annie/flagged.txt", kUtf8Flag});
  // Stored under an Annie name, named into Jinx's skin folder by its field.
  entries.push_back({"DATA/Characters/Annie/renamed.txt", 0,
                     UnicodePath("DATA/Characters/Annie/renamed.txt",
                                 "DATA/Characters/Jinx/Skins/Skin01/真名.txt")});
  const Text archive = Write("mixed.zip", MakeZip(entries));
  const Text whole = Write("mixed-whole.zip", MakeZip(entries) + "trailing");
  ASSERT_FALSE(Scan(whole));

  // The scan takes this archive, and a literal wildcard leaves most out.
  const auto directory = Scan(archive);
  ASSERT_TRUE(directory);
  const archiver::EntryWildcards skin01({"DATA\\Characters\\Jinx\\Skins\\Skin01"});
  std::uint32_t kept = 0;
  ASSERT_TRUE(archiver::DirectoryView(
      *directory, [&](std::string_view name) { return skin01.MaySelect(name); }, &kept));
  // Five in Jinx's skin folder, JinxMine's file, and the five odd names.
  EXPECT_EQ(kept, 11u);
  if (!LibraryReachable()) GTEST_SKIP() << "the library is not reachable";

  const std::string cases[] = {
      R"("DATA\Characters\Jinx\Skins\Skin01" -r)",
      R"("DATA\Characters\Jinx\Skins\Skin01")",
      R"("data//characters\JINX\" -r)",
      R"("Skin01" -r)",
      R"("Skin01")",
      R"("DATA\Characters\Jinx*\Skins\Skin0?")",
      R"("*.dds" -r)",
      R"("*" -r)",
      R"("*")",
      R"("*.*")",
      "",
      R"(-i!"DATA\Characters\Annie" "DATA\Characters\JinxMine" -r)",
      "\"" + Gbk("DATA\\Characters\\金克丝") + "\" -r",
      "\"" + Gbk("皮肤.dds") + "\" -r",
      R"("nothing\here" -r)",
  };
  int run = 0;
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const RunResult listing = RunLibrary("l \"" + whole + "\" " + arguments);
    ASSERT_TRUE(listing.ok()) << listing.report;
    const RunResult viewed = RunLibrary("l \"" + archive + "\" " + arguments);
    ASSERT_TRUE(viewed.ok()) << viewed.report;
    const RunResult extraction = Extract(archive, arguments + " -y", "out" + std::to_string(run++));
    ASSERT_TRUE(extraction.ok()) << extraction.report;

    const ReportLines listed = Lines(listing.report, "");
    const ReportLines extracted = Lines(extraction.report, "Extracting  ");
    std::vector<std::string> files;
    for (const std::string& name : listed.items) {
      if (!name.ends_with('/') && !name.ends_with('\\')) files.push_back(name);
    }
    EXPECT_EQ(extracted.items, files);
    EXPECT_EQ(extracted.counts, listed.counts);
    EXPECT_EQ(Lines(viewed.report, "").items, listed.items);
    EXPECT_EQ(Lines(viewed.report, "").counts, listed.counts);
  }
}

// A zip64 archive of more than 65,535 entries goes through the view like any
// other: x, l and d select from it what they select from the archive read
// whole, and d leaves it as it was when nothing matches.
TEST_F(ZipDirectoryTest, Zip64ArchivesGoThroughTheView) {
  std::vector<Entry> entries = GameEntries();
  for (int i = 0; i < 70000; ++i) {
    entries.push_back({"DATA/Characters/Filler" + std::to_string(i / 1000) + "/f" +
                       std::to_string(i) + ".txt"});
  }
  std::string zip = MakeZip(entries);
  // 16 bits cannot count them: the end record defers to the zip64 one.
  const std::size_t end = zip.size() - 22;
  const std::uint64_t count = entries.size();
  std::string fixed;
  Put16(fixed, count & 0xFFFF);
  Put16(fixed, count & 0xFFFF);
  zip.replace(end + 8, 4, fixed);
  std::string zip64 = WithZip64End(zip);
  zip64.replace(zip64.size() - 22 - 20 - 56 + 24, 16, [&] {
    std::string counts;
    Put64(counts, count);
    Put64(counts, count);
    return counts;
  }());
  const Text archive = Write("many.zip", zip64);
  const auto directory = Scan(archive);
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->entries, count);
  const archiver::EntryWildcards skin01({"DATA\\Characters\\Jinx\\Skins\\Skin01"});
  std::uint32_t kept = 0;
  ASSERT_TRUE(archiver::DirectoryView(
      *directory, [&](std::string_view name) { return skin01.MaySelect(name); }, &kept));
  EXPECT_LT(kept, 20u);
  // Every record is wanted: a plain end record cannot count them.
  EXPECT_FALSE(archiver::DirectoryView(*directory, [](std::string_view) { return true; }));
  if (!LibraryReachable()) GTEST_SKIP() << "the library is not reachable";

  const Text whole = Write("many-whole.zip", zip64 + "trailing");
  for (const char* arguments : {R"("DATA\Characters\Jinx\Skins\Skin01" -r)", R"("Filler69" -r)"}) {
    SCOPED_TRACE(arguments);
    const RunResult viewed = RunLibrary("l \"" + archive + "\" " + arguments);
    const RunResult listed = RunLibrary("l \"" + whole + "\" " + arguments);
    ASSERT_TRUE(viewed.ok() && listed.ok()) << viewed.report << listed.report;
    EXPECT_EQ(Lines(viewed.report, "").items, Lines(listed.report, "").items);
    EXPECT_FALSE(Lines(viewed.report, "").items.empty());
  }
  const RunResult extracted = Extract(archive, R"("DATA\Characters\Jinx\Skins\Skin01" -r -y)", "x64");
  EXPECT_TRUE(extracted.ok()) << extracted.report;
  EXPECT_NE(extracted.report.find("Files: 5"), std::string::npos) << extracted.report;

  const RunResult untouched = RunLibrary("d \"" + archive + "\" \"nothing\\here\" -r");
  EXPECT_TRUE(untouched.ok()) << untouched.report;
  EXPECT_TRUE(ReadTestFile(archive) == zip64);
  const RunResult deleted = RunLibrary("d \"" + archive + "\" \"DATA\\Characters\\Annie\" -r");
  EXPECT_TRUE(deleted.ok()) << deleted.report;
  EXPECT_NE(deleted.report.find("Files: 1"), std::string::npos) << deleted.report;
  const RunResult rest = RunLibrary("l \"" + archive + "\" \"DATA\\Characters\\Annie\" -r");
  EXPECT_TRUE(rest.ok()) << rest.report;
  EXPECT_TRUE(Lines(rest.report, "").items.empty());
}

#ifndef _WIN32
// Whether this process holds a file open (POSIX: its descriptors in /proc).
bool HeldOpen(const Text& path) {
  const std::string native = platform::NativePath(path);
  const auto target = std::filesystem::canonical(std::filesystem::path(native));
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(fd.path(), error) == target) return true;
  }
  return false;
}
#endif

// The directory kept from one call serves the next call's other wildcards,
// and is read afresh once the archive changed, even with its old size and
// time.
TEST_F(ZipDirectoryTest, KeptDirectoryServesOtherWildcardsUntilTheArchiveChanges) {
  if (!LibraryReachable()) GTEST_SKIP() << "the library is not reachable";
  const Text archive = scratch_.path() + "game.zip";
  const std::string original = MakeZip(GameEntries());
  std::string respelt = original;  // the same size, Annie named otherwise
  for (std::size_t at = 0; (at = respelt.find("Annie", at)) != std::string::npos; ++at) {
    respelt[at] = 'B';
  }
  int run = 0;
  auto extracts = [&](const char* wildcard, const std::string& file) {
    SCOPED_TRACE(wildcard);
    const Text out = "out" + std::to_string(run++);
    const RunResult result = Extract(archive, std::string("\"") + wildcard + "\" -r -y", out);
    EXPECT_TRUE(result.ok()) << result.report;
    const auto tree = ReadTree(scratch_.path() + out);
    if (file.empty()) {
      EXPECT_TRUE(tree.empty());
    } else {
      EXPECT_EQ(tree.size(), 1u);
      EXPECT_EQ(tree.count(file), 1u) << result.report;
    }
#ifndef _WIN32
    EXPECT_FALSE(HeldOpen(archive));
#endif
  };
  const std::string annie = "DATA/Characters/Annie/Skins/Skin01/Annie.dds";
  const std::string bnnie = "DATA/Characters/Bnnie/Skins/Skin01/Bnnie.dds";
  const std::string mine = "DATA/Characters/JinxMine/Skins/Skin01/JinxMine.dds";

  ASSERT_TRUE(WriteTestFile(archive, original));
  extracts(R"(DATA\Characters\Annie)", annie);
  extracts(R"(DATA\Characters\JinxMine)", mine);  // the kept directory, filtered anew
  extracts(R"(DATA\Characters\Bnnie)", "");

  // Replaced by a rename, as an updater replaces it.
  ASSERT_TRUE(WriteTestFile(scratch_.path() + "new.zip", respelt));
  ASSERT_TRUE(platform::MoveReplacing(scratch_.path() + "new.zip", archive));
  extracts(R"(DATA\Characters\Bnnie)", bnnie);
  extracts(R"(DATA\Characters\Annie)", "");

#ifndef _WIN32
  // Rewritten in place with its old time: only the change time tells.
  const std::filesystem::path native(platform::NativePath(archive));
  const auto time = std::filesystem::last_write_time(native);
  ASSERT_TRUE(WriteTestFile(archive, original));
  std::filesystem::last_write_time(native, time);
  extracts(R"(DATA\Characters\Annie)", annie);
#endif
}

}  // namespace
}  // namespace archiver_testing
