// The program's own Chinese texts, as GBK bytes (the source files are UTF-8,
// the program speaks GBK). Each constant shows its text in the comment.
#pragma once

namespace skinpack::messages {

// E:\Program Files\英雄联盟\ — the game folder of a default install
inline constexpr char kDefaultGameFolder[] =
    "E:\\Program Files\\\xD3\xA2\xD0\xDB\xC1\xAA\xC3\xCB\\";
// 皮肤包制作 — the make button
inline constexpr char kMakePackButton[] = "\xC6\xA4\xB7\xF4\xB0\xFC\xD6\xC6\xD7\xF7";
// 信息： — the message box caption
inline constexpr char kMessageCaption[] = "\xD0\xC5\xCF\xA2\xA3\xBA";
// 路径错误 — the game folder holds no Game\Characters.zip
inline constexpr char kWrongPath[] = "\xC2\xB7\xBE\xB6\xB4\xED\xCE\xF3";
// 别逗 没这个皮肤 — the champion/skin pair is not in the skin table
inline constexpr char kNoSuchSkin[] = "\xB1\xF0\xB6\xBA \xC3\xBB\xD5\xE2\xB8\xF6\xC6\xA4\xB7\xF4";
// "打包中 " — caption prefix while the pack is compressed
inline constexpr char kPackingPrefix[] = "\xB4\xF2\xB0\xFC\xD6\xD0 ";
// "使用时间 " and 秒 — the closing time message
inline constexpr char kTimeUsedPrefix[] = "\xCA\xB9\xD3\xC3\xCA\xB1\xBC\xE4 ";
inline constexpr char kSecondsSuffix[] = "\xC3\xEB";
// Skin_附属 — the companion table's section
inline constexpr char kCompanionSection[] = "Skin_\xB8\xBD\xCA\xF4";
// 尾巴 — end sentinel appended to the hints text
inline constexpr char kHintsSentinel[] = "\xCE\xB2\xB0\xCD";

// 打包失败，皮肤包未制作： — the compression failed; the archiver's reason follows
inline constexpr char kPackNotMadePrefix[] =
    "\xB4\xF2\xB0\xFC\xCA\xA7\xB0\xDC\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xCE\xB4\xD6\xC6\xD7\xF7\xA3"
    "\xBA";
// 游戏压缩包里没有找到这个皮肤的文件，皮肤包未制作 — no archive held the skin's folder
inline constexpr char kSkinFilesNotFound[] =
    "\xD3\xCE\xCF\xB7\xD1\xB9\xCB\xF5\xB0\xFC\xC0\xEF\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xD5\xE2"
    "\xB8\xF6\xC6\xA4\xB7\xF4\xB5\xC4\xCE\xC4\xBC\xFE\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xCE\xB4"
    "\xD6\xC6\xD7\xF7";
// 已中断，皮肤包未制作 — the command line was interrupted during a build
inline constexpr char kInterrupted[] =
    "\xD2\xD1\xD6\xD0\xB6\xCF\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xCE\xB4\xD6\xC6\xD7\xF7";

// 另一个皮肤包正在制作中，请等它结束后再试；这次什么也没有改动 — another build holds
// the pack or the work folder
inline constexpr char kAnotherBuildRunning[] =
    "\xC1\xED\xD2\xBB\xB8\xF6\xC6\xA4\xB7\xF4\xB0\xFC\xD5\xFD\xD4\xDA\xD6\xC6\xD7\xF7\xD6\xD0"
    "\xA3\xAC\xC7\xEB\xB5\xC8\xCB\xFC\xBD\xE1\xCA\xF8\xBA\xF3\xD4\xD9\xCA\xD4\xA3\xBB\xD5\xE2"
    "\xB4\xCE\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4\xB6\xAF";
// 无法创建锁文件，皮肤包未制作： — the lock file beside the pack or the work
// folder cannot be created; its path follows
inline constexpr char kLockNotTaken[] =
    "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xCB\xF8\xCE\xC4\xBC\xFE\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC"
    "\xCE\xB4\xD6\xC6\xD7\xF7\xA3\xBA";
// 解压失败，皮肤包未制作，原皮肤包没有改动： — an extraction failed; the archive
// and the archiver's reason follow
inline constexpr char kExtractFailedPrefix[] =
    "\xBD\xE2\xD1\xB9\xCA\xA7\xB0\xDC\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xCE\xB4\xD6\xC6\xD7\xF7"
    "\xA3\xAC\xD4\xAD\xC6\xA4\xB7\xF4\xB0\xFC\xC3\xBB\xD3\xD0\xB8\xC4\xB6\xAF\xA3\xBA";
// 无法清空工作文件夹，皮肤包未制作。没能删除： — the work folder could not be
// emptied; the entry that stayed follows
inline constexpr char kWorkFolderNotCleared[] =
    "\xCE\xDE\xB7\xA8\xC7\xE5\xBF\xD5\xB9\xA4\xD7\xF7\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xC6\xA4"
    "\xB7\xF4\xB0\xFC\xCE\xB4\xD6\xC6\xD7\xF7\xA1\xA3\xC3\xBB\xC4\xDC\xC9\xBE\xB3\xFD\xA3\xBA";
// 重命名失败，皮肤包未制作： — a rename the build relies on failed; the names
// and the reason follow
inline constexpr char kRenameFailedPrefix[] =
    "\xD6\xD8\xC3\xFC\xC3\xFB\xCA\xA7\xB0\xDC\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xCE\xB4\xD6\xC6"
    "\xD7\xF7\xA3\xBA";
// 目标已存在 — why a rename failed: the new name exists already
inline constexpr char kTargetExists[] = "\xC4\xBF\xB1\xEA\xD2\xD1\xB4\xE6\xD4\xDA";
// 系统拒绝了重命名（文件可能正被其他程序使用） — why a rename failed: the system
// refused it, most likely a file in use
inline constexpr char kRenameRefused[] =
    "\xCF\xB5\xCD\xB3\xBE\xDC\xBE\xF8\xC1\xCB\xD6\xD8\xC3\xFC\xC3\xFB\xA3\xA8\xCE\xC4\xBC\xFE"
    "\xBF\xC9\xC4\xDC\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3\xA3\xA9";

}  // namespace skinpack::messages
