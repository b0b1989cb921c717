"""A change made in Python changes tally() as the same change made in the
files changes what ghgtally writes: one case per kind of input, each
compared with the program's stage files and with the reference model's bits."""

import os
import shutil

import numpy as np
import pandas as pd
import pytest

import ghgmodel
from conftest import EXAMPLE, assert_reference_bits, copy_workspace, files_under, run_program, stage_lines

f32 = np.float32


def set_columns(path, line, first, last, text):
    """Columns first..last (1-based) of a line of a file, the text right-aligned in them."""
    with open(path) as f:
        lines = f.read().split("\n")
    width = last - first + 1
    assert len(text) <= width
    lines[line - 1] = lines[line - 1][:first - 1] + text.rjust(width) + lines[line - 1][last:]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def append_line(path, text, after=None):
    with open(path) as f:
        lines = f.read().rstrip("\n").split("\n")
    lines.insert(len(lines) if after is None else after, text)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def add_subproject_files():
    shutil.copy("Production/prod_pwdr.txt", "Production/prod_new.txt")
    shutil.copy("Onsite/onem_bakk.txt", "Onsite/onem_new.txt")
    set_columns("Processing/fuel_parameters.txt", 4, 1, 2, "8")
    append_line("Processing/project_areas.txt", "Onsite/onem_new.txt", after=3)
    append_line("Processing/project_areas.txt", "Production/prod_new.txt")
    append_line("Processing/numyears.txt", "  7")


def add_subproject(ws):
    ws.add_subproject("new", ws.production["pwdr"].iloc[:7].copy(), ws.onsite["bakk"].iloc[:7].copy())


def drop_subproject_files():
    set_columns("Processing/fuel_parameters.txt", 4, 1, 2, "4")
    with open("Processing/project_areas.txt") as f:
        names = f.read().split()
    with open("Processing/project_areas.txt", "w") as f:
        f.write("\n".join(names[0:1] + names[2:4] + names[5:6]) + "\n")
    with open("Processing/numyears.txt", "w") as f:
        f.write(" 12\n 10\n")


def drop_subproject(ws):
    ws.remove_subproject("perm")


def add_factor_row_file():
    set_columns("Processing/fuel_parameters.txt", 1, 1, 2, "6")
    append_line("Processing/consemis_oils.txt", "Marine                   75.   9.500    0.00030   0.000100")


def add_factor_row(ws):
    extra = pd.DataFrame({"end_use": ["Marine"], "consumption": [f32(75)], "co2": [f32("9.5")],
                          "ch4": [f32("0.0003")], "n2o": [f32("0.0001")]})
    ws.factors["oil"] = pd.concat([ws.factors["oil"], extra], ignore_index=True)


def at(frames, key, row, column, value):
    def change(ws):
        getattr(ws, frames)[key].loc[row, column] = value
    return change


def midstream(fuel, column, value):
    def change(ws):
        ws.midstream.loc[fuel, column] = value
    return change


# (the change in the files, run in the working directory; the same change in Python)
CHANGES = {
    "production value": (lambda: set_columns("Production/prod_bakk.txt", 2, 5, 17, "12345678."),
                         at("production", "bakk", 1, "oil", f32(12345678))),
    "production year text": (lambda: set_columns("Production/prod_perm.txt", 4, 1, 4, "FY18"),
                             at("production", "perm", 3, "year", "FY18")),
    "onsite value": (lambda: set_columns("Onsite/onem_pwdr.txt", 3, 18, 30, "12345.5"),
                     at("onsite", "pwdr", 2, "ch4", f32(12345.5))),
    "factor": (lambda: set_columns("Processing/consemis_ngas.txt", 2, 38, 48, "0.0625"),
               at("factors", "gas", 1, "ch4", f32(0.0625))),
    "consumption": (lambda: set_columns("Processing/consemis_coal.txt", 1, 23, 29, "2000."),
                    at("factors", "coal", 0, "consumption", f32(2000))),
    "factor row added": (add_factor_row_file, add_factor_row),
    "midstream": (lambda: set_columns("Processing/overall_parameters.txt", 1, 1, 5, "150.5"),
                  midstream("oil", "co2", f32(150.5))),
    "national output": (lambda: set_columns("Processing/overall_parameters.txt", 3, 16, 24, "812345."),
                        midstream("coal", "output", f32(812345))),
    "excluded share": (lambda: set_columns("Processing/overall_parameters.txt", 2, 25, 30, "0.125"),
                       midstream("gas", "excluded", f32(0.125))),
    "sub-project added": (add_subproject_files, add_subproject),
    "sub-project removed": (drop_subproject_files, drop_subproject),
}


@pytest.mark.parametrize("case", sorted(CHANGES))
def test_a_change_in_python_is_the_same_change_in_the_files(tmp_path, monkeypatch, case):
    in_files, in_python = CHANGES[case]
    base = ghgmodel.read_workspace(EXAMPLE)
    ws = base.copy()
    in_python(ws)
    tally = ws.tally()

    changed = copy_workspace(EXAMPLE, tmp_path / "ws")
    monkeypatch.chdir(changed)
    in_files()
    run_program("ghgtally", changed)
    lines = stage_lines(ws, tally)
    assert lines == files_under(changed, lines)
    assert_reference_bits(ws, tally, changed)
    # Read back from the changed files, the inputs give the same again.
    pd.testing.assert_frame_equal(ghgmodel.read_workspace(".").tally(), tally)

    before = base.tally()
    assert not (len(before) == len(tally) and before.equals(tally))
    # The base Workspace is left as it was by the copy's change.
    pd.testing.assert_frame_equal(before, ghgmodel.read_workspace(EXAMPLE).tally())


def test_scaling_a_column_is_single_precision_arithmetic():
    # The modeller's line: the column stays float32, each value rounded once;
    # the results are float64 holding float32 values.
    ws = ghgmodel.read_workspace(EXAMPLE)
    oil = ws.production["bakk"]["oil"].to_numpy().copy()
    ws.production["bakk"]["oil"] *= 0.95
    assert ws.production["bakk"]["oil"].dtype == np.float32
    assert (ws.production["bakk"]["oil"].to_numpy() == oil * f32(0.95)).all()
    co2e = ws.tally().co2e
    assert co2e.dtype == np.float64 and (co2e.to_numpy().astype(np.float32).astype(np.float64) == co2e).all()
