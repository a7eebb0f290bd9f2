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

}  // namespace skinpack::messages
