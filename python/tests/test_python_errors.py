"""Failures as Python expects them: one base class whose attributes every
class carries, a missing file also a FileNotFoundError, a groups line's
line and column, warnings where ghgcheck finds errors, and a long
uncertainty() that Ctrl-C stops within a second and that shows progress."""

import os
import pickle
import signal
import subprocess
import sys
import textwrap
import time
import warnings

import pytest

import ghgmodel
from conftest import EXAMPLE, SAMPLES, copy_workspace

ATTRIBUTES = ("file", "record", "columns", "field", "cause")


def raised(action):
    with pytest.raises(ghgmodel.ModelError) as error:
        action()
    return error.value


def example():
    return ghgmodel.read_workspace(EXAMPLE)


def missing_groups():
    ws = example()
    ws.uncertainty_text = None
    ws.uncertainty(draws=10)


def bad_record(path):
    with open(os.path.join(path, "Production/prod_bakk.txt"), "r+") as f:
        f.seek(20)
        f.write("x")
    ghgmodel.read_workspace(path)


# Each way of failing: (the failure, its class, what else it is).
FAILURES = {
    "missing directory": (lambda tmp: ghgmodel.read_workspace(tmp / "none"), ghgmodel.MissingFileError,
                          (FileNotFoundError, ghgmodel.FileAccessError)),
    "missing file": (lambda tmp: (os.remove(copy_workspace(EXAMPLE, tmp / "ws") + "/Processing/numyears.txt"),
                                  ghgmodel.read_workspace(tmp / "ws")), ghgmodel.MissingFileError,
                     (FileNotFoundError,)),
    "missing groups": (lambda tmp: missing_groups(), ghgmodel.MissingFileError, (FileNotFoundError,)),
    "a directory for a file": (lambda tmp: (os.remove(copy_workspace(EXAMPLE, tmp / "ws") + "/Processing/numyears.txt"),
                                            os.mkdir(tmp / "ws/Processing/numyears.txt"),
                                            ghgmodel.read_workspace(tmp / "ws")), ghgmodel.FileAccessError,
                               (OSError,)),
    "bad record": (lambda tmp: bad_record(copy_workspace(EXAMPLE, tmp / "ws")), ghgmodel.RecordError, (ValueError,)),
    "groups syntax": (lambda tmp: example().uncertainty(groups="production oil normal 8\nonsite co2 nrmal 5\n"),
                      ghgmodel.GroupsError, (ghgmodel.RecordError, ValueError)),
    "wrong input": (lambda tmp: example().with_production(example().swap().drop(columns="oil")),
                    ghgmodel.InputError, (ValueError,)),
    "unknown option": (lambda tmp: example().uncertainty(template=True), ghgmodel.InputError, (ValueError,)),
}


@pytest.mark.parametrize("case", sorted(FAILURES))
def test_every_failure_is_a_model_error_with_its_attributes(tmp_path, case):
    action, kind, also = FAILURES[case]
    e = raised(lambda: action(tmp_path))
    assert type(e) is kind and all(isinstance(e, k) for k in also)
    for name in ATTRIBUTES:
        assert hasattr(e, name), name
    assert isinstance(e.file, str) and isinstance(e.record, int) and isinstance(e.cause, str)
    assert e.cause and e.cause in str(e)
    assert isinstance(e, OSError) == isinstance(e, ghgmodel.FileAccessError)
    if isinstance(e, FileNotFoundError):
        assert e.errno == 2 and e.filename == e.file and e.filename
    back = pickle.loads(pickle.dumps(e))
    assert type(back) is kind and str(back) == str(e) and back.file == e.file


def test_a_groups_line_is_named_by_its_line_and_column():
    e = raised(lambda: example().uncertainty(groups="production oil normal 8\nonsite co2 nrmal 5\n"))
    assert (e.file, e.line, e.column, e.record, e.columns) == ("groups", 2, 12, 2, (12, 12))
    assert str(e) == 'groups: line 2, column 12: ' + e.cause and e.cause.startswith('unknown distribution "nrmal"')
    assert not isinstance(e, OSError)
    # Read from the file, the line is the file's.
    ws = example()
    ws.uncertainty_text += "onsite co2 nrmal 5\n"
    e = raised(lambda: ws.uncertainty(draws=10))
    assert e.file == os.path.join(EXAMPLE, "Processing/uncertainty.txt") and e.line == 38


def test_an_input_error_names_its_field():
    ws = example()
    ws.onsite["perm"]["ch4"] = "many"
    e = raised(ws.tally)
    assert isinstance(e, ghgmodel.InputError)
    assert (e.field, e.file, e.record, e.columns) == ("onsite['perm'].ch4", "", 0, None)
    assert e.cause == "object values where numbers are needed"


@pytest.mark.parametrize("settings, message", [
    ({"template": True}, "template: uncertainty() runs the draws"),
    ({"progress": "yes"}, "progress: True, False or a function"),
])
def test_options_that_do_not_fit_are_refused(settings, message):
    with pytest.raises(ghgmodel.InputError) as error:
        example().uncertainty(draws=10, **settings)
    assert str(error.value).startswith(message)


def test_errors_ghgcheck_finds_are_warned_of():
    small, _ = SAMPLES["small"]
    with pytest.warns(ghgmodel.ModelWarning) as read:
        ws = ghgmodel.read_workspace(small)
    found = ghgmodel.check(small, "ghgtally")
    errors = found[found.severity == "error"]
    assert len(read) == len(errors) > 0
    assert str(read[0].message).startswith("%s:%d:%d: [%s] " % tuple(errors.iloc[0][["file", "line", "column",
                                                                                         "code"]]))
    # tally() warns of the inputs in hand, as write() writes them (with their
    # decimal points: fewer errors than the files as they stand).
    with pytest.warns(ghgmodel.ModelWarning) as tallied:
        ws.tally()
    in_hand = ws.check("ghgtally")
    assert len(tallied) == (in_hand.severity == "error").sum() > 0
    assert tallied[0].filename == __file__
    # Neither warns where ghgcheck finds no error; warn=False asks for none.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        example().tally()
        ghgmodel.read_workspace(small, warn=False).tally(warn=False)


def test_progress_is_shown_and_reported():
    seen = []
    example().uncertainty(draws=20000, threads=1, progress=lambda done, total: seen.append((done, total)))
    assert seen and seen[-1][0] == seen[-1][1] > 0
    assert [d for d, _ in seen] == sorted(d for d, _ in seen)


def test_progress_true_writes_the_programs_line(capfd):
    example().uncertainty(draws=50, progress=True)
    err = capfd.readouterr().err
    assert err.startswith("\rghguncertainty: [") and err.endswith("] 100 %  0:00 left\n")


CHILD = textwrap.dedent("""
    import sys, time
    import ghgmodel
    ws = ghgmodel.read_workspace(sys.argv[1])
    print("started", flush=True)
    try:
        ws.uncertainty(draws=2000000, threads=2)
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted %.6f" % time.time(), flush=True)
    # Nothing is left half-built: the next run is whole.
    print("again", len(ws.uncertainty(draws=100, seed=1).summary), flush=True)
""")


@pytest.mark.parametrize("delay", [0.2, 1.5])
def test_ctrl_c_stops_a_long_uncertainty_within_a_second(delay):
    # 0.2 s: while the multipliers and their ranks are formed; 1.5 s: while drawing.
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(os.path.abspath(ghgmodel.__file__))))
    child = subprocess.Popen([sys.executable, "-c", CHILD, EXAMPLE], stdout=subprocess.PIPE, text=True, env=env)
    try:
        assert child.stdout.readline() == "started\n"
        time.sleep(delay)
        sent = time.time()
        child.send_signal(signal.SIGINT)
        word, stamp = child.stdout.readline().split()
        assert word == "interrupted"
        assert float(stamp) - sent < 1.0
        assert child.stdout.readline() == "again 266\n"
        assert child.wait(timeout=60) == 0
    finally:
        child.kill()
        child.wait()


def test_a_progress_function_that_raises_stops_the_run():
    def refuse(done, total):
        raise RuntimeError("enough")

    started = time.monotonic()
    with pytest.raises(RuntimeError, match="enough"):
        example().uncertainty(draws=2000000, threads=2, progress=refuse)
    assert time.monotonic() - started < 5
    assert len(example().uncertainty(draws=100).summary) == 266
