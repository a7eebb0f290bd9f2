// GBK <-> UTF-16 at the Windows seam. The program's texts are GBK whatever
// the system's ANSI code page, so every call goes to the wide-character API
// through code page 936 instead of the ANSI entry points.
#pragma once

#include <string>

namespace platform::win32 {

inline constexpr unsigned kGbkCodePage = 936;

// GBK bytes to UTF-16; a byte sequence that is not GBK becomes '?'.
std::wstring Widen(const std::string& gbk);
// A GBK path for the wide file calls: as Widen, and a path too long for the
// 260-character limit becomes an absolute one in the \\?\ form.
std::wstring WidePath(const std::string& gbk);
// UTF-16 to GBK; a character GBK cannot hold becomes '?' (never a look-alike).
std::string Narrow(const std::wstring& wide);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(const std::wstring& wide);
// UTF-8 to UTF-16; a malformed sequence becomes '?'.
std::wstring Utf8ToWide(const std::string& utf8);

}  // namespace platform::win32
