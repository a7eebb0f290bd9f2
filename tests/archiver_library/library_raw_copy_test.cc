// A build packs files it has just extracted from the game's archives, most of
// them unchanged: `a` then copies the game's own deflated stream instead of
// deflating the file again, but only for a file provably unchanged since the
// library wrote it, from an archive that is the one it was read from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archiver/library/archiver.h"
#include "archiver/library/zip_directory.h"
#include "archiver_library/library_harness.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace archiver_testing {
namespace {

std::string Data(std::size_t size, unsigned seed) {
  std::string data(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = static_cast<char>('a' + (state >> 16) % 16);
  }
  return data;
}

std::uint32_t Get16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

// One entry as the archive stores it.
struct StoredEntry {
  std::string name;
  std::uint32_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
  std::string stream;  // its stored (compressed) bytes
};

// Every entry of an archive, in the directory's order, read byte by byte.
std::vector<StoredEntry> ReadEntries(const Text& archive) {
  std::vector<StoredEntry> entries;
  const std::string bytes = ReadTestFile(archive);
  auto file = platform::OpenForReading(archive, platform::ReadSharing::kDenyNothing);
  if (!file) return entries;
  const std::optional<archiver::ZipDirectory> directory =
      archiver::ReadZipDirectory(*file, bytes.size());
  if (!directory) {
    ADD_FAILURE() << "not a plain archive: " << archive;
    return entries;
  }
  const std::string& records = directory->records;
  for (std::size_t at = 0; at + 46 <= records.size();) {
    StoredEntry entry;
    entry.method = Get16(records, at + 10);
    entry.crc = Get32(records, at + 16);
    const std::uint32_t stream_size = Get32(records, at + 20);
    entry.size = Get32(records, at + 24);
    const std::size_t name = Get16(records, at + 28);
    const std::size_t extra = Get16(records, at + 30);
    const std::size_t comment = Get16(records, at + 32);
    const std::size_t header = Get32(records, at + 42);
    entry.name = records.substr(at + 46, name);
    const std::size_t data = header + 30 + Get16(bytes, header + 26) + Get16(bytes, header + 28);
    entry.stream = bytes.substr(data, stream_size);
    entries.push_back(entry);
    at += 46 + name + extra + comment;
  }
  return entries;
}

// The library's commands run in this process, so that these tests run in the
// Windows suite too, where the library's file is not at hand: what the
// library remembers of its extractions is this process's.
RunResult RunHere(const std::string& command) {
  const archiver::Outcome outcome =
      archiver::RunCommandLine(command, nullptr, nullptr, archiver::kReportBufferSize);
  return {outcome.code, outcome.report};
}

const StoredEntry* Find(const std::vector<StoredEntry>& entries, const std::string& name) {
  for (const StoredEntry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Turns copying off while it lives (the benchmarks' and these tests' switch).
class RawCopyOff {
 public:
  RawCopyOff() { Set("0"); }
  ~RawCopyOff() { Set(nullptr); }

 private:
  static void Set(const char* value) {
#if defined(_WIN32)
    // "NAME=" removes it.
    static std::string setting;
    setting = std::string("SKINPACK_RAW_COPY=") + (value == nullptr ? "" : value);
    _putenv(setting.c_str());
#else
    if (value == nullptr) {
      unsetenv("SKINPACK_RAW_COPY");
    } else {
      setenv("SKINPACK_RAW_COPY", value, 1);
    }
#endif
  }
};

const std::string kSkin = "DATA/Characters/Jinx/Skins/Skin01/";
const std::string kBase = "DATA/Characters/Jinx/Skins/Base/";
// The large one is more than the workers take whole: libzip reads it itself.
const std::vector<std::string> kSkinFiles = {"Jinx.skn", "Jinx.dds", "Particles/Jinx_q.troybin",
                                             "Jinx_big.dds"};
constexpr std::size_t kBigSize = 5u << 20;

class RawCopyTest : public LibraryTest {
 protected:
  // The game archive: the skin's files, deflated at -mx5 (or stored), so
  // that a stream copied from it differs from what -mx1 makes of the file.
  void MakeGame(const std::string& level) {
    const Text source = scratch_ / "game-src\\";
    const Text skin = source + "DATA\\Characters\\Jinx\\Skins\\Skin01\\";
    ASSERT_TRUE(MakeFolders(skin + "Particles"));
    ASSERT_TRUE(WriteTestFile(skin + "Jinx.skn", Data(300000, 1)));
    ASSERT_TRUE(WriteTestFile(skin + "Jinx.dds", Data(120000, 2)));
    ASSERT_TRUE(WriteTestFile(skin + "Particles\\Jinx_q.troybin", Data(5000, 3)));
    ASSERT_TRUE(WriteTestFile(skin + "Jinx_big.dds", Data(kBigSize, 4)));
    game_ = scratch_ / "Characters.zip";
    const RunResult made = RunHere("a \"" + game_ + "\" \"" + source + "\" " + level);
    ASSERT_TRUE(made.ok()) << made.report;
  }

  // The build's steps: extract the skin, rename it to the base look, add a
  // marker, pack at -mx1. `between` runs after the extraction.
  Text Build(const std::string& name, const std::function<void(const Text& work)>& between = {}) {
    const Text work = scratch_ / (name + "-work\\");
    const RunResult extracted = RunHere("x \"" + game_ + "\" -o\"" + work +
                                           "\" \"DATA\\Characters\\Jinx\\Skins\\Skin01\" -r -y");
    EXPECT_TRUE(extracted.ok()) << extracted.report;
    EXPECT_TRUE(platform::MoveWithoutReplacing(work + "DATA\\Characters\\Jinx\\Skins\\Skin01",
                                               work + "DATA\\Characters\\Jinx\\Skins\\Base"));
    EXPECT_TRUE(WriteTestFile(work + "DATA\\Skin.txt", Data(3000, 9)));
    if (between) between(work);
    const Text pack = scratch_ / (name + ".zip");
    const RunResult packed = RunHere("a \"" + pack + "\" \"" + work + "\" -mx1 -mm=Deflate -mmt");
    EXPECT_TRUE(packed.ok()) << packed.report;
    ExpectToolsAccept(pack);
    // Read back by the library, it is the work folder.
    const Text back = scratch_ / (name + "-back\\");
    const RunResult read = RunHere("x \"" + pack + "\" -o\"" + back + "\" -y");
    EXPECT_TRUE(read.ok()) << read.report;
    EXPECT_EQ(ReadTree(back), ReadTree(work));
    return pack;
  }

  Text game_;
};

TEST_F(RawCopyTest, UnchangedFilesTakeTheGamesStreamAndThePackIsOtherwiseTheSame) {
  MakeGame("-mx5");
  const Text copied = Build("copied");
  Text deflated;
  {
    RawCopyOff off;
    deflated = Build("deflated");
  }
  const auto game = ReadEntries(game_);
  const auto with = ReadEntries(copied);
  const auto without = ReadEntries(deflated);
  // The same entries, in the same order, with the same contents.
  ASSERT_EQ(with.size(), without.size());
  for (std::size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(with[i].name, without[i].name);
    EXPECT_EQ(with[i].crc, without[i].crc) << with[i].name;
    EXPECT_EQ(with[i].size, without[i].size) << with[i].name;
  }
  for (const std::string& file : kSkinFiles) {
    const StoredEntry* source = Find(game, kSkin + file);
    const StoredEntry* raw = Find(with, kBase + file);
    const StoredEntry* fresh = Find(without, kBase + file);
    ASSERT_TRUE(source && raw && fresh) << file;
    EXPECT_EQ(raw->method, 8u);
    EXPECT_EQ(raw->crc, source->crc);
    EXPECT_TRUE(raw->stream == source->stream) << file << " was not copied";
    EXPECT_FALSE(fresh->stream == source->stream) << file << " was copied while turned off";
  }
  // The build's own file is deflated at the level asked for, as before.
  EXPECT_TRUE(Find(with, "DATA/Skin.txt")->stream == Find(without, "DATA/Skin.txt")->stream);

  if (HaveTool("python3")) {
    const auto facts = DescribeArchive(copied);
    for (const StoredEntry& entry : with) {
      if (entry.name.back() != '/') {
        EXPECT_EQ(facts.at(entry.name).crc, entry.crc) << entry.name;
      }
    }
  }
}

TEST_F(RawCopyTest, FilesOfStoredEntriesStayStored) {
  MakeGame("-mx0");
  const auto pack = ReadEntries(Build("stored"));
  const auto game = ReadEntries(game_);
  // Those the workers take whole; a larger one is deflated by libzip.
  for (const std::string file : {"Jinx.skn", "Jinx.dds", "Particles/Jinx_q.troybin"}) {
    const StoredEntry* source = Find(game, kSkin + file);
    const StoredEntry* entry = Find(pack, kBase + file);
    ASSERT_TRUE(source && entry) << file;
    EXPECT_EQ(source->method, 0u);
    EXPECT_EQ(entry->crc, source->crc);
    // Not deflated at -mx1: kept at its size, in stored blocks.
    EXPECT_GE(entry->stream.size(), source->stream.size()) << file;
  }
}

// Written in place after the extraction, with the same size, and its time
// put back: the same file, its size and time as extraction left them, other
// bytes. A small file and one libzip reads itself.
TEST_F(RawCopyTest, AFileChangedBehindARestoredTimeIsDeflatedFromItsNewBytes) {
  MakeGame("-mx5");
  const auto game = ReadEntries(game_);
  for (const auto& [file, size] : {std::pair<std::string, std::size_t>{"Jinx.dds", 120000},
                                   {"Jinx_big.dds", kBigSize}}) {
    SCOPED_TRACE(file);
    const std::string changed = Data(size, 77);
    const Text pack = Build("changed-" + file.substr(0, file.find('.')), [&](const Text& work) {
      const Text path = work + "DATA\\Characters\\Jinx\\Skins\\Base\\" + file;
      const auto on_disk = FsPath(path);
      const auto time = std::filesystem::last_write_time(on_disk);
      ASSERT_TRUE(WriteTestFile(path, changed));
      std::filesystem::last_write_time(on_disk, time);
    });
    const auto entries = ReadEntries(pack);
    const StoredEntry* source = Find(game, kSkin + file);
    const StoredEntry* entry = Find(entries, kBase + file);
    ASSERT_TRUE(source && entry);
    EXPECT_NE(entry->crc, source->crc);
    EXPECT_FALSE(entry->stream == source->stream);
    // The others are still copied.
    EXPECT_TRUE(Find(entries, kBase + "Jinx.skn")->stream ==
                Find(game, kSkin + "Jinx.skn")->stream);
  }
}

// The game archive replaced after the extraction, with the same size and time:
// by a new file, or rewritten in place. Its streams are damaged, so a copy
// from it would not read back; Build() reads the pack back and compares.
void DamageStreams(const Text& archive, bool in_place) {
  const auto path = FsPath(archive);
  const auto time = std::filesystem::last_write_time(path);
  std::string bytes = ReadTestFile(archive);
  for (const StoredEntry& entry : ReadEntries(archive)) {
    const std::size_t at = bytes.find(entry.stream);
    if (entry.stream.size() > 16 && at != std::string::npos) {
      bytes[at + entry.stream.size() / 2] ^= 0x55;
    }
  }
  if (in_place) {
    ASSERT_TRUE(WriteTestFile(archive, bytes));
  } else {
    ASSERT_TRUE(WriteTestFile(archive + ".new", bytes));
    ASSERT_TRUE(platform::MoveReplacing(archive + ".new", archive));
  }
  std::filesystem::last_write_time(path, time);
}

TEST_F(RawCopyTest, AnArchiveReplacedByANewFileIsNeverCopiedFrom) {
  MakeGame("-mx5");
  const Text pack = Build("replaced", [&](const Text&) { DamageStreams(game_, false); });
  EXPECT_FALSE(Find(ReadEntries(pack), kBase + "Jinx.skn")->stream.empty());
}

TEST_F(RawCopyTest, AnArchiveRewrittenInPlaceIsNeverCopiedFrom) {
  MakeGame("-mx5");
  const Text pack = Build("in-place", [&](const Text&) { DamageStreams(game_, true); });
  EXPECT_FALSE(Find(ReadEntries(pack), kBase + "Jinx.skn")->stream.empty());
}

}  // namespace
}  // namespace archiver_testing
