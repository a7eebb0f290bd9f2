// What a player reads for each cause of a failure: the words the guide and
// the player rely on, the file or folder concerned, the archiver's detail.
#include "builder/failure_messages.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using archiver::Cause;
using testing::Gbk;

// The messages hold GBK text, so the UTF-8 words are converted before they are looked for.
bool Has(const Text& text, const char* utf8) { return text.find(Gbk(utf8)) != Text::npos; }

const Text kPack = "E:\\Game\\skinbase.zip";
const Text kArchive = "E:\\Game\\Jinx.zip";
const Text kWork = "C:\\Temp\\Characterskin\\";

// For every kind of pack work, each cause must bring its words, the pack path or its folder, and
// the archiver detail in parentheses on its own line. The size needed rounds up to whole
// megabytes: 2 MiB + 1 byte reads "3 MB".
TEST(FailureMessagesTest, EachCauseOfThePackSaysWhatToDoWithItsWords) {
  struct Case {
    Cause cause;
    std::vector<const char*> words;
    Text names;
  } cases[] = {
      {Cause::kInUse, {"被占用", "关闭游戏"}, kPack},
      {Cause::kReadOnly, {"只读"}, kPack},
      {Cause::kAccessDenied, {"没有权限"}, "E:\\Game\\"},
      {Cause::kDiskFull, {"空间不足", "大约 3 MB"}, "E:\\Game\\"},
      {Cause::kDamaged, {"损坏"}, kPack},
  };
  for (PackWork work : {PackWork::kBuild, PackWork::kRemove, PackWork::kRead}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(archiver::CauseTag(c.cause));
      const Text message = PackFailureMessage({c.cause, "the detail", 2u * 1024 * 1024 + 1}, kPack, work);
      for (const char* word : c.words) EXPECT_TRUE(Has(message, word)) << message;
      EXPECT_NE(message.find(c.names), Text::npos) << message;
      EXPECT_NE(message.find("\n(the detail)"), Text::npos) << message;
    }
  }
  // Other causes keep the command's own opening; an interrupt says only that.
  EXPECT_EQ(PackFailureMessage({Cause::kOther, "x", 0}, kPack, PackWork::kBuild),
            Text(messages::kPackNotMadePrefix) + "\n(x)");
  EXPECT_EQ(PackFailureMessage({Cause::kOther, "x", 0}, kPack, PackWork::kRemove),
            Text(messages::kRemoveFailed) + "\n(x)");
  EXPECT_EQ(PackFailureMessage({Cause::kInterrupted, "x", 0}, kPack, PackWork::kRemove),
            messages::kRemoveInterrupted);
}

// The damaged and in-use causes name the archive; disk full names the work folder, and even 10
// bytes read as "1 MB".
TEST(FailureMessagesTest, ExtractionNamesTheArchiveOrTheTempFolder) {
  testing::ScratchFolder scratch;
  const Text archive = scratch / "Jinx.zip";
  // The archive must exist, because the access-denied wording depends on whether the archive can
  // be read.
  ASSERT_TRUE(testing::WriteTestFile(archive, "PK"));
  const Text damaged = ExtractFailureMessage({Cause::kDamaged, "Data error", 0}, archive, kWork);
  EXPECT_TRUE(Has(damaged, "损坏") && Has(damaged, "修复")) << damaged;
  EXPECT_NE(damaged.find(archive), Text::npos);
  const Text in_use = ExtractFailureMessage({Cause::kInUse, "d", 0}, archive, kWork);
  EXPECT_TRUE(Has(in_use, "被占用") && Has(in_use, "关闭游戏")) << in_use;
  const Text full = ExtractFailureMessage({Cause::kDiskFull, "d", 10}, archive, kWork);
  EXPECT_TRUE(Has(full, "空间不足") && Has(full, "大约 1 MB")) << full;
  EXPECT_NE(full.find(kWork), Text::npos);
  // The archive reads: the temp folder is what refused.
  const Text denied = ExtractFailureMessage({Cause::kAccessDenied, "d", 0}, archive, kWork);
  EXPECT_NE(denied.find("TEMP"), Text::npos) << denied;
  EXPECT_NE(denied.find(kWork), Text::npos);
  // It does not: the archive is named.
  const Text unreadable =
      ExtractFailureMessage({Cause::kAccessDenied, "d", 0}, scratch / "gone.zip", kWork);
  EXPECT_TRUE(Has(unreadable, "没有权限")) << unreadable;
  EXPECT_NE(unreadable.find("gone.zip"), Text::npos);
}

// A lock file that exists but is refused is reported as another user's, with its path; for a
// temp-folder lock (third argument true) whose folder is missing, the message names TEMP and the
// folder the lock would go in.
TEST(FailureMessagesTest, LockFilesSayWhoseTheyAreAndWhere) {
  testing::ScratchFolder scratch;
  const Text lock = scratch / "skinbase.zip.lock";
  ASSERT_TRUE(testing::WriteTestFile(lock, ""));
  const Text others = LockFailureMessage(platform::Failure::kAccessDenied, lock, false);
  EXPECT_TRUE(Has(others, "另一个用户")) << others;
  EXPECT_NE(others.find(lock), Text::npos);
  // A temp folder that is not there.
  const Text temp_lock = scratch / "missing\\Characterskin.lock";
  const Text temp = LockFailureMessage(platform::Failure::kNotFound, temp_lock, true);
  EXPECT_NE(temp.find("TEMP"), Text::npos) << temp;
  EXPECT_NE(temp.find(scratch / "missing\\"), Text::npos) << temp;
}

}  // namespace
}  // namespace skinpack
