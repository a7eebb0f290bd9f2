// The folder search's mask and the archive entry pattern agree on most names;
// the rows where they part are the reason they are two matchers.
#include "base/wildcards.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Wildcards, SearchMaskAndEntryComponentSideBySide) {
  struct Case {
    std::string pattern, name;
    bool search, entry;
  };
  const Case cases[] = {
      // Where they differ: a "." followed only by stars also ends a name for
      // the search, and for an entry pattern only when it is the whole "*.*".
      {"name.*", "name", true, false},
      {"name.**", "name", true, false},
      {"a*.*", "abc", true, false},
      {"*.*", "no_dot", true, true},
      {"*.*", "", true, true},
      // Where they agree.
      {"name.*", "name.", true, true},
      {"name.*", "name.dds", true, true},
      {"name.?", "name", false, false},
      {"*.", "name", false, false},
      {"*.dds", "Jinx.DDS", true, true},
      {"*.dds", "Jinx.dds.bak", false, false},
      {"Skin0?", "skin01", true, true},
      {"a*b*c", "aXbYbZ", false, false},
      {"", "", true, true},
      {"?", "", false, false},
      // Separators are plain characters to both: paths are split before.
      {"a?b", "a\\b", true, true},
      {"a\\b", "A/b", false, false},
      // "?" takes a double-byte character whole; its trail byte never folds.
      {"?.txt", "\x81\x5C.txt", true, true},
      {"\x81\x41", "\x81\x61", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcards::SearchMask(c.pattern).Matches(c.name), c.search)
        << c.pattern << " ~ " << c.name;
    EXPECT_EQ(wildcards::MatchesEntryComponent(c.pattern, c.name), c.entry)
        << c.pattern << " ~ " << c.name;
  }
}

}  // namespace
