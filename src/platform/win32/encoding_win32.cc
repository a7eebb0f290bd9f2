#include "platform/win32/win32_api.h"

#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace win32 {
namespace {

// Converts a whole text; false when a sequence is invalid in the code page.
bool ToWideStrict(unsigned code_page, const char* data, int size, std::wstring* out) {
  out->clear();
  if (size == 0) return true;
  const int length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data, size, nullptr, 0);
  if (length <= 0) return false;
  out->resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data, size, out->data(), length) ==
         length;
}

std::size_t GbkCharacterLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  return lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

}  // namespace

std::wstring Widen(const std::string& gbk) {
  std::wstring wide;
  if (ToWideStrict(kGbkCodePage, gbk.data(), static_cast<int>(gbk.size()), &wide)) return wide;
  // Some sequence is not GBK: convert character by character so that only the
  // bad ones become '?'.
  wide.clear();
  std::wstring piece;
  for (std::size_t at = 0; at < gbk.size();) {
    const std::size_t length = GbkCharacterLength(gbk, at);
    if (ToWideStrict(kGbkCodePage, gbk.data() + at, static_cast<int>(length), &piece)) {
      wide += piece;
    } else {
      wide += L'?';
    }
    at += length;
  }
  return wide;
}

std::wstring WidePath(const std::string& gbk) {
  std::wstring wide = Widen(gbk);
  // Short paths go as they are: the system's own rules (a relative path, runs
  // of separators, "/") apply to them unchanged.
  constexpr std::size_t kShortLimit = 240;
  if (wide.size() < kShortLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // The \\?\ form takes paths up to 32,767 characters but no relative parts,
  // "/" or runs of separators: the system's own full path has none of them.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
  return L"\\\\?\\" + full;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  // GBK has no character outside the basic plane: a surrogate pair is one
  // character that becomes one '?', not two.
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    wide += pair ? L'?' : text[i];
    if (pair) ++i;
  }
  const int size = static_cast<int>(wide.size());
  // No best-fit mapping: a character GBK lacks must not turn into a look-alike
  // that names a different file.
  const int length = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                         nullptr, 0, "?", nullptr);
  if (length <= 0) return {};
  std::string gbk(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, gbk.data(), length,
                      "?", nullptr);
  return gbk;
}

std::string WideToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring Utf8ToWide(const std::string& utf8) {
  std::wstring wide;
  if (ToWideStrict(CP_UTF8, utf8.data(), static_cast<int>(utf8.size()), &wide)) return wide;
  // Malformed UTF-8: let the system put U+FFFD in, then make those '?'.
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return {};
  wide.assign(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  for (wchar_t& character : wide) {
    if (character == 0xFFFD) character = L'?';
  }
  return wide;
}

}  // namespace win32

std::string GbkToUtf8(const Text& gbk) { return win32::WideToUtf8(win32::Widen(gbk)); }

Text Utf8ToGbk(const std::string& utf8) { return win32::Narrow(win32::Utf8ToWide(utf8)); }

}  // namespace platform
