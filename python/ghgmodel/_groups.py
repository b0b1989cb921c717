"""The uncertainty groups' text kept in step with the sub-projects: a group
names a sub-project by its number or its production file, so removing one
renumbers the groups of those after it. A line is never taken out (the
correlations name groups by their line numbers): a group of the removed
sub-project, and a correlation of such a group, become comments."""

import re as _re

_NAME = _re.compile(r"[^\s#:]+:")


def _words(line):
    """The line's words before its comment, and where its group's words begin
    (after a ``name:``)."""
    body = line.split("#", 1)[0]
    words = body.split()
    name = None
    if words and _NAME.fullmatch(words[0]):
        name, words = words[0][:-1], words[1:]
    elif len(words) > 1 and words[1] == ":":
        name, words = words[0], words[2:]
    return name, words


def without_subproject(text, number, production_file):
    """``text`` for the sub-projects left once sub-project ``number`` (from 1),
    of ``production_file``, is removed."""
    if text is None:
        return None
    lines = text.split("\n")
    dropped_lines, dropped_names = set(), set()
    for i, line in enumerate(lines):
        name, words = _words(line)
        if len(words) < 3 or words[0].lower() not in ("production", "onsite"):
            continue
        which = words[2]
        if which == production_file or (which.isdigit() and int(which) == number):
            lines[i] = "# (sub-project %d, %s, removed) %s" % (number, production_file, line)
            dropped_lines.add(i + 1)
            if name:
                dropped_names.add(name.lower())
        elif which.isdigit() and int(which) > number:
            lines[i] = _re.sub(r"(?<!\S)%s(?!\S)" % _re.escape(which), str(int(which) - 1), line, count=1)
    for i, line in enumerate(lines):
        _, words = _words(line)
        if len(words) >= 3 and words[0].lower() == "correlate":
            named = {w.lower() for w in words[1:3]}
            if any(w.isdigit() and int(w) in dropped_lines for w in named) or named & dropped_names:
                lines[i] = "# (a group of sub-project %d removed) %s" % (number, line)
    return "\n".join(lines)
