// An in-memory store of INI-style data: named sections holding key/value
// texts. Comparisons are exact (byte for byte, case-sensitive); arguments are
// trimmed only to decide whether they count as empty. The store has no index:
// lookups scan the entries in order.
#pragma once

#include <optional>
#include <vector>

#include "base/text.h"

namespace skinpack {

struct IniEntry {
  Text Section;
  Text Key;
  Text Value;

  friend bool operator==(const IniEntry&, const IniEntry&) = default;
};

// A plain value class: copying copies every entry and section name.
class IniStore {
 public:
  IniStore() = default;
  ~IniStore() = default;
  IniStore(const IniStore&) = default;
  IniStore& operator=(const IniStore&) = default;
  IniStore(IniStore&&) noexcept = default;
  IniStore& operator=(IniStore&&) noexcept = default;

  // Adds the key, or replaces its value in place. False (and nothing changes)
  // when the section or the key is empty after trimming.
  bool Set(const Text& section, const Text& key, const Text& value);
  // The key's value; the empty text when it is absent or an argument is blank.
  Text Get(const Text& section, const Text& key) const;
  // Removes one key, or without a key the whole section with its listed name.
  // False only when the section is empty after trimming.
  bool Delete(const Text& section, const std::optional<Text>& key = std::nullopt);
  // Removes every entry; the section names stay listed.
  void Clear();
  int SectionCount() const;
  // Entries of all sections, or of the one given.
  int KeyCount(const std::optional<Text>& section = std::nullopt) const;
  // The list becomes a copy of the section names; returns their count.
  int SectionNames(TextList& names) const;
  // The list becomes the keys of the section, in entry order; returns their count.
  int KeyNames(const Text& section, TextList& keys) const;
  // Parses an INI file into the store (lines end at LF; a zero or Ctrl-Z byte
  // ends the file's text). False when the file cannot be opened.
  bool LoadFile(const Text& path);
  // Writes every entry into an INI file. False when the path is blank or a
  // write fails.
  bool SaveFile(const Text& path) const;
  // Parses an INI text whose lines are separated by CR LF into the store. The
  // caller's text is consumed: it is empty afterwards, whatever the result.
  // False when the text holds no line.
  bool LoadText(Text& text);

  // Every stored key in order of first insertion; no two share section and key.
  std::vector<IniEntry> Entries;
  // Section names in the order their first key was stored, each listed once.
  TextList Sections;

 private:
  // Applies the line rules to one line; `section` is the load's current section.
  void LoadLine(const Text& line, Text& section);
};

}  // namespace skinpack
