#!/usr/bin/env python3
"""Prints a deb-src entry for every binary entry apt is configured with.

    deb-src-entries.py list|sources [ETC_APT]

"list" prints the one-line entries (from sources.list and sources.list.d/*.list),
"sources" the deb822 stanzas (from sources.list.d/*.sources), each in the format
of the files it came from, so options such as Signed-By carry over unchanged.
ETC_APT defaults to /etc/apt.
"""

import glob
import os
import re
import sys


def one_line_entries(etc):
    paths = [os.path.join(etc, "sources.list")] + sorted(
        glob.glob(os.path.join(etc, "sources.list.d", "*.list")))
    for path in paths:
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as handle:
            for line in handle:
                if re.match(r"\s*deb\s", line):
                    yield re.sub(r"^\s*deb\s+", "deb-src ", line.rstrip("\n"))


def deb822_stanzas(etc):
    for path in sorted(glob.glob(os.path.join(etc, "sources.list.d", "*.sources"))):
        with open(path, encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        for stanza in re.split(r"\n[ \t]*\n", text.strip()):
            lines = [line for line in stanza.splitlines() if not line.lstrip().startswith("#")]
            fields = {}
            for line in lines:
                if ":" in line and not line[:1].isspace():
                    key, value = line.split(":", 1)
                    fields[key.strip().lower()] = value.split()
            if "deb" in fields.get("types", []) and fields.get("enabled", ["yes"]) != ["no"]:
                yield "\n".join("Types: deb-src" if line.lower().startswith("types:") else line
                                for line in lines)


def main():
    kind = sys.argv[1]
    etc = sys.argv[2] if len(sys.argv) > 2 else "/etc/apt"
    if kind == "list":
        for entry in one_line_entries(etc):
            print(entry)
    elif kind == "sources":
        print("\n\n".join(deb822_stanzas(etc)))
    else:
        sys.exit("deb-src-entries: list or sources, not %r" % kind)


if __name__ == "__main__":
    main()
