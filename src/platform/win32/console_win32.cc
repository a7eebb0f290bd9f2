#include <io.h>

#include <atomic>

#include "platform/console.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_text.h"

// After <windows.h>, which it builds on.
#include <shellapi.h>

namespace platform {
namespace {

std::atomic<bool> interrupt_requested{false};

BOOL WINAPI OnConsoleControl(DWORD /*event*/) {
  if (interrupt_requested.exchange(true)) return FALSE;  // the second one ends the process
  return TRUE;
}

}  // namespace

// The wide command line, so that the texts are GBK whatever the system's code
// page is.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) {
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < count; ++i) arguments.push_back(win32::Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

void WriteText(std::FILE* stream, const std::string& gbk) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    const std::wstring wide = win32::Widen(gbk);
    std::fflush(stream);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Redirected output keeps the program's own encoding.
  std::fwrite(gbk.data(), 1, gbk.size(), stream);
}

bool SpeaksChinese() { return true; }

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool InterruptRequested() { return interrupt_requested; }

}  // namespace platform
