/*
 * Keeps INI data as a flat list of section/key/value entries plus a separate list of section
 * names, filled by Set or by the line parser that LoadFile and LoadText share. The name list is
 * kept apart from the entries: Set adds a name with its section's first key, Delete without a key
 * drops it, and Clear keeps it. Saving hands each entry to WriteIniValue one at a time.
 */
#include "data/ini_store.h"

#include <algorithm>

#include "base/files.h"

namespace skinpack {
namespace {

bool IsEmptyAfterTrimming(const Text& text) { return TrimBothEnds(text).empty(); }

bool IsBlank(const Text& text) { return RemoveAllSpaces(text).empty(); }

}  // namespace

bool IniStore::Set(const Text& section, const Text& key, const Text& value) {
  if (IsEmptyAfterTrimming(key) || IsEmptyAfterTrimming(section)) return false;
  bool section_known = false;
  for (IniEntry& entry : Entries) {
    if (entry.Section != section) continue;
    section_known = true;
    if (entry.Key == key) {
      entry.Value = value;
      return true;
    }
  }
  Entries.push_back(IniEntry{section, key, value});
  // Clear and Delete with a key leave names listed while their entries go;
  // a name already listed is not listed a second time.
  if (!section_known && std::find(Sections.begin(), Sections.end(), section) == Sections.end()) {
    Sections.push_back(section);
  }
  return true;
}

Text IniStore::Get(const Text& section, const Text& key) const {
  if (IsEmptyAfterTrimming(key) || IsEmptyAfterTrimming(section)) return Text();
  for (const IniEntry& entry : Entries) {
    if (entry.Section == section && entry.Key == key) return entry.Value;
  }
  return Text();
}

bool IniStore::Delete(const Text& section, const std::optional<Text>& key) {
  // With a key, true comes back even when no entry matched, and the section name stays listed.
  if (IsEmptyAfterTrimming(section)) return false;
  if (key) {
    std::erase_if(Entries, [&](const IniEntry& entry) {
      return entry.Section == section && entry.Key == *key;
    });
    return true;
  }
  std::erase_if(Entries, [&](const IniEntry& entry) { return entry.Section == section; });
  std::erase(Sections, section);
  return true;
}

void IniStore::Clear() { Entries.clear(); }

int IniStore::SectionCount() const { return ElementCount(Sections); }

int IniStore::KeyCount(const std::optional<Text>& section) const {
  if (!section) return static_cast<int>(Entries.size());
  return static_cast<int>(std::count_if(Entries.begin(), Entries.end(), [&](const IniEntry& entry) {
    return entry.Section == *section;
  }));
}

int IniStore::SectionNames(TextList& names) const {
  names = Sections;
  return ElementCount(names);
}

int IniStore::KeyNames(const Text& section, TextList& keys) const {
  keys.clear();
  for (const IniEntry& entry : Entries) {
    if (entry.Section == section) keys.push_back(entry.Key);
  }
  return ElementCount(keys);
}

// There is no comment syntax and nothing checks for a closing "]": the header
// is the trimmed line without its first and last byte.
void IniStore::LoadLine(const Text& line, Text& section) {
  if (IsBlank(line)) return;
  const Text trimmed = TrimBothEnds(line);
  const int length = TextLength(trimmed);
  if (TextStartsWith(trimmed, "[")) {
    // Positions are 1-based: for "[Skin_Name]" (length 11), the middle from 2 for 9 bytes gives
    // "Skin_Name".
    section = TextMid(trimmed, 2, length - 2);
    return;
  }
  // For "a=b" the "=" is at 2, so the key is the left 1 byte and the value the right 3-2 = 1 byte.
  // A key repeated in the input keeps its last value.
  const int equals = FindText(trimmed, "=");
  // Lines without "=" are skipped. Keys read before any header get an empty section, which Set
  // refuses, so they are dropped.
  if (equals == -1) return;
  // Spaces around the "=" stay in the key and the value.
  Set(section, TextLeft(trimmed, equals - 1), TextRight(trimmed, length - equals));
}

bool IniStore::LoadFile(const Text& path) {
  FileHandle file = OpenFile(path);
  if (!file) return false;
  Text section;
  do {
    LoadLine(ReadLine(file), section);
  } while (!IsAtEnd(file));
  CloseFile(file);
  return true;
}

bool IniStore::SaveFile(const Text& path) const {
  if (IsBlank(path)) return false;
  bool all_written = true;
  for (const IniEntry& entry : Entries) {
    // A failed write does not stop the loop: the remaining entries are still written, and only the
    // result reports the failure.
    if (!WriteIniValue(path, entry.Section, entry.Key, entry.Value)) all_written = false;
  }
  return all_written;
}

bool IniStore::LoadText(Text& text) {
  const TextList lines = SplitText(text, "\r\n");
  // The text is cleared right after splitting, before the empty check, so a false result also
  // leaves it empty.
  text.clear();
  if (lines.empty()) return false;
  Text section;
  for (const Text& line : lines) LoadLine(line, section);
  return true;
}

}  // namespace skinpack
