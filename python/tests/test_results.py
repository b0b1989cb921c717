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
    assert list(tally.columns) == ["subproject", "stage", "year", "co2e", "co2", "ch4", "n2o"]
    assert all(tally[c].dtype == np.float32 for c in ["co2e", "co2", "ch4", "n2o"])
    # Sub-projects in file order, each stage's years in file order.
    assert list(dict.fromkeys(tally.subproject)) == ["bakk", "perm", "pwdr"]
    bakk = tally[tally.subproject == "bakk"]
    assert list(dict.fromkeys(bakk.stage)) == list(ghgmodel.STAGES)
    assert list(bakk[bakk.stage == "total"].year) == [str(y) for y in range(2015, 2027)]


@pytest.mark.parametrize("sample", sorted(SAMPLES))
def test_swap_gives_fuelswaps_files_and_bits(sample):
    workdir, golden = SAMPLES[sample]
    ws = ghgmodel.read_workspace(workdir)
    swapped = ws.swap()
    got = substitute_lines(ws, swapped)
    assert got == files_under(golden, got)
    expected = reference_records(workdir, "fuelswap")
    files = dict(zip(ws.subprojects["name"], ws.subprojects["production_file"]))
    for name, rows in swapped.groupby("subproject", sort=False):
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
