// One call of the library: a command line in, a result code and a report out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "archiver/archiver_api.h"

namespace archiver {

struct Outcome {
  int code;            // 0 on success
  std::string report;  // fits `report_capacity` bytes with its terminating zero
};

// Parses and runs one command line, calling `callback` (if any) with progress.
Outcome RunCommandLine(std::string_view command_line, ArchiverProgressCallback callback,
                       void* window, std::size_t report_capacity);

}  // namespace archiver
