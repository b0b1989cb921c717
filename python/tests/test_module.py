"""The package itself: its version is the project's, its functions print
nothing (the programs' progress lines are theirs alone), and its
computations let other Python threads run."""

import os
import re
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
