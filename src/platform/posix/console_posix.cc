#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/console.h"
#include "platform/platform.h"

namespace platform {
namespace {

std::atomic<bool> interrupt_requested{false};

void OnInterrupt(int signal_number) {
  interrupt_requested = true;
  // The next one ends the process: a build that does not stop is never stuck.
  ::signal(signal_number, SIG_DFL);
}

}  // namespace

// Terminals on this side speak UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToGbk(argv[i]));
  return arguments;
}

void WriteText(std::FILE* stream, const std::string& gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

bool SpeaksChinese() {
  // The first one set wins, as it does for the C library's own messages.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return std::string(value).rfind("zh", 0) == 0;
  }
  return false;
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() { return interrupt_requested; }

}  // namespace platform
