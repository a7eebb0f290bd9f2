/*
 * Builds the text a player reads when an archiver command, a lock or a removal fails. Each public
 * function picks a message by the failure's cause, and for the pack also by the work done, then
 * Compose adds the concerned path on its own line and the archiver's detail in brackets. Folders
 * are named through FolderOf or AsFolder, ending in one separator. ExtractFailureMessage and
 * LockFailureMessage also probe the file system when called, so their choice depends on its state
 * at that moment as well as on the cause.
 */
#include "builder/failure_messages.h"

#include "base/gbk.h"
#include "base/messages.h"

namespace skinpack {
namespace {

using archiver::Cause;

constexpr std::uint64_t kMegabyte = 1u << 20;

// A folder with one final separator, however many the build's paths gather.
Text AsFolder(const Text& folder) {
  // Stepping over double-byte characters whole: a second byte may be "\".
  std::size_t end = 0;
  for (std::size_t i = 0; i < folder.size();) {
    const std::size_t length = gbk::CharLength(folder, i);
    if (length == 2 || !gbk::IsSeparator(folder[i])) end = i + length;
    i += length;
  }
  return folder.substr(0, end) + "\\";
}

// The message, the file or folder it concerns, and the archiver's detail.
Text Compose(const Text& message, const Text& subject, const Text& detail) {
  Text text = message;
  // An empty subject or detail adds nothing, so no blank line or empty brackets appear.
  if (!subject.empty()) text += "\n" + subject;
  if (!detail.empty()) text += "\n(" + detail + ")";
  return text;
}

// What the pack's own failures have in common; `fallback` leads any other.
Text PackMessage(const ArchiverFailure& failure, const Text& pack_path, const Text& fallback) {
  switch (failure.cause) {
    case Cause::kInUse:
      return Compose(messages::kPackHeldOpen, pack_path, failure.detail);
    case Cause::kReadOnly:
      return Compose(messages::kPackReadOnly, pack_path, failure.detail);
    case Cause::kAccessDenied:
      // Access denied names the pack's folder, not the pack itself.
      return Compose(messages::kPackFolderNoPermission, FolderOf(pack_path), failure.detail);
    case Cause::kDiskFull:
      return Compose(DiskFullMessage(FolderOf(pack_path), failure.needed), Text(),
                     failure.detail);
    case Cause::kOutOfMemory:
      return Compose(messages::kOutOfMemory, Text(), failure.detail);
    case Cause::kNotFound:
      return Compose(messages::kFileMissing, Text(), failure.detail);
    default:
      // Causes with no case of their own, kInterrupted among them, lead with the fallback.
      return Compose(fallback, Text(), failure.detail);
  }
}

}  // namespace

Text FolderOf(const Text& path) {
  const std::size_t last = gbk::LastSeparator(path);
  // Keeps the path through the last separator gbk::LastSeparator finds; a path with none gives
  // empty text.
  return last == Text::npos ? Text() : path.substr(0, last + 1);
}

Text DiskFullMessage(const Text& folder, std::uint64_t needed_bytes) {
  // Rounds up to whole megabytes, with 0 shown as 1: 1 byte gives 1, 1048577 bytes give 2.
  const std::uint64_t megabytes = needed_bytes == 0 ? 1 : (needed_bytes + kMegabyte - 1) / kMegabyte;
  return JoinTexts(Text(messages::kDiskFullPrefix), folder, Text("\n"),
                   Text(messages::kDiskFullNeedsPrefix),
                   ToText(static_cast<std::int64_t>(megabytes)),
                   Text(messages::kDiskFullNeedsSuffix));
}

Text PackFailureMessage(const ArchiverFailure& failure, const Text& pack_path, PackWork work) {
  // Damage is reported the same way whatever work was done, before the work is looked at.
  if (failure.cause == Cause::kDamaged)
    return Compose(messages::kPackDamaged, pack_path, failure.detail);
  switch (work) {
    case PackWork::kBuild:
      // An interrupted build or removal gets the bare message without path or detail; an
      // interrupted read falls to PackMessage's fallback.
      if (failure.cause == Cause::kInterrupted) return messages::kInterrupted;
      return PackMessage(failure, pack_path, messages::kPackNotMadePrefix);
    case PackWork::kRemove:
      if (failure.cause == Cause::kInterrupted) return messages::kRemoveInterrupted;
      return PackMessage(failure, pack_path, messages::kRemoveFailed);
    case PackWork::kRead:
      break;
  }
  return PackMessage(failure, pack_path, messages::kPackUnreadable);
}

Text ExtractFailureMessage(const ArchiverFailure& failure, const Text& archive_path,
                           const Text& work_folder) {
  switch (failure.cause) {
    case Cause::kDamaged:
      return Compose(messages::kArchiveDamaged, archive_path, failure.detail);
    case Cause::kUnsafeName:
      return Compose(messages::kUnsafeEntry, archive_path, failure.detail);
    case Cause::kInUse:
      return Compose(messages::kArchiveHeldOpen, archive_path, failure.detail);
    case Cause::kDiskFull:
      // Disk full on extraction names the work folder, where the files were being written.
      return Compose(DiskFullMessage(AsFolder(work_folder), failure.needed), Text(),
                     failure.detail);
    case Cause::kOutOfMemory:
      return Compose(messages::kOutOfMemory, Text(), failure.detail);
    case Cause::kInterrupted:
      return messages::kInterrupted;
    case Cause::kAccessDenied:
    case Cause::kReadOnly:
    case Cause::kNotFound: {
      // The archive itself, or the work folder: whichever cannot be opened.
      const bool archive_readable =
          platform::OpenForReading(archive_path, platform::ReadSharing::kDenyNothing) != nullptr;
      if (!archive_readable)
        return Compose(messages::kArchiveNoPermission, archive_path, failure.detail);
      return Compose(messages::kTempFolderUnusable, AsFolder(work_folder), failure.detail);
    }
    default:
      return Compose(messages::kExtractFailedPrefix, archive_path, failure.detail);
  }
}

Text LockFailureMessage(platform::Failure cause, const Text& lock_path, bool in_temp) {
  const bool exists = platform::Inspect(lock_path) != platform::EntryKind::kMissing;
  // An existing lock file that refuses access is taken as another user's lock; this check runs
  // before in_temp and wins over it.
  if (exists && (cause == platform::Failure::kAccessDenied || cause == platform::Failure::kReadOnly))
    return Compose(messages::kLockOfOtherUser, lock_path, Text());
  if (in_temp) return Compose(messages::kTempFolderUnusable, FolderOf(lock_path), Text());
  switch (cause) {
    case platform::Failure::kAccessDenied:
    case platform::Failure::kReadOnly:
      return Compose(messages::kPackFolderNoPermission, FolderOf(lock_path), Text());
    case platform::Failure::kDiskFull:
      // No byte count is known here, so the message asks for 1 MB.
      return DiskFullMessage(FolderOf(lock_path), 0);
    default:
      return Compose(messages::kLockNotTaken, lock_path, Text());
  }
}

Text RemoveMessage(const RemoveResult& result, const Text& champion, const Text& pack_path) {
  switch (result.outcome) {
    case RemoveOutcome::kNothingThere:
      return messages::kNothingToRemove;
    case RemoveOutcome::kInUse:
      return messages::kPackInUse;
    case RemoveOutcome::kLockNotTaken:
      // result.reason is passed on as the lock path.
      return LockFailureMessage(result.lock_failure, result.reason, false);
    case RemoveOutcome::kFailed:
      return PackFailureMessage(FirstFailure(result.reason), pack_path, PackWork::kRemove);
    case RemoveOutcome::kInterrupted:
      return messages::kRemoveInterrupted;
    case RemoveOutcome::kRemoved:
    case RemoveOutcome::kPackEmptied:
      break;
  }
  // The removed and emptied outcomes reach this point and share the count sentence; emptying adds
  // one more line.
  Text text = JoinTexts(Text(messages::kRemovedPrefix), champion, Text(messages::kRemovedOf),
                        ToText(std::int64_t{result.files}), Text(messages::kRemovedSuffix));
  if (result.outcome == RemoveOutcome::kPackEmptied) {
    text += Text("\n") + messages::kPackEmptiedRemoved;
  }
  return text;
}

}  // namespace skinpack
