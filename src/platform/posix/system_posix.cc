// Clock, processor count and shared libraries on POSIX.
#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/posix/posix_internal.h"

namespace platform {
namespace {

class PosixLibrary : public DynamicLibrary {
 public:
  explicit PosixLibrary(void* handle) : handle_(handle) {}
  ~PosixLibrary() override { dlclose(handle_); }
  PosixLibrary(const PosixLibrary&) = delete;
  PosixLibrary& operator=(const PosixLibrary&) = delete;

  void* Symbol(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::int32_t UptimeMs() {
  timespec now{};
  // GetTickCount counts time since boot, suspended time included.
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
  const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds));
}

bool BelongsToAnotherUser(const Text& path) {
  const std::optional<posix::NativeName> name = posix::Resolve(path);
  if (!name || name->leaf.empty()) return false;
  struct stat info;
  return lstat(name->Full().c_str(), &info) == 0 && info.st_uid != geteuid();
}

Text UserTag() { return std::to_string(static_cast<unsigned long>(getuid())); }

int ProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const Text& path) {
  std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  // A bare name would send dlopen through the library search path; the
  // library is always meant to be the file the path names.
  if (native.find('/') == std::string::npos) native = "./" + native;
  void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::make_unique<PosixLibrary>(handle);
}

}  // namespace platform
