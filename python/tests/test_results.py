"""tally() and swap() give the programs' values: the records of the stage
and substituted-production files byte for byte, and the exact float32 bits
of the reference model, on the example and the golden fixtures."""

import os

import numpy as np
import pytest

import ghgmodel
from conftest import (SAMPLES, assert_reference_bits, bits, files_under, read_lines, reference_records, stage_file,
                      stage_lines, substitute_file, substitute_lines)


@pytest.mark.parametrize("sample", sorted(SAMPLES))
def test_tally_gives_the_stage_files(sample):
    workdir, golden = SAMPLES[sample]
    ws = ghgmodel.read_workspace(workdir)
    got = stage_lines(ws, ws.tally())
    assert got == files_under(golden, got)
    assert sorted(got) == sorted("Production/" + f for f in os.listdir(os.path.join(golden, "Production")))


@pytest.mark.parametrize("sample", sorted(SAMPLES))
def test_tally_has_the_reference_models_bits(sample):
    # The stage files show whole numbers; the reference model keeps every bit.
    workdir, _ = SAMPLES[sample]
    ws = ghgmodel.read_workspace(workdir)
    assert_reference_bits(ws, ws.tally(), workdir)


def test_tally_frame_shape():
    ws = ghgmodel.read_workspace(SAMPLES["example"][0])
    tally = ws.tally()
    assert list(tally.columns) == ["subproject", "tag", "production_file", "stage", "year", "co2e", "co2", "ch4",
                                   "n2o"]
    assert all(tally[c].dtype == np.float64 for c in ["co2e", "co2", "ch4", "n2o"])
    assert tally.year.dtype == np.int64 and tally.subproject.dtype == np.int64
    assert tally.stage.dtype == ghgmodel.STAGE_TYPE and tally.stage.cat.ordered
    assert tally.attrs["units"]["co2e"] == "t CO2e"
    # Sub-projects in file order, each stage's years in file order.
    assert list(dict.fromkeys(zip(tally.subproject, tally.tag, tally.production_file))) == [
        (1, "bakk", "Production/prod_bakk.txt"), (2, "perm", "Production/prod_perm.txt"),
        (3, "pwdr", "Production/prod_pwdr.txt")]
    bakk = tally[tally.tag == "bakk"]
    assert list(dict.fromkeys(bakk.stage)) == list(ghgmodel.STAGES)
    assert list(bakk[bakk.stage == "total"].year) == list(range(2015, 2027))
    # Years compare as numbers, stages group in their own order.
    assert len(tally[tally.year >= 2020]) == 4 * (7 + 7 + 5)
    assert list(tally.groupby("stage").size().index) == list(ghgmodel.STAGES)


@pytest.mark.parametrize("sample", sorted(SAMPLES))
def test_swap_gives_fuelswaps_files_and_bits(sample):
    workdir, golden = SAMPLES[sample]
    ws = ghgmodel.read_workspace(workdir)
    swapped = ws.swap()
    got = substitute_lines(ws, swapped)
    assert got == files_under(golden, got)
    expected = reference_records(workdir, "fuelswap")
    files = dict(zip(ws.subprojects["tag"], ws.subprojects["production_file"]))
    for name, rows in swapped.groupby("tag", sort=False):
        records = expected[substitute_file(files[name])]
        for i, fuel in enumerate(ghgmodel.FUELS):
            assert bits(rows[fuel]) == bits([r[1 + i] for r in records]), (name, fuel)


def test_the_programs_agree_on_a_copy(example):
    # The build's own programs, not only the goldens: what they write now.
    from conftest import run_program

    ws = ghgmodel.read_workspace(example)
    run_program("ghgtally", example)
    run_program("fuelswap", example)
    tallied = stage_lines(ws, ws.tally())
    swapped = substitute_lines(ws, ws.swap())
    assert tallied == files_under(example, tallied)
    assert swapped == files_under(example, swapped)
