#include "archiver/library/entry_name.h"

#include "archiver/library/gbk_path.h"

namespace archiver {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows opens a device for these names, with any extension and letter
// case ("con.txt", "Com1.dds"), wherever the folder: writing such an entry
// would write to the device, or fail, instead of making the file.
bool IsDeviceName(const std::string& component) {
  const std::size_t dot = component.find('.');
  std::string stem = component.substr(0, dot);
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = Upper(c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

EntryPath ParseEntryName(std::string_view gbk_name) {
  EntryPath path;
  path.is_directory = EndsWithSeparator(gbk_name);
  std::vector<std::string> components = SplitPath(gbk_name);
  if (StartsWithSeparator(gbk_name)) path.refusal = "absolute path";
  for (std::string& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      path.refusal = "path leaves the output folder";
    } else if (component.find(':') != std::string::npos && path.refusal.empty()) {
      path.refusal = component.size() == 2 && &component == &components.front()
                         ? "drive letter in path"
                         : "\":\" in name";
    } else if (path.refusal.empty() && IsDeviceName(component)) {
      path.refusal = "Windows device name";
    } else if (path.refusal.empty() && (component.back() == '.' || component.back() == ' ')) {
      // Windows drops a final dot or blank, so the file would get another name.
      path.refusal = "name ends with a dot or a blank";
    }
    path.components.push_back(std::move(component));
  }
  if (path.components.empty() && path.refusal.empty()) path.refusal = "empty name";
  return path;
}

}  // namespace archiver
