// GBK <-> UTF-8 through iconv. The lossy forms write '?' for a character the
// target cannot hold, so a converted name never turns into a different valid
// name; the exact forms refuse such input.
#include <errno.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "base/gbk.h"
#include "platform/posix/posix_internal.h"

namespace platform {
namespace {

std::size_t Utf8SequenceLength(const char* in, std::size_t left) {
  const auto lead = static_cast<unsigned char>(in[0]);
  const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t length = 1;
  while (length < expected && length < left &&
         (static_cast<unsigned char>(in[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

std::size_t GbkCharacterLength(const char* in, std::size_t left) {
  return gbk::IsLeadByte(in[0]) && left >= 2 ? 2 : 1;
}

// An iconv descriptor for one conversion. Opening one costs well under a
// microsecond, and keeping none between calls lets the seam be used from any
// thread and from static destructors alike.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t handle() const { return handle_; }

 private:
  iconv_t handle_;
};

// ASCII is the same in GBK and UTF-8, and most names are ASCII: they need no
// converter at all.
bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Converts input; a character without counterpart becomes '?' when lossy,
// or makes the whole conversion fail when not.
std::optional<std::string> Convert(const char* to, const char* from, const std::string& input,
                                   std::size_t (*character_length)(const char*, std::size_t),
                                   bool lossy) {
  if (IsAscii(input)) return input;
  const Converter converter(to, from);
  if (!converter.valid()) return std::nullopt;
  std::string output;
  char buffer[512];
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  while (in_left > 0) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t done = iconv(converter.handle(), &in, &in_left, &out, &out_left);
    const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
    output.append(buffer, static_cast<std::size_t>(out - buffer));
    if (error == 0 || error == E2BIG) continue;
    if ((error != EILSEQ && error != EINVAL) || !lossy) return std::nullopt;
    const std::size_t skip = character_length(in, in_left);
    in += skip;
    in_left -= skip;
    output += '?';
  }
  return output;
}

}  // namespace

std::string GbkToUtf8(const Text& gbk) {
  return Convert("UTF-8", "GBK", gbk, GbkCharacterLength, true).value_or(std::string());
}

Text Utf8ToGbk(const std::string& utf8) {
  return Convert("GBK", "UTF-8", utf8, Utf8SequenceLength, true).value_or(Text());
}

namespace posix {

std::optional<std::string> GbkToUtf8Exact(const Text& gbk) {
  return Convert("UTF-8", "GBK", gbk, GbkCharacterLength, false);
}

std::optional<Text> Utf8ToGbkExact(const std::string& utf8) {
  return Convert("GBK", "UTF-8", utf8, Utf8SequenceLength, false);
}

}  // namespace posix
}  // namespace platform
