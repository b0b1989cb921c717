"""The substitution alternative in memory against fuelswap --alternative's
files, and compare(): every cell of two workspaces with known differences."""

import numpy as np
import pandas as pd
import pytest

import ghgmodel
from conftest import EXAMPLE, bits, copy_workspace, run_program


@pytest.mark.parametrize("onsite", ["none", "own-intensity"])
def test_the_alternative_in_memory_is_the_files_one_to_the_bit(tmp_path, onsite):
    source = copy_workspace(EXAMPLE, tmp_path / "ws")
    run_program("fuelswap", str(tmp_path), "ws", "--alternative", "alt", "--onsite", onsite)
    ws = ghgmodel.read_workspace(source, warn=False)
    alternative = ws.alternative(onsite)
    files = ghgmodel.read_workspace(str(tmp_path / "alt"), warn=False)
    assert alternative.path is None and alternative.alternative_onsite == onsite
    assert list(alternative.subprojects.tag) == list(files.subprojects.tag)
    for tag in files.subprojects.tag:
        for mine, theirs in ((alternative.production[tag], files.production[tag]),
                             (alternative.onsite[tag], files.onsite[tag])):
            assert list(mine.columns) == list(theirs.columns)
            assert list(mine.year) == list(theirs.year)
            for column in mine.columns[1:]:
                assert mine[column].dtype == np.float32
                assert bits(mine[column]) == bits(theirs[column]), (tag, column)
    # ghgtally there is the accounting of the alternative here.
    pd.testing.assert_frame_equal(alternative.tally(warn=False), files.tally(warn=False))
    # The source is as it was.
    assert bits(ws.production["bakk"].oil) == bits(ghgmodel.read_workspace(source, warn=False).production["bakk"].oil)


def test_the_alternative_refuses_an_unknown_assumption():
    ws = ghgmodel.read_workspace(EXAMPLE, warn=False)
    with pytest.raises(ghgmodel.InputError, match="own-intensity"):
        ws.alternative("own")


def cell(c, tag, stage, gas, year):
    rows = c[(c.tag == tag) & (c.stage == stage) & (c.gas == gas) & (c.year == year)]
    assert len(rows) == 1, (tag, stage, gas, year)
    return rows.iloc[0]


def test_compare_puts_the_cells_both_sides_have_side_by_side():
    base = ghgmodel.read_workspace(EXAMPLE, warn=False)
    other = base.copy()
    other.production["bakk"].loc[1, "oil"] = other.production["bakk"].loc[1, "oil"] * 0.5   # 2016 only
    other.remove_subproject("perm")                                                          # one side only
    for kind in (other.production, other.onsite):                                            # 2024 on one side
        kind["pwdr"] = kind["pwdr"].iloc[:-1].reset_index(drop=True)
    c = ghgmodel.compare(base, other)
    assert list(c.columns) == list(ghgmodel.COMPARISON_COLUMNS)
    assert c.attrs["unmatched"] == {"this": ["perm"], "other": []}
    assert c.attrs["unmatched_years"] == [("pwdr", 2024, "this")]
    assert set(c.tag) == {"bakk", "pwdr", "all"}

    a, b = base.tally(warn=False), other.tally(warn=False)
    for gas in ("co2e", "co2", "ch4", "n2o"):
        for stage in ghgmodel.STAGES:
            def value(t, tag, year=None):
                """A cell, or the sum over the years both sides have (the pwdr's 2024 is this side's alone)."""
                rows = t[(t.tag == tag) & (t.stage == stage)]
                rows = rows[rows.year == year] if year else rows[~((rows.tag == "pwdr") & (rows.year == 2024))]
                return rows[gas].sum()
            # Year by year: this side's value, the other's, their difference.
            row = cell(c, "bakk", stage, gas, 2016)
            assert (row.value_t, row.against_t) == (value(a, "bakk", 2016), value(b, "bakk", 2016))
            assert row.difference_t == row.value_t - row.against_t
            assert row.change_percent == 100.0 * row.difference_t / row.against_t
            assert cell(c, "bakk", stage, gas, 2015).difference_t == 0.0
            # Over the years both sides have.
            row = cell(c, "pwdr", stage, gas, "all")
            assert (row.value_t, row.against_t) == (value(a, "pwdr"), value(b, "pwdr"))
            assert row.subproject == 3 and row.production_file == "Production/prod_pwdr.txt"
            # Over the matched sub-projects, bakk and pwdr, not perm; and their 2016.
            row = cell(c, "all", stage, gas, "all")
            assert row.subproject == 0 and row.production_file == ""
            assert (row.value_t, row.against_t) == (value(a, "bakk") + value(a, "pwdr"), value(b, "bakk") + value(b, "pwdr"))
            row = cell(c, "all", stage, gas, 2016)
            assert row.value_t == value(a, "bakk", 2016) + value(a, "pwdr", 2016)
    assert c[(c.tag == "pwdr") & (c.year == 2024)].empty and not c[(c.tag == "all") & (c.year == 2024)].empty


def test_compare_gives_no_change_percent_where_the_other_side_is_zero():
    ws = ghgmodel.read_workspace(EXAMPLE, warn=False)
    c = ws.compare(ws.alternative("none"))
    upstream = c[c.stage == "upstream"]
    assert (upstream.against_t == 0.0).all() and upstream.change_percent.isna().all()
    assert (upstream.difference_t == upstream.value_t).all()
    same = ghgmodel.compare(ws, ws.tally(warn=False))
    assert (same.difference_t == 0.0).all() and (same.change_percent == 0.0).all()
    with pytest.raises(ghgmodel.InputError, match="tally"):
        ghgmodel.compare(ws, ws.production["bakk"])
