"""examples/scenarios.py runs: its table of totals, and its plot when
matplotlib is there (a note when it is not)."""

import importlib.util
import os
import subprocess
import sys

import pytest

import ghgmodel
from conftest import EXAMPLE, SOURCE

SCRIPT = os.path.join(SOURCE, "examples", "scenarios.py")


def test_the_sweep_prints_its_totals_and_draws_them(tmp_path):
    # The package as this test imports it, wherever the script is run from.
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(os.path.abspath(ghgmodel.__file__))))
    done = subprocess.run([sys.executable, SCRIPT, EXAMPLE, "--rates", "0,5,10", "--plot", "sweep.png"],
                          cwd=tmp_path, env=env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].split() == ["decline", "%/yr", "total", "Mt", "CO2e", "change", "%"]
    rows = [line.split() for line in lines[1:4]]
    assert [r[0] for r in rows] == ["0", "5", "10"]
    # No decline is the workspace as it stands; more decline, fewer emissions.
    tally = ghgmodel.read_workspace(EXAMPLE).tally()
    base = tally[tally.stage == "total"].co2e.astype("float64").sum() / 1e6
    assert rows[0][1:] == ["%.3f" % base, "0.0"]
    assert float(rows[0][1]) > float(rows[1][1]) > float(rows[2][1])
    if importlib.util.find_spec("matplotlib"):
        assert lines[4] == "wrote sweep.png"
        with open(tmp_path / "sweep.png", "rb") as f:
            assert f.read(8) == b"\x89PNG\r\n\x1a\n"
    else:
        assert "matplotlib is not installed" in done.stderr
        assert not os.path.exists(tmp_path / "sweep.png")


def test_the_sweep_against_a_base_prints_each_cut_and_the_net_emissions(tmp_path):
    script = os.path.join(SOURCE, "examples", "sweep_against_base.py")
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(os.path.abspath(ghgmodel.__file__))))
    done = subprocess.run([sys.executable, script, EXAMPLE, "--cuts", "0,10"], cwd=tmp_path, env=env,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    ws = ghgmodel.read_workspace(EXAMPLE)
    tally = ws.tally()
    base = tally[tally.stage == "total"].co2e.sum() / 1e6
    none, ten = (line.split() for line in lines[1:3])
    assert none == ["0", "%.3f" % base, "%.3f" % base, "0.000", "0.00"]
    assert ten[0] == "10" and ten[2] == "%.3f" % base and float(ten[4]) == pytest.approx(-10, abs=1)
    c = ws.compare(ws.alternative("own-intensity"))
    net = c[(c.tag == "all") & (c.stage == "total") & (c.gas == "co2e") & (c.year == "all")].iloc[0]
    assert lines[3].startswith("The project's net emissions") and ("%.3f Mt CO2e" % (net.difference_t / 1e6)) in lines[3]
