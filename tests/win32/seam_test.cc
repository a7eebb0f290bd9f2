// The Windows seam against the system itself: names travel as GBK through
// code page 936 whatever the ANSI code page is, and the file calls keep the
// results the primitives count on.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/files.h"
#include "platform/platform.h"
#include "platform/win32/win32_api.h"
#include "support/test_support.h"
#include "support/transfer_cases.h"

#include <winioctl.h>

namespace skinpack {
namespace {

using testing::Gbk;
using testing::ReadTestFile;
using testing::ScratchFolder;
using testing::WriteTestFile;

std::wstring Wide(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// The scratch folder as the wide API names it.
std::wstring WidePath(const Text& gbk) { return Wide(platform::GbkToUtf8(gbk)); }

TEST(Win32Seam, ChineseNamesAreGbkWhateverTheCodePage) {
  ScratchFolder scratch;
  const Text name = Gbk("英雄联盟.txt");
  ASSERT_TRUE(WriteTestFile(scratch / name, "x"));
  // The system sees the real characters, not the GBK bytes read in another
  // code page.
  EXPECT_NE(GetFileAttributesW((WidePath(scratch.path()) + Wide("英雄联盟.txt")).c_str()),
            INVALID_FILE_ATTRIBUTES);
  FindHandle handle;
  EXPECT_EQ(FindFiles(scratch / "*.txt", handle), name);
  EXPECT_TRUE(FileExists(scratch / name));
  EXPECT_EQ(platform::GbkToUtf8(Gbk("皮肤包制作")), "皮肤包制作");
  EXPECT_EQ(platform::Utf8ToGbk("皮肤包制作"), Gbk("皮肤包制作"));
}

TEST(Win32Seam, NameOutsideGbkNeverOpensAnotherFile) {
  ScratchFolder scratch;
  // U+1F600 has no GBK form; the name comes back with '?' in its place.
  const std::wstring folder = WidePath(scratch.path());
  HANDLE created = CreateFileW((folder + L"a\xD83D\xDE00.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) {
    // Wine under a GBK locale keeps names in GBK on disk: no such name there.
    GTEST_SKIP() << "this file system cannot hold the name";
  }
  CloseHandle(created);
  ASSERT_TRUE(WriteTestFile(scratch / "ab.txt", "other"));
  FindHandle handle;
  Text found;
  for (Text name = FindFiles(scratch / "a*.txt", handle); !name.empty();
       name = FindFiles("", handle)) {
    if (name != "ab.txt") found = name;
  }
  EXPECT_EQ(found, "a?.txt");
  EXPECT_TRUE(ReadWholeFile(scratch / found).empty());
  EXPECT_EQ(platform::Utf8ToGbk("a\xF0\x9F\x98\x80"), "a?");
  EXPECT_EQ(platform::GbkToUtf8(std::string("a\xFF", 2)), "a?");
}

// The primitives' own cases again, under each code page the suite runs.
TEST(Win32Seam, RenameNeverReplacesCopyDoes) {
  testing::ExpectTransfers(testing::Transfer::kRename);
  testing::ExpectTransfers(testing::Transfer::kCopy);
}

TEST(Win32Seam, FolderPathIsCreatedLevelByLevel) {
  ScratchFolder scratch;
  EXPECT_TRUE(platform::CreateDirectoryPath(scratch / Gbk("一\\二//三\\文件")));
  EXPECT_EQ(platform::Inspect(scratch / Gbk("一\\二\\三")), platform::EntryKind::kDirectory);
  // The last component has no separator after it: it is a file name.
  EXPECT_EQ(platform::Inspect(scratch / Gbk("一\\二\\三\\文件")), platform::EntryKind::kMissing);
  ASSERT_TRUE(WriteTestFile(scratch / "file", "x"));
  EXPECT_FALSE(platform::CreateDirectoryPath(scratch / "file\\below\\"));
}

TEST(Win32Seam, PathsPastTheOldLimitWork) {
  ScratchFolder scratch;
  Text folder = scratch / "deep\\";
  while (folder.size() < 300) folder += Gbk("很长的文件夹名称_a_rather_long_folder\\");
  ASSERT_TRUE(platform::CreateDirectoryPath(folder));
  EXPECT_EQ(platform::Inspect(folder), platform::EntryKind::kDirectory);
  ASSERT_TRUE(WriteTestFile(folder + "file.txt", "long"));
  EXPECT_EQ(ReadTestFile(folder + "file.txt"), "long");
  EXPECT_TRUE(FileExists(folder + "*.txt"));
  EXPECT_TRUE(RenameFile(folder + "file.txt", folder + "renamed.txt"));
  EXPECT_TRUE(CopyFileTo(folder + "renamed.txt", folder + "copy.txt"));
  EXPECT_EQ(ReadTestFile(folder + "copy.txt"), "long");
  bool held = true;
  EXPECT_NE(platform::TryLockFile(folder + "pack.zip.lock", &held), nullptr);
  EXPECT_TRUE(DeleteDirectoryTree(scratch / "deep"));
  EXPECT_EQ(platform::Inspect(scratch / "deep"), platform::EntryKind::kMissing);
}

TEST(Win32Seam, IniValueLandsBesideRelativePathAsGbk) {
  ScratchFolder scratch;
  const Text previous = platform::CurrentDirectory();
  ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
  const bool written = WriteIniValue("skins.ini", Gbk("皮肤"), "Jinx[1]", Gbk("黑帮狂花 金克丝"));
  const bool replaced = WriteIniValue("skins.ini", Gbk("皮肤"), "jinx[1]", Gbk("金克丝"));
  const bool added = WriteIniValue("skins.ini", "Other", "k", "v");
  platform::SetCurrentDirectory(previous);
  EXPECT_TRUE(written && replaced && added);
  // In the current folder, not the Windows folder; GBK bytes whatever the
  // code page; a key matched without regard to case is replaced in place.
  const std::string content = ReadTestFile(scratch / "skins.ini");
  EXPECT_NE(content.find(Gbk("[皮肤]")), std::string::npos) << content;
  EXPECT_NE(content.find(Gbk("=金克丝")), std::string::npos) << content;
  EXPECT_EQ(content.find(Gbk("黑帮狂花")), std::string::npos) << content;
  EXPECT_NE(content.find("[Other]"), std::string::npos) << content;
}

TEST(Win32Seam, NativePathIsTheUtf8NameLibzipOpens) {
  EXPECT_EQ(platform::NativePath(Gbk("C:\\英雄联盟\\Game\\Characters.zip")),
            "C:\\英雄联盟\\Game\\Characters.zip");
}

TEST(Win32Seam, SystemFolders) {
  const Text temp = platform::TempDirectory();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_EQ(platform::Inspect(temp), platform::EntryKind::kDirectory);
  const Text program = platform::ProgramDirectory();
  ASSERT_FALSE(program.empty());
  EXPECT_NE(program.back(), '\\');
  EXPECT_EQ(platform::Inspect(program + "\\win32_tests.exe"), platform::EntryKind::kFile);
}

// Makes `link` a junction to `target`; false where the file system (or Wine)
// offers none.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target;
  const std::size_t name_bytes = substitute.size() * sizeof(wchar_t);
  // REPARSE_DATA_BUFFER for a mount point: tag, sizes, then the substitute and
  // print names, each zero-terminated.
  std::string buffer(8 + 8 + 2 * (name_bytes + sizeof(wchar_t)), '\0');
  auto put16 = [&](std::size_t at, std::size_t value) {
    buffer[at] = static_cast<char>(value & 0xFF);
    buffer[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, 4);
  put16(4, buffer.size() - 8);
  put16(8, 0);
  put16(10, name_bytes);
  put16(12, name_bytes + sizeof(wchar_t));
  put16(14, 0);
  std::memcpy(buffer.data() + 16, substitute.data(), name_bytes);
  DWORD returned = 0;
  const bool made =
      DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                      static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
  CloseHandle(handle);
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

TEST(Win32Seam, TreeDeletionRemovesJunctionButNotItsTarget) {
  ScratchFolder scratch;
  ASSERT_TRUE(testing::MakeFolders(scratch / "target"));
  ASSERT_TRUE(WriteTestFile(scratch / "target\\keep.txt", "keep"));
  ASSERT_TRUE(testing::MakeFolders(scratch / "tree"));
  ASSERT_TRUE(WriteTestFile(scratch / "tree\\gone.txt", "gone"));
  const std::wstring folder = WidePath(scratch.path());
  if (!MakeJunction(folder + L"tree\\link", folder + L"target")) {
    GTEST_SKIP() << "this file system makes no junctions";
  }
  EXPECT_EQ(platform::Inspect(scratch / "tree\\link"), platform::EntryKind::kLink);
  EXPECT_TRUE(DeleteDirectoryTree(scratch / "tree"));
  EXPECT_EQ(platform::Inspect(scratch / "tree"), platform::EntryKind::kMissing);
  EXPECT_EQ(ReadTestFile(scratch / "target\\keep.txt"), "keep");
}

}  // namespace
}  // namespace skinpack
