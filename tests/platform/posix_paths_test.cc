// The POSIX seam's mapping of Windows-form GBK paths: separators, Wine drive
// letters, letter case, UTF-8 names on disk, links.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "base/files.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::Gbk;
using testing::MakeFolders;
using testing::ReadTestFile;
using testing::ScratchFolder;
using testing::WriteTestFile;

// Sets an environment variable for one test and restores it after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Native (UTF-8) helpers that bypass the seam, to set up and check fixtures.
std::string Native(const ScratchFolder& scratch) { return platform::NativePath(scratch.path()); }

void WriteNative(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadNative(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ExistsNative(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::set<Text> ListAll(const Text& pattern) {
  std::set<Text> names;
  FindHandle handle;
  for (Text name = FindFiles(pattern, handle); !name.empty(); name = FindFiles("", handle)) {
    names.insert(name);
  }
  return names;
}

TEST(PosixPaths, SettingsGoToTheUsersConfigFolder) {
  ScopedEnvironment home("HOME", "/home/player");
  {
    ScopedEnvironment config("XDG_CONFIG_HOME", "/srv/config/");
    EXPECT_EQ(platform::SettingsDirectory(), "/srv/config");
  }
  {
    // A relative value is no base directory; the home's .config stands in.
    ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(platform::SettingsDirectory(), "/home/player/.config");
  }
  EXPECT_TRUE(platform::FixedDriveRoots().empty());
}

TEST(PosixPaths, SeparatorsMixAndRunsCountAsOne) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeFolders(scratch / "a\\b"));
  ASSERT_TRUE(WriteTestFile(scratch / "a\\b\\c.txt", "c"));
  for (const Text& path : {scratch / "a\\b\\c.txt", scratch / "a/b/c.txt",
                           scratch / "a\\\\\\b//c.txt", scratch / "a\\.\\b\\..\\b\\c.txt"}) {
    EXPECT_EQ(ReadTestFile(path), "c") << path;
  }
  EXPECT_EQ(platform::NativePath(scratch / "a\\\\b\\c.txt"), Native(scratch) + "a/b/c.txt");
}

TEST(PosixPaths, TrailByteBackslashIsNoSeparator) {
  // 表 is B1 ED; \x95\x5C is a character whose trail byte is "\".
  ScratchFolder scratch;
  const Text name = "\x95\x5C.txt";
  const std::string utf8 = platform::GbkToUtf8(name);
  ASSERT_EQ(utf8.find('\\'), std::string::npos);
  ASSERT_TRUE(WriteTestFile(scratch / name, "t"));
  EXPECT_TRUE(ExistsNative(Native(scratch) + utf8));
  EXPECT_EQ(ListAll(scratch / "*.txt"), (std::set<Text>{name}));
}

TEST(PosixPaths, LetterCaseIsFoundAsWindowsFindsIt) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeFolders(scratch / "Game\\DATA\\Characters\\Jinx"));
  ASSERT_TRUE(WriteTestFile(scratch / "Game\\DATA\\Characters\\Jinx\\Jinx.skn", "skn"));
  EXPECT_EQ(ReadTestFile(scratch / "game\\data\\CHARACTERS\\jinx\\JINX.SKN"), "skn");
  EXPECT_TRUE(FileExists(scratch / "GAME\\Data"));

  // Writing through another spelling lands in the existing folder and file.
  ASSERT_TRUE(WriteWholeFile(scratch / "game\\data\\new.txt", testing::AsBytes("n")));
  EXPECT_EQ(ReadNative(Native(scratch) + "Game/DATA/new.txt"), "n");
  ASSERT_TRUE(WriteWholeFile(scratch / "GAME\\DATA\\NEW.TXT", testing::AsBytes("N")));
  EXPECT_EQ(ReadNative(Native(scratch) + "Game/DATA/new.txt"), "N");
  EXPECT_FALSE(ExistsNative(Native(scratch) + "Game/DATA/NEW.TXT"));
  EXPECT_FALSE(ExistsNative(Native(scratch) + "game"));

  // Only ASCII letters fold: the full-width Ａ (A3 C1) is not the full-width ａ.
  ASSERT_TRUE(WriteTestFile(scratch / Gbk("Ａ.txt"), "w"));
  EXPECT_FALSE(FileExists(scratch / Gbk("ａ.txt")));
}

TEST(PosixPaths, AnExactSpellingWinsOverAnotherLetterCase) {
  // Two folders that Windows could not hold side by side: a path spelled
  // exactly as one of them names that one; any other spelling takes the
  // first in byte order ("Skins" before "skins").
  ScratchFolder scratch;
  const std::string native = Native(scratch);
  ASSERT_EQ(mkdir((native + "Skins").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((native + "skins").c_str(), 0755), 0);
  WriteNative(native + "Skins/a.dds", "upper a");
  WriteNative(native + "skins/a.dds", "lower a");
  WriteNative(native + "skins/b.dds", "lower b");
  struct Case {
    Text path;
    std::string native;  // relative to the scratch folder
  } cases[] = {
      {"Skins\\a.dds", "Skins/a.dds"}, {"skins\\a.dds", "skins/a.dds"},
      {"skins\\A.DDS", "skins/a.dds"}, {"SKINS\\a.dds", "Skins/a.dds"},
      {"skins\\b.dds", "skins/b.dds"}, {"Skins\\b.dds", "Skins/b.dds"},  // new in "Skins"
      {"SKINS\\B.DDS", "Skins/B.DDS"}, {"skins\\new\\c.dds", "skins/new/c.dds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::NativePath(scratch / c.path), native + c.native) << c.path;
  }
  EXPECT_EQ(ReadTestFile(scratch / "SKINS\\A.dds"), "upper a");
  EXPECT_EQ(ReadTestFile(scratch / "skins\\A.dds"), "lower a");
}

TEST(PosixPaths, RenameTreatsAnotherLetterCaseAsExisting) {
  ScratchFolder scratch;
  ASSERT_TRUE(WriteTestFile(scratch / "base.dds", "base"));
  ASSERT_TRUE(WriteTestFile(scratch / "skin.dds", "skin"));
  EXPECT_FALSE(RenameFile(scratch / "skin.dds", scratch / "BASE.DDS"));
  EXPECT_EQ(ReadNative(Native(scratch) + "base.dds"), "base");
  EXPECT_EQ(ReadNative(Native(scratch) + "skin.dds"), "skin");
  EXPECT_FALSE(ExistsNative(Native(scratch) + "BASE.DDS"));

  // Changing only the letter case of one entry is a rename of that entry.
  EXPECT_TRUE(RenameFile(scratch / "skin.dds", scratch / "Skin.dds"));
  EXPECT_EQ(ReadNative(Native(scratch) + "Skin.dds"), "skin");
  EXPECT_FALSE(ExistsNative(Native(scratch) + "skin.dds"));
}

TEST(PosixPaths, ALookupScopeSeesEverythingItsThreadChanges) {
  // Inside a scope a folder is listed once; from then on the listing must
  // follow every file and folder the seam creates, moves and deletes, or a
  // lookup in another letter case would miss a file or make a second one.
  ScratchFolder scratch;
  const std::string native = Native(scratch);
  ASSERT_TRUE(MakeFolders(scratch / "Out"));
  platform::LookupScope scope;
  EXPECT_FALSE(FileExists(scratch / "OUT\\A.txt"));  // lists the scratch folder and Out

  ASSERT_TRUE(WriteTestFile(scratch / "Out\\a.txt", "a"));
  EXPECT_EQ(ReadTestFile(scratch / "OUT\\A.TXT"), "a");
  ASSERT_TRUE(WriteTestFile(scratch / "out\\A.TXT", "A"));  // the same file again
  EXPECT_EQ(ReadNative(native + "Out/a.txt"), "A");
  EXPECT_FALSE(ExistsNative(native + "Out/A.TXT"));

  ASSERT_TRUE(RenameFile(scratch / "Out\\a.txt", scratch / "Out\\b.txt"));
  EXPECT_FALSE(FileExists(scratch / "OUT\\A.TXT"));
  EXPECT_EQ(ReadTestFile(scratch / "OUT\\B.TXT"), "A");
  ASSERT_TRUE(platform::DeleteFile(scratch / "out\\B.txt"));
  EXPECT_FALSE(FileExists(scratch / "OUT\\b.txt"));
  ASSERT_TRUE(WriteTestFile(scratch / "c.txt", "c"));
  ASSERT_TRUE(CopyFileTo(scratch / "c.txt", scratch / "Out\\c.txt"));
  EXPECT_TRUE(FileExists(scratch / "OUT\\C.TXT"));

  // A folder that goes and comes back in another letter case.
  ASSERT_TRUE(DeleteDirectoryTree(scratch / "Out"));
  EXPECT_FALSE(FileExists(scratch / "OUT\\C.TXT"));
  ASSERT_TRUE(MakeFolders(scratch / "out\\New"));
  ASSERT_TRUE(WriteTestFile(scratch / "OUT\\NEW\\d.txt", "d"));
  EXPECT_EQ(ReadNative(native + "out/New/d.txt"), "d");
  EXPECT_EQ(ReadTestFile(scratch / "Out\\new\\D.TXT"), "d");
  EXPECT_FALSE(ExistsNative(native + "Out"));
}

TEST(PosixPaths, GbkTextsNameUtf8FilesOnDisk) {
  ScratchFolder scratch;
  const std::string folder = Native(scratch);
  ASSERT_EQ(mkdir((folder + "英雄联盟").c_str(), 0777), 0);
  WriteNative(folder + "英雄联盟/金克丝.txt", "jinx");

  EXPECT_TRUE(FileExists(scratch / Gbk("英雄联盟")));
  EXPECT_EQ(ReadTestFile(scratch / Gbk("英雄联盟\\金克丝.txt")), "jinx");
  EXPECT_EQ(ListAll(scratch / Gbk("英雄联盟\\*.*")), (std::set<Text>{Gbk("金克丝.txt")}));
  // "?" stands for one character, a double-byte one included.
  EXPECT_EQ(ListAll(scratch / Gbk("英雄联盟\\???.txt")), (std::set<Text>{Gbk("金克丝.txt")}));
  EXPECT_EQ(ListAll(scratch / Gbk("英雄联盟\\??.txt")), (std::set<Text>{}));

  ASSERT_TRUE(WriteTestFile(scratch / Gbk("英雄联盟\\皮肤.ini"), "p"));
  EXPECT_EQ(ReadNative(folder + "英雄联盟/皮肤.ini"), "p");
}

TEST(PosixPaths, NamesGbkCannotHoldNeverMatchAnotherFile) {
  ScratchFolder scratch;
  const std::string folder = Native(scratch);
  WriteNative(folder + "a😀.txt", "emoji");
  WriteNative(folder + std::string("b\xFF\xFE.txt"), "not utf-8");
  WriteNative(folder + "a_.txt", "plain");

  // Listed with "?" in place of what GBK cannot spell.
  EXPECT_EQ(ListAll(scratch / "*.txt"), (std::set<Text>{"a?.txt", "b??.txt", "a_.txt"}));
  // Such a listed name names nothing: no read, rename or delete reaches the file.
  EXPECT_TRUE(ReadWholeFile(scratch / "a?.txt").empty());
  EXPECT_FALSE(RenameFile(scratch / "a?.txt", scratch / "c.txt"));
  EXPECT_FALSE(platform::DeleteFile(scratch / "a?.txt"));
  EXPECT_FALSE(WriteWholeFile(scratch / "a?.txt", testing::AsBytes("x")));
  EXPECT_EQ(ReadNative(folder + "a😀.txt"), "emoji");
  EXPECT_EQ(ReadNative(folder + "a_.txt"), "plain");
  // Bytes that are no GBK name nothing either.
  EXPECT_TRUE(ReadWholeFile(scratch / "\xFF\xFF.txt").empty());

  // A tree holding such names is emptied as far as Windows could empty it:
  // the rest goes, the folder stays, and nothing crashes.
  ASSERT_EQ(mkdir((folder + "tree").c_str(), 0777), 0);
  WriteNative(folder + "tree/x😀", "e");
  WriteNative(folder + "tree/y", "y");
  EXPECT_FALSE(DeleteDirectoryTree(scratch / "tree"));
  EXPECT_TRUE(ExistsNative(folder + "tree/x😀"));
  EXPECT_FALSE(ExistsNative(folder + "tree/y"));
}

TEST(PosixPaths, DriveLettersGoThroughWineDosdevices) {
  ScratchFolder scratch;
  const std::string prefix = Native(scratch) + "prefix";
  const std::string drive = Native(scratch) + "drive_e";
  ASSERT_EQ(mkdir(prefix.c_str(), 0777), 0);
  ASSERT_EQ(mkdir((prefix + "/dosdevices").c_str(), 0777), 0);
  ASSERT_EQ(symlink(drive.c_str(), (prefix + "/dosdevices/e:").c_str()), 0);
  ASSERT_TRUE(MakeFolders(scratch / Gbk("drive_e\\Program Files\\英雄联盟\\Game")));
  ASSERT_TRUE(
      WriteTestFile(scratch / Gbk("drive_e\\Program Files\\英雄联盟\\Game\\Characters.zip"), "PK"));
  ScopedEnvironment wine_prefix("WINEPREFIX", prefix);

  const Text game = Gbk("E:\\Program Files\\英雄联盟\\");
  EXPECT_TRUE(FileExists(game + "Game\\Characters.zip"));
  EXPECT_TRUE(FileExists(Gbk("e:/program files/英雄联盟/game/characters.zip")));
  EXPECT_FALSE(FileExists(Gbk("F:\\Program Files\\英雄联盟\\Game\\Characters.zip")));
  EXPECT_EQ(ListAll("E:\\*.*"), (std::set<Text>{}));  // only a folder there
  EXPECT_TRUE(WriteWholeFile(game + "Game\\skinbase.zip", testing::AsBytes("zip")));
  EXPECT_EQ(ReadNative(drive + "/Program Files/英雄联盟/Game/skinbase.zip"), "zip");

  // Drive roots are never deleted, however they are written.
  for (const char* root : {"E:", "E:\\", "e:/", "  E:\\\\", "E:\\Program Files\\..", "E:\\.."}) {
    EXPECT_FALSE(DeleteDirectoryTree(root)) << root;
  }
  EXPECT_EQ(ReadNative(drive + "/Program Files/英雄联盟/Game/Characters.zip"), "PK");

  // Without WINEPREFIX the prefix is ~/.wine.
  unsetenv("WINEPREFIX");
  ScopedEnvironment home("HOME", Native(scratch) + "home");
  ASSERT_TRUE(MakeFolders(scratch / "home\\.wine\\dosdevices"));
  ASSERT_EQ(symlink(drive.c_str(), (Native(scratch) + "home/.wine/dosdevices/e:").c_str()), 0);
  EXPECT_TRUE(FileExists(game + "Game\\Characters.zip"));
}

TEST(PosixPaths, DeletingATreeNeverFollowsLinks) {
  ScratchFolder scratch;
  const std::string folder = Native(scratch);
  ASSERT_TRUE(MakeFolders(scratch / "outside\\deep"));
  ASSERT_TRUE(WriteTestFile(scratch / "outside\\deep\\keep.txt", "keep"));
  ASSERT_TRUE(WriteTestFile(scratch / "outside\\file.txt", "file"));
  ASSERT_TRUE(MakeFolders(scratch / "Work\\sub"));
  ASSERT_EQ(symlink((folder + "outside").c_str(), (folder + "Work/sub/folder_link").c_str()), 0);
  ASSERT_EQ(symlink((folder + "outside/file.txt").c_str(), (folder + "Work/file_link").c_str()), 0);
  ASSERT_EQ(symlink((folder + "nowhere").c_str(), (folder + "Work/broken_link").c_str()), 0);

  EXPECT_TRUE(DeleteDirectoryTree(scratch / "Work"));
  EXPECT_FALSE(ExistsNative(folder + "Work"));
  EXPECT_EQ(ReadNative(folder + "outside/deep/keep.txt"), "keep");
  EXPECT_EQ(ReadNative(folder + "outside/file.txt"), "file");

  // A link in place of the folder itself goes as a link.
  ASSERT_EQ(symlink((folder + "outside").c_str(), (folder + "Characterskin").c_str()), 0);
  EXPECT_TRUE(DeleteDirectoryTree(scratch / "Characterskin\\"));
  EXPECT_FALSE(ExistsNative(folder + "Characterskin"));
  EXPECT_EQ(ReadNative(folder + "outside/deep/keep.txt"), "keep");
}

TEST(PosixPaths, FilesMoveToAnotherFileSystemFoldersDoNot) {
  struct stat shm;
  if (stat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode)) GTEST_SKIP() << "no /dev/shm";
  ScratchFolder here;
  std::optional<ScratchFolder> there;
  {
    ScopedEnvironment temp("TMPDIR", "/dev/shm");
    there.emplace();
  }
  struct stat a, b;
  ASSERT_EQ(stat(Native(here).c_str(), &a), 0);
  ASSERT_EQ(stat(Native(*there).c_str(), &b), 0);
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";

  ASSERT_TRUE(WriteTestFile(here / "skin.bnk", "bank"));
  ASSERT_TRUE(WriteTestFile(*there / "taken.bnk", "taken"));
  EXPECT_FALSE(RenameFile(here / "skin.bnk", *there / "taken.bnk"));
  EXPECT_EQ(ReadTestFile(*there / "taken.bnk"), "taken");
  EXPECT_EQ(ReadTestFile(here / "skin.bnk"), "bank");

  EXPECT_TRUE(RenameFile(here / "skin.bnk", *there / "base.bnk"));
  EXPECT_EQ(ReadTestFile(*there / "base.bnk"), "bank");
  EXPECT_FALSE(FileExists(here / "skin.bnk"));

  ASSERT_TRUE(MakeFolders(here / "Skin01"));
  EXPECT_FALSE(RenameFile(here / "Skin01", *there / "Skin01"));
  EXPECT_TRUE(FileExists(here / "Skin01"));
}

TEST(PosixPaths, WritesNeverGoThroughALinkAtThePath) {
  ScratchFolder scratch;
  const std::string folder = Native(scratch);
  WriteNative(folder + "target.txt", "target");
  ASSERT_EQ(symlink((folder + "target.txt").c_str(), (folder + "link.txt").c_str()), 0);

  EXPECT_FALSE(WriteWholeFile(scratch / "link.txt", testing::AsBytes("x")));
  EXPECT_EQ(ReadNative(folder + "target.txt"), "target");

  // A copy onto a link replaces the link with a file.
  ASSERT_TRUE(WriteTestFile(scratch / "source.txt", "source"));
  EXPECT_TRUE(CopyFileTo(scratch / "source.txt", scratch / "link.txt"));
  EXPECT_EQ(ReadNative(folder + "target.txt"), "target");
  EXPECT_EQ(ReadNative(folder + "link.txt"), "source");
  struct stat info;
  ASSERT_EQ(lstat((folder + "link.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST(PosixPaths, SearchMatchesLikeWindows) {
  ScratchFolder scratch;
  for (const char* name : {"Skin01.dds", "skin02.DDS", "readme", "a.b.c", "x.dds.bak"}) {
    ASSERT_TRUE(WriteTestFile(scratch / name, ""));
  }
  struct Case {
    Text mask;
    std::set<Text> names;
  } cases[] = {
      {"*.dds", {"Skin01.dds", "skin02.DDS"}},
      {"SKIN0?.dds", {"Skin01.dds", "skin02.DDS"}},
      {"*", {"Skin01.dds", "skin02.DDS", "readme", "a.b.c", "x.dds.bak"}},
      {"*.*", {"Skin01.dds", "skin02.DDS", "readme", "a.b.c", "x.dds.bak"}},
      {"readme.*", {"readme"}},
      {"*.c", {"a.b.c"}},
      {"*dds*", {"Skin01.dds", "skin02.DDS", "x.dds.bak"}},
      {"?", {}},
      {"readme", {"readme"}},
      {"READ*", {"readme"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListAll(scratch / c.mask), c.names) << c.mask;

  // "." and ".." come first-class from the search, flagged as folders.
  platform::FoundEntry entry;
  auto search = platform::FindFirst(scratch / "..", &entry);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(entry.name, "..");
  EXPECT_TRUE(entry.is_directory);
  // A pattern that ends in a separator finds nothing, as FindFirstFileA.
  EXPECT_EQ(platform::FindFirst(scratch.path(), &entry), nullptr);
}

// The INI writer imitates WritePrivateProfileStringA: sections and keys match
// in any letter case, a value is replaced in place, and every other line of
// the file stays as it is.
TEST(PosixIni, CreatesAndUpdatesInPlace) {
  ScratchFolder scratch;
  const Text path = scratch / "store.ini";
  EXPECT_TRUE(WriteIniValue(path, "Skin_Number", "Jinx", "3"));
  EXPECT_EQ(ReadTestFile(path), "[Skin_Number]\r\nJinx=3\r\n");

  EXPECT_TRUE(WriteIniValue(path, "Skin_Number", "Annie", "10"));
  EXPECT_TRUE(WriteIniValue(path, "Other", "k", "v"));
  EXPECT_TRUE(WriteIniValue(path, "skin_number", "JINX", "4"));  // case-insensitive match
  EXPECT_EQ(ReadTestFile(path), "[Skin_Number]\r\nJINX=4\r\nAnnie=10\r\n[Other]\r\nk=v\r\n");

  // Other lines stay as they are, blanks and comments included; the key is
  // added after the last line of its section.
  ASSERT_TRUE(WriteTestFile(path, "; note\n[A]\n  x = 1 \n\n[B]\ny=2"));
  EXPECT_TRUE(WriteIniValue(path, "A", "X", "9"));
  EXPECT_TRUE(WriteIniValue(path, "A", "z", "3"));
  EXPECT_TRUE(WriteIniValue(path, "B", "w", "5"));
  EXPECT_EQ(ReadTestFile(path), "; note\n[A]\nX=9\nz=3\r\n\n[B]\ny=2\r\nw=5\r\n");
}

TEST(PosixSystem, TempFolderAndProgramFolder) {
  {
    ScopedEnvironment temp("TMPDIR", "/var/tmp//");
    EXPECT_EQ(platform::TempDirectory(), "/var/tmp\\");
  }
  {
    ScopedEnvironment temp("TMPDIR", "");
    EXPECT_EQ(platform::TempDirectory(), "/tmp\\");
  }
  {
    ScopedEnvironment temp("TMPDIR", "/tmp/英雄");
    EXPECT_EQ(platform::TempDirectory(), Gbk("/tmp/英雄\\"));
  }
  {
    // A folder GBK cannot spell would name nothing: /tmp is taken instead.
    ScopedEnvironment temp("TMPDIR", "/tmp/😀");
    EXPECT_EQ(platform::TempDirectory(), "/tmp\\");
  }

  char executable[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", executable, sizeof executable - 1), 0);
  const std::string native(executable);
  EXPECT_EQ(platform::GbkToUtf8(RunDirectory()), native.substr(0, native.rfind('/')));
}

TEST(PosixSystem, CurrentDirectoryAndLibraries) {
  ScratchFolder scratch;
  const Text before = platform::CurrentDirectory();
  ASSERT_TRUE(MakeFolders(scratch / Gbk("当前")));
  ASSERT_TRUE(platform::SetCurrentDirectory(scratch / Gbk("当前")));
  EXPECT_EQ(platform::CurrentDirectory(), Gbk(Native(scratch) + "当前"));
  ASSERT_TRUE(WriteTestFile(".\\Lzma.dll", "not a library"));
  EXPECT_EQ(platform::LoadDynamicLibrary(".\\Lzma.dll"), nullptr);
  EXPECT_EQ(platform::LoadDynamicLibrary("Lzma.dll"), nullptr);
  EXPECT_EQ(platform::LoadDynamicLibrary(".\\missing.dll"), nullptr);
  ASSERT_TRUE(platform::SetCurrentDirectory(before));
}

TEST(PosixSystem, EncodingRoundTripsAndMarksWhatCannotConvert) {
  EXPECT_EQ(platform::GbkToUtf8(Gbk("英雄联盟")), "英雄联盟");
  EXPECT_EQ(platform::Utf8ToGbk("a😀b"), "a?b");
  // 0xFF is no lead byte in GBK: each one is a character that cannot convert,
  // as the Windows seam has it.
  EXPECT_EQ(platform::GbkToUtf8("a\xFF\xFF"
                                "b"),
            "a??b");
  EXPECT_EQ(platform::GbkToUtf8("\xA1\xA1"), "\u3000");
  EXPECT_EQ(platform::Utf8ToGbk(""), "");
}

}  // namespace
}  // namespace skinpack

#endif  // _WIN32
