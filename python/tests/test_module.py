"""The package itself: its version is the project's, and its functions
print nothing (the programs' progress lines are theirs alone)."""

import os
import re

import ghgmodel
from conftest import EXAMPLE, SOURCE


def test_version_is_the_projects():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        version = re.search(r"project\(ghgmodel VERSION ([0-9.]+)", f.read()).group(1)
    assert ghgmodel.__version__ == version


def test_nothing_is_printed(capfd, tmp_path):
    ws = ghgmodel.read_workspace(EXAMPLE)
    ws.tally()
    ws.swap()
    ws.write(tmp_path / "out")
    try:
        ghgmodel.read_workspace(tmp_path / "none")
    except ghgmodel.ModelError:
        pass
    assert capfd.readouterr() == ("", "")
