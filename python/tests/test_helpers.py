"""check() gives ghgcheck's findings and uncertainty() ghguncertainty's
results: the same as the programs print and write."""

import io
import os

import numpy as np
import pandas as pd
import pytest

import ghgmodel
from conftest import EXAMPLE, assert_same_result, copy_workspace, run_program
from test_errors import replace_line


def printed(findings):
    """The findings as ghgcheck prints them."""
    return ["%s:%d:%d: %s: %s%s%s%s" % (f.file, f.line, f.column, f.severity, "[%s] " % f.code if f.code else "",
                                         f.message, " [%s]" % f.program if f.program else "",
                                         " (accepted: %s)" % f.accepted_reason if f.accepted_reason else "")
            for f in findings.itertuples(index=False)]


@pytest.mark.parametrize("program", [None, "ghgtally", "fuelswap", "ghguncertainty"])
def test_check_of_a_directory_is_ghgchecks(tmp_path, monkeypatch, program):
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    replace_line(os.path.join(ws, "Production/prod_bakk.txt"), 2, "2016    2735OOOO.    43900000.           0.")
    replace_line(os.path.join(ws, "Processing/substitution_rates.txt"), 3, "Natural Gas    5.00 8S.00 20.00")
    args = ["--program", program] if program else []
    monkeypatch.chdir(tmp_path)
    done = run_program("ghgcheck", str(tmp_path), *args, "ws", check=False)
    assert done.returncode == 1
    findings = ghgmodel.check("ws", program)
    assert list(findings.columns[:10]) == ["subproject", "tag", "production_file", "name", "code", "severity", "file",
                                           "line", "column", "message"]
    expected = [line for line in done.stdout.splitlines() if not line.startswith("ghgcheck: ")]
    assert printed(findings) == expected
    # Keyed as Report/findings.csv and tally() key them: the production file's
    # finding by its sub-project, the shared rate table's by none.
    keys = {(f.file, None if pd.isna(f.subproject) else int(f.subproject), f.tag, f.production_file)
            for f in findings.itertuples(index=False)}
    assert ("ws/Production/prod_bakk.txt", 1, "bakk", "Production/prod_bakk.txt") in keys
    assert all(k[1:] == (None, "", "") for k in keys if k[0] == "ws/Processing/substitution_rates.txt")
    # The rate table is fuelswap's alone.
    assert (findings.severity == "error").sum() == (2 if program in (None, "fuelswap") else 1)


def test_check_of_the_inputs_sees_their_changes():
    ws = ghgmodel.read_workspace(EXAMPLE)
    # The example writes some values without their point; written back, it has none of that.
    assert len(ws.check()) == 0
    ws.onsite["bakk"].loc[1, "year"] = "2099"
    found = ws.check("ghgtally")
    assert len(found) == 1
    warning = found.iloc[0]
    assert (warning.severity, warning.file, warning.line) == ("warning", "Onsite/onem_bakk.txt", 2)
    assert (warning.subproject, warning.tag, warning.production_file) == (1, "bakk", "Production/prod_bakk.txt")
    # Accepted in the Workspace's own acceptance file, it is a note with its reason.
    ws.accepted_findings_text = "%s  Onsite/onem_bakk.txt:2  a plant of its own\n" % warning.code
    note = ws.check().iloc[0]
    assert (note.severity, note.code, note.accepted_reason) == ("note", warning.code, "a plant of its own")


RESULT_FILES = {"summary": "Report/uncertainty.csv", "drivers": "Report/uncertainty-drivers.csv",
                "trend": "Report/uncertainty-trend.csv", "inventory": "Report/uncertainty-inventory.csv"}


def assert_same_results(result, directory):
    """uncertainty()'s frames hold what ghguncertainty wrote in ``directory``."""
    assert result._fields == tuple(RESULT_FILES) + ("draws", "run")
    assert sorted(n for n in os.listdir(os.path.join(directory, "Report")) if n.startswith("uncertainty") and n.endswith(".csv")) == sorted(
        os.path.basename(p) for p in RESULT_FILES.values())
    for name, path in RESULT_FILES.items():
        assert_same_result(getattr(result, name), os.path.join(directory, path))
    # How it was made: what the program's run manifest records.
    with open(os.path.join(directory, "Report", "uncertainty-manifest.txt")) as f:
        lines = f.read().splitlines()
    program, version = lines[1].split(" ")[1:]
    settings = dict((line.split(" ", 2)[1:] + [""])[:2] for line in lines if line.startswith("setting "))
    assert result.run == {"program": program, "version": version, **settings}


def test_uncertainty_is_ghguncertaintys_for_the_same_seed(tmp_path):
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    run_program("ghguncertainty", ws, "--draws", "300", "--seed", "11", "--threads", "2")
    workspace = ghgmodel.read_workspace(ws)
    result = workspace.uncertainty(draws=300, seed=11, threads=3)
    assert isinstance(result, ghgmodel.UncertaintyResult)
    assert_same_results(result, ws)
    # The files' very bytes.
    files = ghgmodel._ghgmodel.uncertainty_files(workspace._inputs(), workspace.uncertainty_text, ws,
                                                 ["--draws", "300", "--seed=11", "--threads", "1"])
    for path, text in files:
        with open(os.path.join(ws, path), newline="") as f:
            assert text == f.read()
    # Another seed, other draws.
    other = workspace.uncertainty(draws=300, seed=12)
    assert not other.summary["mean"].equals(result.summary["mean"])


def test_uncertainty_with_asked_percentiles_is_ghguncertaintys(tmp_path):
    # Their columns end the summary and the trend, as in the files, in the order asked.
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    run_program("ghguncertainty", ws, "--draws", "200", "--seed", "5", "--percentiles", "1,33.3,99")
    workspace = ghgmodel.read_workspace(ws)
    result = workspace.uncertainty(draws=200, seed=5, threads=2, percentiles="1,33.3,99")
    assert_same_results(result, ws)
    assert list(result.summary.columns[-9:]) == ["p1", "p1_low", "p1_high", "p33.3", "p33.3_low", "p33.3_high",
                                                 "p99", "p99_low", "p99_high"]
    assert list(result.trend.columns[-3:]) == ["percent_p99", "percent_p99_low", "percent_p99_high"]
    files = ghgmodel._ghgmodel.uncertainty_files(workspace._inputs(), workspace.uncertainty_text, ws,
                                                 ["--draws=200", "--seed=5", "--percentiles=1,33.3,99"])
    for path, text in files:
        with open(os.path.join(ws, path), newline="") as f:
            assert text == f.read(), path


def test_uncertainty_draws_are_the_draws_out_files(tmp_path):
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    run_program("ghguncertainty", ws, "--draws", "200", "--seed", "3", "--draws-out", "kept.npy")
    result = ghgmodel.read_workspace(ws).uncertainty(draws=200, seed=3, threads=2, draws_out=True)
    array = np.load(os.path.join(ws, "kept.npy"))
    cells = pd.read_csv(os.path.join(ws, "kept.npy.csv"), dtype={"year": str}, keep_default_na=False)
    draws = result.draws
    assert draws.shape == array.shape == (len(cells), 200)
    assert list(draws.columns) == list(range(200))
    np.testing.assert_array_equal(draws.to_numpy(), array)
    assert list(draws.index.names) == ["subproject", "tag", "production_file", "all_subprojects", "stage", "gas",
                                       "year"]
    assert [str(y) for y in draws.index.get_level_values("year")] == list(cells.year)
    assert list(draws.index.get_level_values("gas")) == list(cells.gas)
    # A cell's percentiles are the summary's.
    s = result.summary
    row = s[(s.subproject == 2) & (s.stage == "total") & (s.gas == "ch4") & ~s.all_years].iloc[3]
    cell = draws.loc[(2, row.tag, row.production_file, False, "total", "ch4", row.year)]
    assert np.percentile(cell.to_numpy(), [2.5, 50, 97.5]) == pytest.approx([row["p2.5"], row["p50"], row["p97.5"]],
                                                                            rel=1e-12)
    with pytest.raises(ghgmodel.InputError, match="draws_out"):
        ghgmodel.read_workspace(ws).uncertainty(draws=10, draws_out="x.npy")


def test_uncertainty_of_changed_inputs_and_groups(tmp_path):
    ws = ghgmodel.read_workspace(EXAMPLE)
    ws.production["bakk"]["oil"] *= 0.5
    groups = "production oil normal 10\n"
    out = tmp_path / "ws"
    ws.write(out)
    with open(out / "Processing" / "uncertainty.txt", "w") as f:
        f.write(groups)
    run_program("ghguncertainty", str(out), "--draws", "200")
    result = ws.uncertainty(draws=200, groups=groups)
    assert_same_results(result, str(out))
    summary = result.summary
    # Every multiplier 1 is ghgtally's value.
    tally = ws.tally()
    total = tally[(tally.stage == "total") & (tally.tag == "bakk")]
    bakk = summary[(summary.subproject == 1) & (summary.stage == "total") & (summary.gas == "co2e") & ~summary.all_years]
    assert list(bakk.deterministic) == [float(v) for v in total.co2e]


def test_uncertainty_passes_the_programs_other_settings(tmp_path):
    # Correlated groups, a Latin hypercube and a base year: the program's own options, its own results.
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    with open(os.path.join(ws, "Processing/uncertainty.txt"), "a") as f:
        f.write("correlate 9 10 0.7\n")
    options = ["--draws", "150", "--sampling", "lhs", "--base-year", "2017"]
    run_program("ghguncertainty", ws, *options)
    result = ghgmodel.read_workspace(ws).uncertainty(draws=150, sampling="lhs", base_year=2017)
    assert_same_results(result, ws)
    # Without the correlation the draws differ.
    plain = ghgmodel.read_workspace(EXAMPLE).uncertainty(draws=150, sampling="lhs", base_year="2017")
    assert not plain.summary["mean"].equals(result.summary["mean"])


def test_uncertainty_failures_are_the_programs(tmp_path, monkeypatch):
    ws = copy_workspace(EXAMPLE, tmp_path / "ws")
    with open(os.path.join(ws, "Processing/uncertainty.txt"), "a") as f:
        f.write("production oill normal 8\n")
    monkeypatch.chdir(ws)
    done = run_program("ghguncertainty", ws, "--draws", "10", check=False)
    assert done.returncode == 2
    with pytest.raises(ghgmodel.ModelError) as error:
        ghgmodel.read_workspace(".").uncertainty(draws=10)
    assert "ghguncertainty: " + str(error.value) == done.stderr.splitlines()[-1]
    os.remove("Processing/uncertainty.txt")
    done = run_program("ghguncertainty", ws, "--draws", "10", check=False)
    with pytest.raises(ghgmodel.FileAccessError) as error:
        ghgmodel.read_workspace(".").uncertainty(draws=10)
    assert "ghguncertainty: " + str(error.value) == done.stderr.splitlines()[-1]


@pytest.mark.parametrize("settings, message", [
    ({"draws": 0}, 'bad --draws "0": a whole number from 1 to 100000000'),
    ({"threads": 1025}, 'bad --threads "1025": a whole number from 1 to 1024'),
    ({"seed": -1}, 'bad --seed "-1"'),
    ({"colour": "red"}, 'unknown option "--colour'),
])
def test_uncertainty_settings_are_checked_by_the_programs_parser(settings, message):
    with pytest.raises(ghgmodel.InputError) as error:
        ghgmodel.read_workspace(EXAMPLE).uncertainty(**settings)
    assert message in str(error.value)
