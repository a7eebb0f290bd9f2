// Folders of the process, the clock, INI writes and DLL loading on Windows.
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {

using win32::Narrow;
using win32::Widen;

// Owns one module handle from LoadLibraryW and frees it on destruction; copying is deleted so that
// each load is freed exactly once.
class Win32Library final : public DynamicLibrary {
 public:
  explicit Win32Library(HMODULE module) : module_(module) {}
  ~Win32Library() override { FreeLibrary(module_); }
  Win32Library(const Win32Library&) = delete;
  Win32Library& operator=(const Win32Library&) = delete;

  // Null when the module exports no such name; the caller casts the pointer to the function type
  // it expects.
  void* Symbol(const char* name) override {
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

// ---- INI editing on GBK bytes ----------------------------------------------
// WritePrivateProfileStringW writes a new file in the ANSI code page, which
// loses Chinese text on a system whose code page is not GBK. There the seam
// edits the file itself, with the same rules for what it finds and where it
// adds.

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

// Strips only spaces and tabs, so "  a b\t" gives "a b"; carriage returns are removed earlier,
// when the lines are split.
std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Compares without regard to letter case, using the invariant locale. Explicit lengths mean the
// whole of both strings is compared.
bool SameName(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// "[name]" gives name; anything else gives false.
bool SectionName(const std::string& line, std::string* name) {
  const std::string trimmed = Trimmed(line);
  // Text after the closing bracket is ignored, so "[ Main ] ; note" gives "Main".
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  const std::size_t close = trimmed.find(']');
  if (close == std::string::npos) return false;
  *name = Trimmed(trimmed.substr(1, close - 1));
  return true;
}

// Any line with an '=' counts as a key line; the name is the trimmed text before the first '='.
bool KeyName(const std::string& line, std::string* name) {
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  *name = Trimmed(line.substr(0, equals));
  return true;
}

// A missing file counts as success, with empty content and exists set to false. Other writers are
// shut out while the file is read in 4096-byte pieces until Read returns 0.
bool ReadAll(const Text& path, std::string* content, bool* exists) {
  *exists = Inspect(path) != EntryKind::kMissing;
  content->clear();
  if (!*exists) return true;
  std::unique_ptr<File> file = OpenForReading(path, ReadSharing::kDenyWriters);
  if (!file) return false;
  char buffer[4096];
  for (;;) {
    const std::int64_t done = file->Read(buffer, sizeof buffer);
    if (done < 0) return false;
    if (done == 0) return true;
    content->append(buffer, static_cast<std::size_t>(done));
  }
}

// Finds the first section whose name matches, then replaces the first matching key in it.
// Otherwise it inserts the key after the section's last non-blank line, or appends a new section.
// The whole file is then rewritten through CreateForWriting, which refuses links.
bool EditIniFile(const Text& path, const Text& section, const Text& key, const Text& value) {
  std::string content;
  bool exists = false;
  if (!ReadAll(path, &content, &exists)) return false;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < content.size();) {
    std::size_t end = content.find('\n', at);
    // The end goes past the newline, so the next line starts after it; a final line without a
    // newline ends at the content's size.
    end = end == std::string::npos ? content.size() : end + 1;
    std::string line = content.substr(at, end - at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
    at = end;
  }
  const std::string wanted_section = Trimmed(section);
  const std::string wanted_key = Trimmed(key);
  // Key and section are trimmed, but the value is written exactly as given.
  const std::string new_line = wanted_key + "=" + value;

  // lines.size() stands for "no such section".
  std::size_t section_line = lines.size();
  std::string name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (SectionName(lines[i], &name) && SameName(name, wanted_section)) {
      section_line = i;
      break;
    }
  }
  if (section_line == lines.size()) {
    // A blank line separates the new section, unless the file is empty or already ends in a blank
    // line.
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + wanted_section + "]");
    lines.push_back(new_line);
  } else {
    std::size_t insert_at = section_line + 1;
    bool replaced = false;
    for (std::size_t i = section_line + 1; i < lines.size(); ++i) {
      if (SectionName(lines[i], &name)) break;
      if (KeyName(lines[i], &name) && SameName(name, wanted_key)) {
        lines[i] = new_line;
        replaced = true;
        break;
      }
      // Blank lines before the next section stay after the new key. With the section at 0, a key
      // at 1, a blank at 2 and the next section at 3, insert_at ends as 2.
      if (!Trimmed(lines[i]).empty()) insert_at = i + 1;
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), new_line);
  }
  std::string output;
  // Every line, the last included, ends in CRLF, whatever the file used before.
  for (const std::string& line : lines) output += line + "\r\n";
  std::unique_ptr<File> file = CreateForWriting(path);
  return file && file->Write(output.data(), output.size());
}

}  // namespace

Text ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the name was cut short, so the buffer doubles and
    // the call repeats.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  return Narrow(path.substr(0, separator));
}

Text CurrentDirectory() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, path.data());
  // The first call counts the terminator and the second does not; a second length of at least size
  // means the directory changed between the calls.
  if (length == 0 || length >= size) return {};
  path.resize(length);
  return Narrow(path);
}

bool SetCurrentDirectory(const Text& path) {
  return !path.empty() && SetCurrentDirectoryW(Widen(path).c_str()) != 0;
}

Text LocalAppDataDirectory() {
  // The variable, as Windows sets it for every user session; Wine does too.
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  // The size includes the terminator, so 1 or less means unset or empty.
  if (length <= 1) return {};
  std::wstring folder(length, L'\0');
  const DWORD written = GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), length);
  if (written == 0 || written >= length) return {};
  folder.resize(written);
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return Narrow(folder);
}

Text SettingsDirectory() {
  // Roaming settings follow the user from machine to machine; Wine sets it too.
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (length <= 1) return {};
  std::wstring folder(length, L'\0');
  const DWORD written = GetEnvironmentVariableW(L"APPDATA", folder.data(), length);
  if (written == 0 || written >= length) return {};
  folder.resize(written);
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return Narrow(folder);
}

std::vector<Text> FixedDriveRoots() {
  std::vector<Text> roots;
  const DWORD drives = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    // Bit n stands for the letter 'A' + n; only fixed drives are kept, each as "X:\".
    if ((drives & (1u << letter)) == 0) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) == DRIVE_FIXED) roots.push_back(Narrow(root));
  }
  return roots;
}

Text TempDirectory() {
  wchar_t path[MAX_PATH + 2];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  // A length above the buffer size is the size that would be needed, and is treated as failure.
  if (length == 0 || length > MAX_PATH + 1) return {};
  Text folder = Narrow(std::wstring(path, length));
  // Every result ends in a backslash, so a file name can be appended directly.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

bool WriteIniValue(const Text& path, const Text& section, const Text& key, const Text& value) {
  if (path.empty() || section.empty() || key.empty()) return false;
  // Only on a GBK code page does the profile function keep Chinese text, so every other code page
  // edits the bytes itself.
  if (GetACP() != win32::kGbkCodePage) return EditIniFile(path, section, key, value);
  // The profile functions look for a bare file name in the Windows folder; a
  // relative path here means the current directory, as for every other file.
  const std::wstring wide = Widen(path);
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  // Full paths of MAX_PATH characters or more are refused.
  if (length == 0 || length >= MAX_PATH) return false;
  return WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(),
                                    Widen(value).c_str(), full) != 0;
}

// GetTickCount wraps after about 49.7 days; from about 24.8 days on, the value comes out negative.
std::int32_t UptimeMs() { return static_cast<std::int32_t>(GetTickCount()); }

// Always false on Windows.
bool BelongsToAnotherUser(const Text& /*path*/) { return false; }

Text UserTag() {
  wchar_t name[256];
  const DWORD length = GetEnvironmentVariableW(L"USERNAME", name, 256);
  // An unset variable, or a name of 256 characters or more, gives an empty tag.
  if (length == 0 || length >= 256) return Text();
  return win32::Narrow(std::wstring(name, length));
}

int ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // Never less than 1.
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const Text& path) {
  if (path.empty()) return nullptr;
  // A damaged file must fail quietly, without a system error box.
  DWORD previous_mode = 0;
  // The error mode is changed only for this thread and restored right after the load, whether or
  // not the load succeeded.
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  HMODULE module = LoadLibraryW(Widen(path).c_str());
  SetThreadErrorMode(previous_mode, nullptr);
  if (module == nullptr) return nullptr;
  return std::make_unique<Win32Library>(module);
}

}  // namespace platform
