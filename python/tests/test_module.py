"""The package itself: its version is the project's, its functions print
nothing (the programs' progress lines are theirs alone), and its
computations let other Python threads run; pip's build step names what
it misses."""

import os
import re
import sys
import threading
import time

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


def test_a_computation_lets_other_threads_run():
    # With the GIL held, this thread could not run at all during the draws:
    # its loop would show one gap as long as the computation.
    ws = ghgmodel.read_workspace(EXAMPLE)
    started, done = threading.Event(), threading.Event()

    def draws():
        started.set()
        ws.uncertainty(draws=60000, threads=1)
        done.set()

    worker = threading.Thread(target=draws)
    worker.start()
    started.wait()
    stamps = [time.perf_counter()]
    while not done.is_set():
        stamps.append(time.perf_counter())
    worker.join()
    stalled = sum(b - a for a, b in zip(stamps, stamps[1:]) if b - a > 0.05)
    assert stalled < 0.5 * (stamps[-1] - stamps[0])


def load_setup():
    import importlib.util

    found = importlib.util.spec_from_file_location("ghg_setup", os.path.join(SOURCE, "setup.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def test_pip_builds_name_what_is_missing(monkeypatch):
    setup = load_setup()
    assert setup.project_version() == ghgmodel.__version__
    assert setup.missing_tools() == []
    monkeypatch.setattr(setup.shutil, "which", lambda name: None)
    monkeypatch.setitem(sys.modules, "pandas", None)   # import pandas then fails
    monkeypatch.setattr(setup, "debian_python", lambda: False)
    missing = setup.missing_tools()
    assert [m.split(" (")[0] for m in missing] == ["cmake 3.25 or later", "a C++20 compiler",
                                                  "pandas for " + sys.executable]
    assert not any("apt-get" in m for m in missing) and "pip install pandas" in missing[2]
    monkeypatch.setattr(setup, "debian_python", lambda: True)
    assert "apt-get install python3-pandas" in setup.missing_tools()[2]
