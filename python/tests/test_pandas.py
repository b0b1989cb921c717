"""The package as a pandas user meets it: exact float64 sums, numbers of
any type rounded once where they are placed (or refused under strict), one
key for a sub-project in every frame, long frames taken back, sub-projects
added and removed in one call, and the picklable uncertainty result."""

import math
import os
import pickle
import shutil

import numpy as np
import pandas as pd
import pytest

import ghgmodel
from conftest import (EXAMPLE, SAMPLES, bits, copy_workspace, files_under, reference_records, run_program,
                      stage_file, stage_lines)
from test_changes import set_columns

KEYS = ["subproject", "tag", "production_file"]


@pytest.mark.parametrize("sample", sorted(SAMPLES))
def test_sums_are_the_exact_sums_of_the_stage_values(sample):
    workdir, _ = SAMPLES[sample]
    ws = ghgmodel.read_workspace(workdir)
    tally = ws.tally()
    records = reference_records(workdir, "ghgtally")
    for (tag, production_file), rows in tally.groupby(["tag", "production_file"], sort=False):
        for gas, i in (("co2e", 1), ("co2", 2), ("ch4", 3), ("n2o", 4)):
            values = [r[i] for r in records[stage_file(production_file, "total")]]
            expected = math.fsum(float(v) for v in values)
            if not all(math.isfinite(float(v)) for v in values):
                continue
            got = rows[rows.stage == "total"][gas].sum()
            # pandas adds the float64 column in double: here every sum of the
            # float32 values is exact in double, so any order gives fsum's.
            assert got == expected, (tag, gas)


def test_a_float32_sum_would_be_wrong_and_the_frames_sum_is_not():
    tally = ghgmodel.read_workspace(EXAMPLE).tally()
    total = tally[tally.stage == "total"].co2e
    exact = math.fsum(total)
    assert total.sum() == exact
    assert total.astype(np.float32).sum() != exact


def scaled_text(values):
    """The numbers as the text written into the files: two decimals."""
    return ["%.2f" % v for v in values]


def test_a_float64_edit_is_the_same_numbers_written_as_text(tmp_path, monkeypatch):
    # p.gas * np.linspace(1, .7, 12): float64 values, each rounded once to
    # the float32 that its decimal text reads as.
    ws = ghgmodel.read_workspace(EXAMPLE)
    gas = np.round(ws.production["bakk"]["gas"].astype(np.float64) * np.linspace(1, .7, 12), 2)
    gas[0] = 38200001.5   # a tie between two float32 neighbours: to the even one
    gas[1] = 24600000.5
    ws.production["bakk"]["gas"] = gas
    ws.onsite["perm"].loc[:, "ch4"] = ws.onsite["perm"]["ch4"].astype(np.float64) * 1.07
    assert ws.production["bakk"]["gas"].dtype == np.float64
    tally = ws.tally()

    changed = copy_workspace(EXAMPLE, tmp_path / "ws")
    monkeypatch.chdir(changed)
    for line, text in enumerate(scaled_text(gas), 1):
        set_columns("Production/prod_bakk.txt", line, 18, 30, text)
    for line, v in enumerate(ws.onsite["perm"]["ch4"], 1):
        set_columns("Onsite/onem_perm.txt", line, 18, 30, repr(float(v))[:13])
    read = ghgmodel.read_workspace(".")
    assert bits(read.production["bakk"]["gas"]) == bits(gas.astype(np.float32))
    assert read.onsite["perm"]["ch4"].astype(np.float64).tolist() == [
        float(np.float32(repr(float(v))[:13])) for v in ws.onsite["perm"]["ch4"]]
    run_program("ghgtally", changed)
    lines = stage_lines(read, tally[tally.tag != "perm"])
    assert lines == files_under(changed, lines)
    pd.testing.assert_frame_equal(read.tally()[tally.tag != "perm"], tally[tally.tag != "perm"])


def nan_column(dtype):
    def change(ws):
        oil = ws.production["bakk"]["oil"].astype(dtype)
        oil.iloc[2] = np.nan
        ws.production["bakk"]["oil"] = oil
    return change


# Under strict, what passes and what is refused: (the change, None or the message).
STRICT = {
    "float64 copies of float32 values": (lambda ws: ws.production["bakk"].__setitem__(
        "oil", ws.production["bakk"]["oil"].astype(np.float64)), None),
    # NaN is a float32 value too: its float64 copy is taken as any other.
    "float64 NaN": (nan_column(np.float64), None),
    "whole numbers": (lambda ws: ws.onsite["bakk"].__setitem__("co2", ws.onsite["bakk"]["co2"].astype(np.int64)),
                      None),
    "inexact double": (lambda ws: ws.production["bakk"].__setitem__(
        "oil", ws.production["bakk"]["oil"].astype("float64") * 0.9512345),
        r"production\['bakk'\]\.oil, row 1: .* is not a single-precision value \(strict\)"),
    "whole number beyond float32": (lambda ws: ws.production["bakk"].__setitem__("coal", 2 ** 60 + 1),
                                    r"production\['bakk'\]\.coal, row 1: 1152921504606846977 is not a single"),
}


@pytest.mark.parametrize("case", sorted(STRICT))
def test_strict_takes_only_single_precision_values(case):
    change, message = STRICT[case]
    ws = ghgmodel.read_workspace(EXAMPLE, strict=True)
    change(ws)
    if message:
        with pytest.raises(ghgmodel.InputError, match=message):
            ws.tally()
        ws.strict = False
        ws.tally()
        return
    as_float32 = ws.copy()
    for frames in (as_float32.production, as_float32.onsite):
        for frame in frames.values():
            for c in frame.columns[1:]:
                frame[c] = frame[c].astype(np.float32)
    got, expected = ws.tally(), as_float32.tally()
    for gas in ("co2e", "co2", "ch4", "n2o"):
        assert bits(got[gas]) == bits(expected[gas]), gas


def test_years_are_numbers_and_come_back_as_any_whole_number():
    ws = ghgmodel.read_workspace(EXAMPLE)
    before = ws.tally()
    assert ws.production["bakk"].year.dtype == np.int64
    ws.production["bakk"]["year"] = ws.production["bakk"]["year"].astype(np.int16)
    ws.onsite["bakk"]["year"] = ws.onsite["bakk"]["year"].astype(str)
    ws.production["perm"]["year"] = ws.production["perm"]["year"].astype(np.float64)
    pd.testing.assert_frame_equal(ws.tally(), before)
    assert len(before[before.year == 2015]) == 4 * 3


def test_one_key_joins_tally_and_the_uncertainty_summary():
    ws = ghgmodel.read_workspace(EXAMPLE)
    tally = ws.tally()
    summary = ws.uncertainty(draws=100, seed=5).summary
    years = summary[~summary.all_years & (summary.gas == "co2e")]
    joined = tally.merge(years, on=KEYS + ["stage", "year"], how="inner", validate="one_to_one")
    assert len(joined) == len(tally) == len(years)
    # The value every multiplier 1 gives is ghgtally's.
    assert (joined.deterministic == joined.co2e).all()
    # The total's gases, a row each, are ghgtally's gas columns.
    total = tally[tally.stage == "total"]
    for gas in ("co2", "ch4", "n2o"):
        rows = summary[~summary.all_years & (summary.gas == gas)]
        assert set(rows.stage) == {"total"}
        joined = total.merge(rows, on=KEYS + ["stage", "year"], how="inner", validate="one_to_one")
        assert len(joined) == len(total) and (joined.deterministic == joined[gas]).all(), gas
    # The rows of all sub-projects, marked one way in every frame.
    everything = summary[summary.all_subprojects]
    assert set(everything.subproject) == {0} and set(everything.tag) == {ghgmodel.ALL_TAG}
    assert set(everything.production_file) == {""}
    drivers = ws.uncertainty(draws=100, seed=5).drivers
    assert set(drivers[drivers.all_subprojects].tag) == {"all"}
    # The docstring's example.
    assert len(summary[(summary.tag == "all") & (summary.stage == "total") & (summary.gas == "co2e")]) == 1


def test_the_uncertainty_result_pickles_and_is_typed_once():
    ws = ghgmodel.read_workspace(EXAMPLE)
    result = ws.uncertainty(draws=50, seed=2)
    back = pickle.loads(pickle.dumps(result))
    assert type(back) is ghgmodel.UncertaintyResult
    assert result.draws is None and back.draws is None
    for name in result._fields[:-1]:
        if name != "draws":
            pd.testing.assert_frame_equal(getattr(back, name), getattr(result, name))
    assert back.run == result.run
    # Each column has its type whatever it holds: whole-valued reals stay float64.
    trend = result.trend
    assert all(trend[c].dtype == np.float64 for c in trend.columns if c.startswith("change_")
               and not c.endswith("non_finite"))
    assert trend.base_year.dtype == np.int64 and result.summary.year.dtype == "Int64"
    assert result.summary.stage.dtype == ghgmodel.STAGE_TYPE


def test_with_production_takes_swaps_output_back():
    ws = ghgmodel.read_workspace(EXAMPLE)
    swapped = ws.swap()
    substituted = ws.with_production(swapped)
    # The same as placing each sub-project's rows by hand.
    by_hand = ws.copy()
    for tag in ws.subprojects.tag:
        by_hand.production[tag] = swapped[swapped.tag == tag][["year", "oil", "gas", "coal"]].reset_index(drop=True)
        assert bits(substituted.production[tag].oil) == bits(by_hand.production[tag].oil)
    pd.testing.assert_frame_equal(substituted.tally(), by_hand.tally())
    assert not substituted.tally().equals(ws.tally())
    # The source is left as it was; the frames come back by sub-project number too.
    pd.testing.assert_frame_equal(ws.tally(), ghgmodel.read_workspace(EXAMPLE).tally())
    by_number = ws.with_onsite(pd.concat([ws.onsite[t].assign(subproject=k + 1)
                                          for k, t in enumerate(ws.subprojects.tag)]))
    pd.testing.assert_frame_equal(by_number.tally(), ws.tally())


@pytest.mark.parametrize("long, message", [
    (lambda ws: ws.swap().replace({"tag": {"perm": "prm"}}), r"production\.tag: 'prm' is no sub-project"),
    (lambda ws: ws.swap().drop(columns=["tag", "subproject"]), r"a column tag or subproject is needed"),
    (lambda ws: ws.swap().assign(subproject=7).drop(columns="tag"), r"7 is no sub-project number"),
    (lambda ws: ws.swap().drop(columns="gas"), r"production: no column 'gas'"),
])
def test_with_production_refuses_what_it_cannot_place(long, message):
    ws = ghgmodel.read_workspace(EXAMPLE)
    with pytest.raises(ghgmodel.InputError, match=message):
        ws.with_production(long(ws))


GROUPS = """production oil 3 normal 8
a: onsite co2 1 normal 5
production gas Production/prod_perm.txt lognormal -15 +25
b: factor gas co2 normal 2
correlate a 4 0.5
correlate 3 4 0.4
"""


def test_removing_a_subproject_keeps_every_file_consistent(tmp_path):
    ws = ghgmodel.read_workspace(EXAMPLE)
    ws.uncertainty_text = GROUPS
    ws.remove_subproject("bakk")
    assert list(ws.subprojects.subproject) == [1, 2] and list(ws.subprojects.tag) == ["perm", "pwdr"]
    lines = ws.uncertainty_text.split("\n")
    assert lines[0] == "production oil 2 normal 8"
    assert lines[1].startswith("#") and lines[4].startswith("#")
    assert lines[2:4] == GROUPS.split("\n")[2:4] and lines[5] == "correlate 3 4 0.4"
    ws.write(tmp_path / "ws")
    assert len(ghgmodel.check(tmp_path / "ws").query("severity == 'error'")) == 0
    run_program("ghgtally", str(tmp_path / "ws"))
    run_program("ghguncertainty", str(tmp_path / "ws"), "--draws", "60", "--seed", "3")
    result = ws.uncertainty(draws=60, seed=3)
    from test_helpers import assert_same_results
    assert_same_results(result, str(tmp_path / "ws"))
    ws.add_subproject("bakk", ws.production["perm"].copy(), ws.onsite["perm"].copy())
    assert list(ws.subprojects.subproject) == [1, 2, 3]
    with pytest.raises(ghgmodel.InputError, match="'all' is the tag of the rows of all sub-projects"):
        ws.add_subproject("all", ws.production["perm"], ws.onsite["perm"])
    with pytest.raises(ghgmodel.InputError, match="no sub-project 'bak'"):
        ws.remove_subproject("bak")


def test_a_workspace_shows_itself_in_a_notebook():
    ws = ghgmodel.read_workspace(EXAMPLE)
    html = ws._repr_html_()
    assert html.count("<tr>") == 1 + 3 and "prod_bakk.txt" in html and "2015&ndash;2026" in html
    ws.add_subproject("<b>", ws.production["perm"], ws.onsite["perm"], "Production/p.txt", "Onsite/o.txt")
    assert "&lt;b&gt;" in ws._repr_html_()
