// Helpers shared by every test area: GBK literals written as UTF-8, and a
// scratch folder under the system temp folder that is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/text.h"

namespace skinpack::testing {

// The GBK bytes of a UTF-8 literal: Gbk("英雄联盟").
Text Gbk(std::string_view utf8);

// The bytes of a text as a Bytes array.
Bytes AsBytes(std::string_view text);

// A fresh, uniquely named folder under the system temp folder. Its path ends
// with a separator; everything in it is removed when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const Text& path() const { return path_; }
  // path() + relative, for brevity: scratch / "a\\b.txt".
  Text operator/(const Text& relative) const { return path_ + relative; }

 private:
  Text path_;
};

// Writes the bytes of `content` into the file (creating or emptying it);
// false on failure. Folders are not created.
bool WriteTestFile(const Text& path, std::string_view content);
// The whole content of the file; empty when it cannot be read.
std::string ReadTestFile(const Text& path);
// Creates every missing folder of `path` (the whole path is a folder).
bool MakeFolders(const Text& path);

// Names each case of a parameterised test after its own `name`, for
// INSTANTIATE_TEST_SUITE_P's last argument.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace skinpack::testing
