/*
 * Path helpers for the build's work folder. Folder texts get a trailing backslash before they are
 * searched or created, file names are gathered one at a time while the window's events keep
 * running, and a depth-first walk names whatever a folder still holds.
 */
#include "builder/work_directory.h"

#include <memory>

#include "app/files.h"
#include "platform/platform.h"

namespace skinpack {
namespace {

const Text kBackslash = "\\";

// One backslash is added only when the last character is not one, so "C:\Temp" becomes "C:\Temp\"
// and "C:\Temp\" stays as it is.
void EndWithBackslash(Text& folder) {
  if (CompareText(TextRight(folder, 1), kBackslash) != 0) folder += kBackslash;
}

}  // namespace

Text GetTempDirectory() {
  Text temp = platform::TempDirectory();
  if (temp.empty()) return Text();
  EndWithBackslash(temp);
  return temp;
}

int ListFiles(const Text& folder, const Text& pattern, TextList& list, WindowPort& window,
              int full_paths) {
  Text search_folder = folder;
  EndWithBackslash(search_folder);
  FindHandle handle;
  Text name = FindFiles(search_folder + pattern, handle);
  while (!name.empty()) {
    list.push_back(full_paths != 0 ? search_folder + name : name);
    window.ProcessEvents();
    // The window was closed meanwhile: the build is over, stop listing.
    if (window.QuitRequested()) break;
    // An empty search text continues the search already open on the same handle, and the empty
    // name it returns ends the loop.
    name = FindFiles(Text(), handle);
  }
  CloseFind(handle);
  return ElementCount(list);
}

Text FirstEntryLeft(const Text& folder) {
  Text path = folder;
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  platform::FoundEntry entry;
  std::unique_ptr<platform::DirectorySearch> search = platform::FindFirst(path + "\\*.*", &entry);
  if (!search) return path;
  do {
    if (entry.name == "." || entry.name == "..") continue;
    const Text child = path + "\\" + entry.name;
    // A sub-folder that is a link is named rather than entered, and an empty sub-folder names
    // itself.
    return entry.is_directory && !entry.is_link ? FirstEntryLeft(child) : child;
  } while (search->Next(&entry));
  return path;
}

void EnsureDirectory(Text& path) {
  EndWithBackslash(path);
  platform::CreateDirectoryPath(path);
}

}  // namespace skinpack
