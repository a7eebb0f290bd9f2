#include "archiver/library/entry_name.h"

#include "archiver/library/gbk_path.h"

namespace archiver {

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
    }
    path.components.push_back(std::move(component));
  }
  if (path.components.empty() && path.refusal.empty()) path.refusal = "empty name";
  return path;
}

}  // namespace archiver
