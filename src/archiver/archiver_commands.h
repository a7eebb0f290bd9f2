// The two command lines the program sends the archiver library, and the
// progress callback shown while a pack is compressed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/text.h"
#include "archiver/archiver_api.h"

namespace skinpack {

// One wildcard record of an extraction.
struct PatternItem {
  Text pattern;
  std::int32_t values[4] = {0, 0, 0, 0};
  Text first_extra;
  Text second_extra;
};
using PatternList = std::vector<PatternItem>;

// True when the extraction failed. Lengthens output_folder by one backslash
// (when the archive exists) and appends one item to the list. When report is
// given it receives the library's report text (empty when the archive is
// missing).
bool ExtractFromArchive(const Text& archive_path, Text& output_folder,
                        const std::optional<Text>& password = std::nullopt,
                        const std::optional<Text>& pattern = std::nullopt,
                        PatternList* pattern_list = nullptr,
                        ArchiverProgressCallback progress = nullptr, Text* report = nullptr);

// True when the compression failed. When report is given it receives the
// library's report text, which names the reason of a failure. The entries the
// `replaced` wildcards select (a folder with its subtree) leave the archive in
// the same write that adds the source: a replacement, never a gap.
bool CompressToArchive(const Text& archive_path, const Text& source,
                       const std::optional<Text>& password = std::nullopt,
                       std::optional<int> level = std::nullopt,
                       std::optional<int> solid = std::nullopt,
                       std::optional<int> method = std::nullopt,
                       std::optional<int> recurse = std::nullopt,
                       ArchiverProgressCallback progress = nullptr, Text* report = nullptr,
                       const TextList& replaced = {});

// True when the deletion failed: removes the entries the wildcards select
// (a wildcard naming a folder takes its whole subtree). The archive is
// rewritten only when something matched; an archive left empty is removed.
// On a failure the old archive stays as it was.
bool DeleteFromArchive(const Text& archive_path, const TextList& wildcards,
                       ArchiverProgressCallback progress = nullptr, Text* report = nullptr);

// True when the listing failed (no archive, not a zip archive, or more names
// than a report can carry). Otherwise `names` receives every entry's name as
// stored, GBK, folders ending with "/".
bool ListArchive(const Text& archive_path, TextList& names, Text* report = nullptr);

// The command lines alone, without running them.
// The extract line for a completed pattern list (at least one item; the first
// item is the wildcard after the folder, the others become -i! switches) and
// an output folder already lengthened by ExtractFromArchive.
Text BuildExtractCommand(const Text& archive_path, const Text& output_folder,
                         const std::optional<Text>& password, const PatternList& patterns);
Text BuildDeleteCommand(const Text& archive_path, const TextList& wildcards);
Text BuildListCommand(const Text& archive_path);
Text BuildCompressCommand(const Text& archive_path, const Text& source,
                          const std::optional<Text>& password = std::nullopt,
                          std::optional<int> level = std::nullopt,
                          std::optional<int> solid = std::nullopt,
                          std::optional<int> method = std::nullopt,
                          std::optional<int> recurse = std::nullopt,
                          const TextList& replaced = {});

// Whatever shows a long archiver run: the caption that carries the percentage,
// and the events that may ask it to stop. The window is one.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetCaption(const Text& caption) = 0;
  // Runs the events waiting in the queue, then returns.
  virtual void ProcessEvents() = 0;
  virtual bool QuitRequested() = 0;
};

// Writes "打包中 N%" into the caption of the sink set with
// SetProgressWindow, and empties it at the end (state 2). Lets the window's
// events run and returns 0, asking the archiver to stop, once the window asks
// the program to quit; 1 otherwise.
int ARCHIVER_CALL OnArchiverProgress(void* window, unsigned message, unsigned state, void* record);
void SetProgressWindow(ProgressSink* window);

// Writes the archiver library carried in the program beside it when the file
// is missing; an existing file is never replaced. Defined in the
// skinpack_library_image library, which every program (and test) that calls
// it links: the archiver library itself must not carry its own image.
void ReleaseArchiverLibrary();

}  // namespace skinpack
