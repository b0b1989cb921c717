"""What the tests of the Python package share: where the programs and the
sample workspaces are, a scratch copy of a workspace, a program run in a
directory, the stage files' and substitutes' records, and the reference
model's exact values."""

import os
import shutil
import struct
import subprocess
import sys

import numpy as np
import pytest

SOURCE = os.environ.get("GHG_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BIN = os.environ.get("GHG_BIN_DIR") or os.path.join(SOURCE, "build", "release", "bin")
EXAMPLE = os.path.join(SOURCE, "examples", "workspace")

# Each sample workspace and the folder of its expected outputs.
SAMPLES = {
    "example": (EXAMPLE, os.path.join(SOURCE, "tests", "golden", "example")),
    "small": (os.path.join(SOURCE, "tests", "fixtures", "small"), os.path.join(SOURCE, "tests", "golden", "small")),
    "large": (os.path.join(SOURCE, "tests", "fixtures", "large"), os.path.join(SOURCE, "tests", "golden", "large")),
}

STAGE_TAGS = {"total": "totl", "upstream": "upst", "midstream": "mdst", "downstream": "dnst"}


def bits(values):
    """float32 values as their bit patterns, so that -0.0 and NaN compare on purpose."""
    return np.asarray(values, dtype=np.float32).view(np.uint32).tolist()


def copy_workspace(source, target):
    shutil.copytree(source, target, dirs_exist_ok=True)
    return str(target)


def run_program(name, directory, *args, check=True):
    """Runs a program of the build in `directory`; returns the finished process."""
    env = dict(os.environ, FUELSWAP_PAUSE_SECONDS="0")
    done = subprocess.run([os.path.join(BIN, name), *args], cwd=directory, env=env,
                          capture_output=True, text=True, errors="surrogateescape", timeout=120)
    if check:
        assert done.returncode == 0, done.stderr
    return done


def stage_file(production_file, stage):
    """The stage file of a production file: its columns 12-15 hold the stage's tag."""
    return production_file[:11] + STAGE_TAGS[stage] + production_file[15:]


def substitute_file(production_file):
    return "Input/Substitutes/" + production_file[11:]


def read_lines(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "surrogateescape").splitlines()


def stage_lines(ws, tally):
    """The stage files' records for tally(), by file name, as ghgtally writes them."""
    import ghgmodel

    out = {}
    for row in tally.itertuples(index=False):
        name = stage_file(row.production_file, row.stage)
        out.setdefault(name, []).append(
            ghgmodel._ghgmodel.stage_line(str(row.year), row.co2e, row.co2, row.ch4, row.n2o))
    return out


def substitute_lines(ws, swapped):
    import ghgmodel

    out = {}
    for row in swapped.itertuples(index=False):
        out.setdefault(substitute_file(row.production_file), []).append(
            ghgmodel._ghgmodel.annual_line(str(row.year), row.oil, row.gas, row.coal))
    return out


def files_under(directory, names):
    return {name: read_lines(os.path.join(directory, name)) for name in names}


def reference_records(workdir, program):
    """The records the reference model (tests/reference, which shares no code
    with the C++ sources) writes for `program` in `workdir`: file name ->
    list of [year, value, ...] with each value exactly a float32."""
    sys.path.insert(0, os.path.join(SOURCE, "tests", "reference"))
    import recordrules
    import swap_model
    import tally_model

    class Capture(recordrules.Workspace):
        def __init__(self):
            super().__init__(workdir, None, program)
            self.records = {}

        def open_unknown(self, name):
            path, key = self._key(name)
            f = recordrules.OutputFile(path)
            self.open[key] = f
            return f

        def close(self, f):
            del self.open[os.path.normpath(f.name)]

        def write(self, f, fmt, items):
            self.records.setdefault(f.name, []).append(list(items))

    ws = Capture()
    (tally_model.ghgtally if program == "ghgtally" else swap_model.fuelswap)(ws)
    return ws.records


def pytest_configure(config):
    # The fixtures hold on purpose what ghgcheck calls errors; the tests of
    # the warnings ask for them.
    config.addinivalue_line("filterwarnings", "ignore::ghgmodel.ModelWarning")


def result_csv(path):
    """A result file of ghguncertainty read as uncertainty() types its
    columns."""
    import pandas as pd

    texts = ["subproject", "tag", "production_file", "stage", "gas", "reference", "year", "base_year", "group"]
    frame = pd.read_csv(path, dtype={c: str for c in texts}, keep_default_na=False, na_values=["NaN"],
                        float_precision="round_trip")
    return frame


def assert_same_result(got, path):
    """A DataFrame of uncertainty() holds the values of the result file at ``path``."""
    import pandas as pd

    expected = result_csv(path)
    assert list(got.columns) == list(expected.columns)
    assert len(got) == len(expected)
    for column in expected.columns:
        g, e = got[column], expected[column]
        if column == "subproject":
            assert list(g) == [int(v) for v in e.astype(str)], column
        elif column in ("stage", "year", "base_year"):
            assert [("" if pd.isna(v) else str(v)) for v in g] == list(e), column
        elif e.dtype.kind in "O":
            assert list(g) == list(e), column
        elif e.dtype == bool:
            assert g.dtype == bool and list(g) == list(e), column
        elif column in ("draws", "line") or column.endswith("non_finite"):
            assert g.dtype == np.int64 and list(g) == list(e), column
        else:
            # The same doubles: what the file's shortest texts read back to.
            assert g.dtype == np.float64, column
            assert np.array_equal(g.to_numpy(), e.to_numpy(dtype=np.float64), equal_nan=True), column


@pytest.fixture
def example(tmp_path):
    """A scratch copy of the example workspace."""
    return copy_workspace(EXAMPLE, tmp_path / "ws")


def assert_same_frame(a, b, where):
    assert list(a.columns) == list(b.columns), where
    assert len(a) == len(b), where
    for column in a.columns:
        if column == "year":
            # Whole-number years are int64, others their text.
            assert [str(v) for v in a[column]] == [str(v) for v in b[column]], (where, column)
        elif a[column].dtype.kind in "Oi":
            assert a[column].dtype == b[column].dtype, (where, column)
            assert list(a[column]) == list(b[column]), (where, column)
        else:
            assert b[column].dtype == np.float32, (where, column)
            assert bits(a[column]) == bits(b[column]), (where, column)


def assert_same_inputs(a, b):
    """Every value (by its bits) and every text of two Workspaces."""
    assert list(a.subprojects.itertuples(index=False)) == list(b.subprojects.itertuples(index=False))
    for name in a.subprojects["tag"]:
        assert_same_frame(a.production[name], b.production[name], "production " + name)
        assert_same_frame(a.onsite[name], b.onsite[name], "onsite " + name)
    for fuel in a.factors:
        assert_same_frame(a.factors[fuel], b.factors[fuel], "factors " + fuel)
    assert list(a.midstream.index) == list(b.midstream.index)
    assert_same_frame(a.midstream, b.midstream, "midstream")
    assert (a.rates is None) == (b.rates is None)
    if a.rates is not None:
        assert_same_frame(a.rates, b.rates, "rates")
        assert a.rates_heading == b.rates_heading
    assert a.uncertainty_text == b.uncertainty_text
    assert a.accepted_findings_text == b.accepted_findings_text


def assert_reference_bits(ws, tally, workdir):
    """tally() has the bits the reference model gives for `workdir`."""
    files = dict(zip(ws.subprojects["tag"], ws.subprojects["production_file"]))
    expected = reference_records(workdir, "ghgtally")
    assert len(expected) == 4 * len(files)
    for (name, stage), rows in tally.groupby(["tag", "stage"], sort=False, observed=True):
        records = expected[stage_file(files[name], stage)]
        assert list(map(str, rows.year)) == [r[0].strip() for r in records]
        for i, gas in enumerate(["co2e", "co2", "ch4", "n2o"]):
            assert bits(rows[gas]) == bits([r[1 + i] for r in records]), (name, stage, gas)
