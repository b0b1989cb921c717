"""Every way the programs stop on their inputs raises the same message from
read_workspace() (or from swap(), for fuelswap's rate table), and a Python
value that does not fit its place raises an InputError naming the field."""

import os

import numpy as np
import pandas as pd
import pytest

import ghgmodel
from conftest import EXAMPLE, copy_workspace, run_program


def replace_line(path, number, text):
    with open(path) as f:
        lines = f.read().split("\n")
    lines[number - 1] = text
    with open(path, "w") as f:
        f.write("\n".join(lines))


def keep_lines(path, count):
    with open(path) as f:
        lines = f.read().split("\n")
    with open(path, "w") as f:
        f.write("\n".join(lines[:count]) + "\n")


# How the programs stop: (what is broken, the program that stops on it, the exception class).
BROKEN = {
    "no fuel_parameters": (lambda: os.remove("Processing/fuel_parameters.txt"), "ghgtally", ghgmodel.FileAccessError),
    "bad count": (lambda: replace_line("Processing/fuel_parameters.txt", 2, " x"), "ghgtally", ghgmodel.RecordError),
    "bad midstream": (lambda: replace_line("Processing/overall_parameters.txt", 2, " 34.5  6.6  0.1 34OOOOOO 0.050"),
                      "ghgtally", ghgmodel.RecordError),
    "no coal table": (lambda: os.remove("Processing/consemis_coal.txt"), "ghgtally", ghgmodel.FileAccessError),
    "short gas table": (lambda: keep_lines("Processing/consemis_ngas.txt", 3), "ghgtally", ghgmodel.RecordError),
    "short file list": (lambda: keep_lines("Processing/project_areas.txt", 4), "ghgtally", ghgmodel.RecordError),
    "odd count, short list": (lambda: replace_line("Processing/fuel_parameters.txt", 4, " 5"), "ghgtally",
                              ghgmodel.RecordError),
    "bad year count": (lambda: replace_line("Processing/numyears.txt", 2, "1x2"), "ghgtally", ghgmodel.RecordError),
    "no production file": (lambda: os.remove("Production/prod_perm.txt"), "ghgtally", ghgmodel.FileAccessError),
    "no onsite file": (lambda: os.remove("Onsite/onem_pwdr.txt"), "ghgtally", ghgmodel.FileAccessError),
    "bad production field": (lambda: replace_line("Production/prod_bakk.txt", 3, "2017    28900000.    476500x0.           0."),
                             "ghgtally", ghgmodel.RecordError),
    "short onsite file": (lambda: keep_lines("Onsite/onem_perm.txt", 7), "ghgtally", ghgmodel.RecordError),
    # Onsite year 2 before production year 3: the programs read them year by year.
    "two faults": (lambda: (replace_line("Production/prod_bakk.txt", 3, "2017  x"),
                            replace_line("Onsite/onem_bakk.txt", 2, "2016  y")), "ghgtally", ghgmodel.RecordError),
}

RATES_BROKEN = {
    "no rate table": (lambda: os.remove("Processing/substitution_rates.txt"), ghgmodel.FileAccessError),
    "bad rate": (lambda: replace_line("Processing/substitution_rates.txt", 3, "Natural Gas    5.00 8S.00 20.00"),
                 ghgmodel.RecordError),
    "short rate table": (lambda: keep_lines("Processing/substitution_rates.txt", 4), ghgmodel.RecordError),
}


def stops_with(program, directory, *args):
    done = run_program(program, directory, *args, check=False)
    assert done.returncode == 2
    prefix = program + ": "
    assert done.stderr.startswith(prefix) and done.stderr.endswith("\n")
    return done.stderr[len(prefix):-1]


@pytest.mark.parametrize("case", sorted(BROKEN))
def test_read_workspace_raises_what_ghgtally_prints(tmp_path, monkeypatch, case):
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    breaking, program, kind = BROKEN[case]
    monkeypatch.chdir(ws)
    breaking()
    message = stops_with(program, ws)
    with pytest.raises(kind) as error:
        ghgmodel.read_workspace(".")
    assert str(error.value) == message
    # From elsewhere, files are named as seen from there, as the program given the directory names them.
    monkeypatch.chdir(tmp_path)
    with pytest.raises(kind) as error:
        ghgmodel.read_workspace("ws")
    assert str(error.value) == stops_with(program, str(tmp_path), "ws") == "ws/" + message


def test_a_record_error_carries_its_place(tmp_path):
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    replace_line(os.path.join(ws, "Production/prod_bakk.txt"), 3, "2017    28900000.    476500x0.           0.")
    with pytest.raises(ghgmodel.RecordError) as error:
        ghgmodel.read_workspace(ws)
    e = error.value
    assert isinstance(e, ValueError) and isinstance(e, ghgmodel.ModelError)
    assert (e.file, e.record, e.columns, e.field) == (ws + "/Production/prod_bakk.txt", 3, (18, 30),
                                                      "natural gas produced")
    assert e.cause in str(e) and "476500x0." in e.cause


def test_a_missing_directory_is_a_file_access_error(tmp_path):
    with pytest.raises(ghgmodel.FileAccessError) as error:
        ghgmodel.read_workspace(tmp_path / "none")
    assert isinstance(error.value, OSError)
    assert str(error.value) == str(tmp_path / "none") + ": cannot enter the working directory: No such file or directory"


@pytest.mark.parametrize("case", sorted(RATES_BROKEN))
def test_swap_raises_what_fuelswap_prints_and_tally_goes_on(tmp_path, monkeypatch, case):
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    breaking, kind = RATES_BROKEN[case]
    monkeypatch.chdir(ws)
    breaking()
    message = stops_with("fuelswap", ws)
    workspace = ghgmodel.read_workspace(".")
    assert workspace.rates is None
    assert len(workspace.tally()) == 4 * (12 + 12 + 10)
    with pytest.raises(kind) as error:
        workspace.swap()
    assert str(error.value) == message


def frame(**columns):
    return pd.DataFrame(columns)


f32 = np.float32

# A value that does not fit its place: (the change, what the message says).
WRONG_INPUTS = {
    "double beyond float32": (lambda ws: ws.onsite["bakk"].__setitem__("n2o", 1e300),
                              r"onsite\['bakk'\]\.n2o, row 1: 1e\+300 is beyond the largest single-precision value"),
    "text in a number column": (lambda ws: ws.onsite["perm"].__setitem__("ch4", "many"),
                                r"onsite\['perm'\]\.ch4: object values where numbers are needed"),
    "typo in a key": (lambda ws: ws.production.__setitem__("bak", ws.production["bakk"]),
                      r"production: 'bak' is no sub-project \(they are bakk, perm, pwdr"),
    "unknown fuel": (lambda ws: ws.factors.__setitem__("oils", ws.factors["oil"]), r"factors: 'oils' is no fuel"),
    "missing column": (lambda ws: ws.production.__setitem__("bakk", ws.production["bakk"].drop(columns="gas")),
                       r"production\['bakk'\]: no column 'gas'"),
    "fewer onsite years": (lambda ws: ws.onsite.__setitem__("pwdr", ws.onsite["pwdr"].iloc[:-1]),
                           r"onsite\['pwdr'\]: 9 years where production\['pwdr'\] has 10"),
    "year not whole": (lambda ws: ws.production["bakk"].__setitem__("year", np.arange(12) + 2015.5),
                       r"production\['bakk'\]\.year, row 1: 2015.5 is no year"),
    "year too long": (lambda ws: ws.production["perm"].loc.__setitem__((0, "year"), "2015a"),
                      r"production\['perm'\]\.year, row 1: \"2015a\" is longer than the 4 characters"),
    "file name too long": (lambda ws: ws.subprojects.loc.__setitem__((1, "onsite_file"), "Onsite/a_much_longer_name.txt"),
                           r"subprojects\['perm'\]\.onsite_file: \"Onsite/a_much_longer_name.txt\" is longer than the 24"),
    "no such sub-project": (lambda ws: ws.production.pop("pwdr"), r"production: no DataFrame for sub-project 'pwdr'"),
    "factor table not a frame": (lambda ws: ws.factors.__setitem__("gas", [1, 2]),
                                 r"factors\['gas'\]: a DataFrame is needed, found list"),
    "midstream row missing": (lambda ws: setattr(ws, "midstream", ws.midstream.drop(index="coal")),
                              r"midstream: a DataFrame with the rows oil, gas, coal is needed"),
    "end use too long": (lambda ws: ws.factors["coal"].loc.__setitem__((0, "end_use"), "x" * 23),
                         r"factors\['coal'\]\.end_use, row 1: .* is longer than the 22"),
    "six rate lines": (lambda ws: setattr(ws, "rates", pd.concat([ws.rates, ws.rates.iloc[:1]])),
                       r"rates: 5 lines are needed"),
}


@pytest.mark.parametrize("case", sorted(WRONG_INPUTS))
def test_a_wrong_input_names_its_field(case):
    ws = ghgmodel.read_workspace(EXAMPLE)
    change, message = WRONG_INPUTS[case]
    change(ws)
    for use in (ws.tally, ws.swap, lambda: ws.write("/nonexistent/never-written")):
        with pytest.raises(ghgmodel.InputError, match=message):
            use()


def test_exact_numbers_of_other_types_are_taken():
    # float64 holding float32 values, and whole numbers, lose nothing: taken as they are.
    ws = ghgmodel.read_workspace(EXAMPLE)
    before = ws.tally()
    ws.production["bakk"]["oil"] = ws.production["bakk"]["oil"].astype("float64")
    pd.testing.assert_frame_equal(ws.tally(), before)
    ws.onsite["bakk"]["co2"] = ws.onsite["bakk"]["co2"].astype("int64") + 1
    as_float32 = ws.copy()
    as_float32.onsite["bakk"]["co2"] = as_float32.onsite["bakk"]["co2"].astype("float32")
    pd.testing.assert_frame_equal(ws.tally(), as_float32.tally())
