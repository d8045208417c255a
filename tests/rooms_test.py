#!/usr/bin/env python3
"""The rooms of src/ include only downwards.

    rooms_test.py SOURCE_DIR

Each room may include its own headers and those of the rooms listed for it
below; an include of any other room (one above it, or a room not listed
here at all) fails the test with the file and line. A new room gets its line
here, naming what it may use.
"""

import os
import re
import sys

MAY_USE = {
    "model": set(),
    "documents": {"model"},
    "reading": {"model"},
    "compile": {"reading", "model"},
    "decode": {"compile", "model"},
    "author": {"decode", "compile", "reading", "documents", "model"},
    "railway": {"decode", "documents", "model"},
    "platform": {"model"},
    "lsp": {"platform", "railway", "author", "decode", "compile", "reading", "documents", "model"},
    "live": {"platform", "author", "decode", "compile", "reading", "documents", "model"},
    "osm_import": {"decode", "compile", "reading", "documents", "model"},
    "gtfs_import": {"documents", "model"},
    "cli": {"lsp", "live", "osm_import", "gtfs_import", "platform", "railway", "author", "decode", "compile",
            "reading", "documents", "model"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/')


def main():
    src = os.path.join(sys.argv[1], "src")
    faults = []
    for room in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, room)):
            continue
        if room not in MAY_USE:
            faults.append("src/%s: a room that tests/rooms_test.py does not know; say what it may use" % room)
            continue
        for root, _, names in os.walk(os.path.join(src, room)):
            for name in sorted(names):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) != room and m.group(1) not in MAY_USE[room]:
                            faults.append("%s:%d: room %s may not include %s/" %
                                          (os.path.relpath(path, sys.argv[1]), n, room, m.group(1)))
    for f in faults:
        print(f)
    print("%d fault(s)" % len(faults) if faults else "every include points down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
