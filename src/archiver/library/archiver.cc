/*
 * Runs one command line of the library from parse to report. A parse error becomes a command-line
 * report at once, before any progress exists. Otherwise one Progress is made for the archive and
 * the command is dispatched, with running out of memory turned into kOutOfMemory. The progress is
 * completed on success and finished for every parsed line.
 */
#include "archiver/library/archiver.h"

#include <new>
#include <variant>

#include "archiver/library/command_line.h"
#include "archiver/library/commands.h"
#include "archiver/library/kept_archive.h"
#include "archiver/library/progress.h"
#include "archiver/library/report.h"
#include "platform/platform.h"

namespace archiver {

Outcome RunCommandLine(std::string_view command_line, ArchiverProgressCallback callback,
                       void* window, std::size_t report_capacity) {
  Report report(report_capacity);
  auto parsed = ParseCommandLine(command_line);
  if (auto* error = std::get_if<CommandLineError>(&parsed)) {
    report.Heading("Command Line Error:");
    report.Error(Cause::kCommandLine, error->message);
    return {kCommandLineError, report.Render()};
  }
  const CommandLine& line = std::get<CommandLine>(parsed);
  // Writing may change the kept archive, or name another one; a deletion
  // releases it itself once it knows it rewrites the archive.
  if (line.command == Command::kAdd) ReleaseKeptArchive();
  Progress progress(callback, window, line.archive);
  // Stays kFatalError only when line.command matches no case below.
  int code = kFatalError;
  try {
    switch (line.command) {
      case Command::kExtract:
        code = RunExtract(line, progress, report);
        break;
      case Command::kAdd:
        code = RunAdd(line, progress, report);
        break;
      case Command::kDelete:
        code = RunDelete(line, progress, report);
        break;
      case Command::kList:
        code = RunList(line, progress, report);
        break;
    }
  } catch (const std::bad_alloc&) {
    report.Error(Cause::kOutOfMemory, "Not enough memory");
    code = kOutOfMemory;
  }
  // Complete runs only after a successful command; Finish runs after every parsed one, whether it
  // failed or not.
  if (code == kOk) progress.Complete();
  progress.Finish();
  return {code, report.Render()};
}

}  // namespace archiver
