// What a pack build reports to and asks while it runs: the window, for the
// program; a recording fake, for the tests. The build never sees more of it.
#pragma once
#include "archiver/archiver_commands.h"
#include "base/text.h"

namespace skinpack {

class BuildSink : public ProgressSink {
 public:
  virtual void EnableMakePackButton(bool enabled) = 0;
  // Returns when the user has closed the message.
  virtual void ShowMessage(const Text& text) = 0;
};

}  // namespace skinpack
