/*
 * Runs one table of rename and copy cases against RenameFile and CopyFileTo. ExpectTransfers picks
 * the cases of one kind, builds the same fixture in a fresh scratch folder for each, checks the
 * return value against `done`, then checks every listed path for absence, a folder, or exact file
 * bytes. Paths are written in UTF-8 and converted to GBK, so names such as 新.dds exercise the code
 * page.
 */
#include "support/transfer_cases.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/files.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace skinpack::testing {
namespace {

// What a path holds after the call.
constexpr const char* kMissing = nullptr;
// Matched by pointer, not by text, so a file whose content were "<folder>" would still be checked
// as a file.
constexpr const char kFolder[] = "<folder>";

struct Holds {
  const char* path;     // UTF-8, relative to the scratch folder
  const char* content;  // kMissing, kFolder, or the file's bytes
};

struct TransferCase {
  const char* name;
  Transfer kind;
  const char* from;  // UTF-8, relative to the scratch folder
  const char* to;
  // The expected return value of the transfer.
  bool done;
  std::vector<Holds> after;
};

// A rename is expected to fail whenever the target exists, and its paths must be left untouched; a
// copy replaces an existing file but fails for a missing source, for itself and for a missing
// folder.
const TransferCase kCases[] = {
    {"file onto a file",
     Transfer::kRename,
     "a.dds",
     "b.dds",
     false,
     {{"a.dds", "A"}, {"b.dds", "B"}}},
    {"folder onto a folder",
     Transfer::kRename,
     "Skin01",
     "Base",
     false,
     {{"Skin01\\x.txt", "x"}, {"Base\\x.txt", kMissing}, {"Base", kFolder}}},
    {"empty folder onto an empty folder",
     Transfer::kRename,
     "Empty",
     "Base",
     false,
     {{"Empty", kFolder}, {"Base", kFolder}}},
    {"folder onto a file",
     Transfer::kRename,
     "Skin01",
     "a.dds",
     false,
     {{"a.dds", "A"}, {"Skin01\\x.txt", "x"}}},
    {"file onto a folder",
     Transfer::kRename,
     "a.dds",
     "Skin01",
     false,
     {{"a.dds", "A"}, {"Skin01\\x.txt", "x"}}},
    {"file to a Chinese name",
     Transfer::kRename,
     "a.dds",
     "新.dds",
     true,
     {{"新.dds", "A"}, {"a.dds", kMissing}}},
    {"copy onto a file replaces it",
     Transfer::kCopy,
     "a.dds",
     "b.dds",
     true,
     {{"b.dds", "A"}, {"a.dds", "A"}}},
    {"copy to a new name",
     Transfer::kCopy,
     "a.dds",
     "fresh.dds",
     true,
     {{"fresh.dds", "A"}, {"a.dds", "A"}}},
    {"copy of a missing file",
     Transfer::kCopy,
     "missing.dds",
     "b.dds",
     false,
     {{"b.dds", "B"}, {"missing.dds", kMissing}}},
    // Copying a file onto itself must not empty it.
    {"copy onto itself", Transfer::kCopy, "a.dds", "a.dds", false, {{"a.dds", "A"}}},
    {"copy into a missing folder",
     Transfer::kCopy,
     "a.dds",
     "nofolder\\x.dds",
     false,
     {{"a.dds", "A"}, {"nofolder", kMissing}}},
};

}  // namespace

void ExpectTransfers(Transfer kind) {
  int run = 0;
  for (const TransferCase& c : kCases) {
    if (c.kind != kind) continue;
    SCOPED_TRACE(c.name);
    ++run;
    // A fresh folder per case keeps one case's result from changing the next case's fixture.
    ScratchFolder scratch;
    ASSERT_TRUE(WriteTestFile(scratch / "a.dds", "A"));
    ASSERT_TRUE(WriteTestFile(scratch / "b.dds", "B"));
    ASSERT_TRUE(MakeFolders(scratch / "Skin01"));
    ASSERT_TRUE(WriteTestFile(scratch / "Skin01\\x.txt", "x"));
    ASSERT_TRUE(MakeFolders(scratch / "Base"));
    ASSERT_TRUE(MakeFolders(scratch / "Empty"));
    const Text from = scratch / Gbk(c.from);
    const Text to = scratch / Gbk(c.to);
    // Only the primitive matching the kind is called, so one table serves both.
    EXPECT_EQ(kind == Transfer::kCopy ? CopyFileTo(from, to) : RenameFile(from, to), c.done);
    for (const Holds& holds : c.after) {
      const Text path = scratch / Gbk(holds.path);
      // kMissing is nullptr, so this is a null check.
      if (holds.content == kMissing) {
        EXPECT_FALSE(FileExists(path)) << holds.path;
      } else if (holds.content == kFolder) {
        EXPECT_EQ(platform::Inspect(path), platform::EntryKind::kDirectory) << holds.path;
      } else {
        EXPECT_EQ(ReadTestFile(path), holds.content) << holds.path;
      }
    }
  }
  // Fails if the table holds no case of this kind, so a kind without cases cannot pass silently.
  EXPECT_GT(run, 0);
}

}  // namespace skinpack::testing
