#!/usr/bin/env python3
"""Checks that every relative link of the Markdown files under a folder holds.

    python3 tests/doc_links.py ROOT...

Each [text](target) whose target is a path (no scheme) must name a file or
folder that exists beside the page that links it, and a #fragment must be
the anchor of a heading of that file (as Markdown renderers make them:
lower case, punctuation dropped, spaces as hyphens).  Run on the checkout
and on an installed share/doc/ghgmodel, so that the install keeps the
layout the links assume.  Exits 1 and names every broken link.
"""

import os
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(\s*([^)\s]+)(?:\s+\"[^\"]*\")?\s*\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def text_lines(path):
    """The lines of a Markdown file outside fenced code blocks."""
    inside = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                inside = not inside
                continue
            if not inside:
                yield number, line


def anchors(path):
    found = set()
    for _, line in text_lines(path):
        m = HEADING.match(line)
        if m:
            title = re.sub(r"[`*_]", "", m.group(1)).strip().lower()
            found.add(re.sub(r"[^\w\- ]", "", title).replace(" ", "-"))
    return found


def broken_links(root):
    problems = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in ("build", "out") and not d.startswith("."))
        for name in sorted(files):
            if not name.endswith(".md"):
                continue
            page = os.path.join(folder, name)
            for number, line in text_lines(page):
                for target in LINK.findall(line):
                    if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                        continue
                    path, _, fragment = target.partition("#")
                    where = os.path.normpath(os.path.join(folder, path)) if path else page
                    if not os.path.exists(where):
                        problems.append(f"{page}:{number}: {target}: no such file")
                    elif fragment and os.path.isfile(where) and fragment not in anchors(where):
                        problems.append(f"{page}:{number}: {target}: no heading #{fragment}")
    return problems


def main(roots):
    if not roots:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    problems = [p for root in roots for p in broken_links(root)]
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
