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

// "已从皮肤包中删除 " + champion + " 的 " + count + " 个文件" — --remove succeeded
inline constexpr char kRemovedPrefix[] = "\xD2\xD1\xB4\xD3\xC6\xA4\xB7\xF4\xB0\xFC\xD6\xD0\xC9\xBE\xB3\xFD ";
inline constexpr char kRemovedOf[] = " \xB5\xC4 ";
inline constexpr char kRemovedSuffix[] = " \xB8\xF6\xCE\xC4\xBC\xFE";
// 皮肤包里已没有别的皮肤，皮肤包已删除 — the last champion went, and the pack with it
inline constexpr char kPackEmptiedRemoved[] = "\xC6\xA4\xB7\xF4\xB0\xFC\xC0\xEF\xD2\xD1\xC3\xBB\xD3\xD0\xB1\xF0\xB5\xC4\xC6\xA4\xB7\xF4\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xD2\xD1\xC9\xBE\xB3\xFD";
// 皮肤包里没有这个英雄的文件 — --remove found nothing of the champion
inline constexpr char kNothingToRemove[] = "\xC6\xA4\xB7\xF4\xB0\xFC\xC0\xEF\xC3\xBB\xD3\xD0\xD5\xE2\xB8\xF6\xD3\xA2\xD0\xDB\xB5\xC4\xCE\xC4\xBC\xFE";
// 删除失败，皮肤包没有改动： — the pack could not be changed; the archiver's reason follows
inline constexpr char kRemoveFailed[] = "\xC9\xBE\xB3\xFD\xCA\xA7\xB0\xDC\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xC3\xBB\xD3\xD0\xB8\xC4\xB6\xAF\xA3\xBA";
// 无法读取皮肤包： — --installed could not read the pack; the reason follows
inline constexpr char kPackUnreadable[] = "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xC6\xA4\xB7\xF4\xB0\xFC\xA3\xBA";
// 皮肤包里没有英雄的皮肤 — --installed: no pack, or nothing of any champion in it
inline constexpr char kNoChampionInstalled[] = "\xC6\xA4\xB7\xF4\xB0\xFC\xC0\xEF\xC3\xBB\xD3\xD0\xD3\xA2\xD0\xDB\xB5\xC4\xC6\xA4\xB7\xF4";
// （看不出是哪个皮肤） — --installed: the file names do not show the skin
inline constexpr char kSkinNotShown[] = "\xA3\xA8\xBF\xB4\xB2\xBB\xB3\xF6\xCA\xC7\xC4\xC4\xB8\xF6\xC6\xA4\xB7\xF4\xA3\xA9";
// 没有找到这样的皮肤 — --list TEXT matched nothing
inline constexpr char kNoSkinMatches[] = "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xD5\xE2\xD1\xF9\xB5\xC4\xC6\xA4\xB7\xF4";
// 另一次制作或删除正在改动这个皮肤包，皮肤包没有改动 — --remove found the pack's lock taken
inline constexpr char kPackInUse[] = "\xC1\xED\xD2\xBB\xB4\xCE\xD6\xC6\xD7\xF7\xBB\xF2\xC9\xBE\xB3\xFD\xD5\xFD\xD4\xDA\xB8\xC4\xB6\xAF\xD5\xE2\xB8\xF6\xC6\xA4\xB7\xF4\xB0\xFC\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xC3\xBB\xD3\xD0\xB8\xC4\xB6\xAF";
// 无法创建锁文件，皮肤包没有改动： — the pack's lock file could not be made; its path follows
inline constexpr char kLockFileNotCreated[] = "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xCB\xF8\xCE\xC4\xBC\xFE\xA3\xAC\xC6\xA4\xB7\xF4\xB0\xFC\xC3\xBB\xD3\xD0\xB8\xC4\xB6\xAF\xA3\xBA";

}  // namespace skinpack::messages
