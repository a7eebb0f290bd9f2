// The commands, run over a parsed command line. Each returns the result
// code of the call and fills the report.
#pragma once

#include "archiver/library/command_line.h"
#include "archiver/library/progress.h"
#include "archiver/library/report.h"

namespace archiver {

// Result codes of SevenZip, as 7-Zip's own.
enum ResultCode : int {
  kOk = 0,
  kFatalError = 2,
  kCommandLineError = 7,
  kOutOfMemory = 8,
  kCancelled = 255,
};

// x: extracts the entries the wildcards select, with their paths.
int RunExtract(const CommandLine& line, Progress& progress, Report& report);

// a: creates or updates a zip archive, atomically; -d! first drops the
// existing entries it selects, in the same write.
int RunAdd(const CommandLine& line, Progress& progress, Report& report);

// d: removes the entries the wildcards select, atomically; an archive left
// empty is removed.
int RunDelete(const CommandLine& line, Progress& progress, Report& report);

// l: names the entries the wildcards select.
int RunList(const CommandLine& line, Progress& progress, Report& report);

}  // namespace archiver
