"""write() gives a working directory that reads back to every value and
text, and on which the programs write what tally() and swap() give; a value
that its field cannot hold is refused before anything is written."""

import os

import numpy as np
import pytest

import ghgmodel
from conftest import (SAMPLES, assert_same_inputs, copy_workspace, files_under, read_lines, run_program, stage_lines,
                      substitute_lines)

f32 = np.float32


@pytest.mark.parametrize("sample", sorted(SAMPLES))
def test_written_directory_reads_back_and_runs_alike(sample, tmp_path):
    workdir, golden = SAMPLES[sample]
    ws = ghgmodel.read_workspace(workdir)
    ws.write(tmp_path / "out")
    again = ghgmodel.read_workspace(tmp_path / "out")
    assert_same_inputs(ws, again)
    out = str(tmp_path / "out")
    run_program("ghgtally", out)
    run_program("fuelswap", out)
    tallied = stage_lines(ws, ws.tally())
    swapped = substitute_lines(ws, ws.swap())
    assert files_under(out, tallied) == files_under(golden, tallied)
    assert files_under(out, swapped) == files_under(golden, swapped)


def tricky(ws):
    """Values whose text needs care: fractions that F13.0 would round away,
    the extremes of single precision, a value that only implied decimals fit,
    texts with blanks, bytes that are not UTF-8."""
    bakk = ws.production["bakk"]
    bakk.loc[0, "oil"] = f32(0.1)
    bakk.loc[1, "oil"] = f32(3.4028235e38)        # the largest float32
    bakk.loc[2, "oil"] = f32(1e-45)               # the smallest subnormal
    bakk.loc[3, "oil"] = f32(-0.0)
    bakk.loc[4, "gas"] = f32(123456.789)          # 123456.79: more digits than F13.0 shows
    bakk.loc[5, "gas"] = f32("nan")
    bakk.loc[6, "coal"] = f32("-inf")
    bakk.loc[0, "year"] = "  15"
    bakk.loc[1, "year"] = "FY6"
    ws.onsite["bakk"].loc[0, "ch4"] = f32(1.5e-7)
    oil = ws.factors["oil"]
    oil.loc[0, "end_use"] = "  Indented"
    oil.loc[1, "end_use"] = "Caf\u00e9 \udce9"       # UTF-8, then a byte that is not
    oil.loc[2, "co2"] = f32(0.054443)             # F8.6: as many digits as it holds
    ws.factors["coal"].loc[0, "ch4"] = f32(2.5e-4)
    ws.midstream.loc["gas", "excluded"] = f32(0.001)
    ws.midstream.loc["oil", "output"] = f32(1.5e8)  # F9.0: 150000000.
    ws.rates.loc[0, "oil"] = f32(1234.56)         # F6.2: only "123456" fits
    ws.rates.loc[1, "label"] = "Natural   Gas"
    ws.rates_heading = "  heading with blanks"
    ws.uncertainty_text = "# a comment\r\nproduction oil normal 8\n"
    ws.accepted_findings_text = "GC405  Onsite/onem_bakk.txt:2  a reason\n"
    return ws


def test_tricky_values_round_trip(tmp_path):
    ws = tricky(ghgmodel.read_workspace(SAMPLES["example"][0]))
    ws.write(tmp_path / "out")
    again = ghgmodel.read_workspace(tmp_path / "out")
    assert_same_inputs(ws, again)
    assert read_lines(tmp_path / "out" / "Processing" / "substitution_rates.txt")[1] == "Oil          123456    0.    0."


def test_the_programs_read_written_fractions_exactly(tmp_path):
    # Fractions that the programs' own F13.0 writer would round away.
    ws = ghgmodel.read_workspace(SAMPLES["small"][0])
    name = ws.subprojects["tag"][0]
    ws.production[name]["oil"] = ws.production[name]["oil"] * f32(1.0000001) + f32(0.3)
    ws.onsite[name]["ch4"] += f32(0.123)
    out = str(tmp_path / "out")
    ws.write(out)
    run_program("ghgtally", out)
    run_program("fuelswap", out)
    for lines in (stage_lines(ws, ws.tally()), substitute_lines(ws, ws.swap())):
        assert lines == files_under(out, lines)


def test_empty_tables_and_no_years_leave_no_old_records(tmp_path):
    ws = ghgmodel.read_workspace(SAMPLES["example"][0])
    out = tmp_path / "out"
    ws.write(out)
    ws.factors["coal"] = ws.factors["coal"].iloc[0:0]
    for frames in (ws.production, ws.onsite):
        frames["pwdr"] = frames["pwdr"].iloc[0:0]
    ws.write(out)
    again = ghgmodel.read_workspace(out)
    assert_same_inputs(ws, again)
    assert read_lines(out / "Processing" / "consemis_coal.txt") == []
    assert read_lines(out / "Production" / "prod_pwdr.txt") == []


def midstream_change(fuel, column, value):
    def apply(ws):
        ws.midstream.loc[fuel, column] = value
    return apply


def rates_change(line, column, value):
    def apply(ws):
        ws.rates.loc[line, column] = value
    return apply


@pytest.mark.parametrize("edit, message", [
    (midstream_change("oil", "co2", f32(178.93)),
     "Processing/overall_parameters.txt: record 1, columns 1-5 (national CO2 of oil refining): "
     "178.93 cannot be written in F5.1 so that it reads back the same"),
    (midstream_change("gas", "excluded", f32(12.3456)),
     "Processing/overall_parameters.txt: record 2, columns 25-30 (share of natural gas left out of downstream): "
     "12.3456 cannot be written in F6.3 so that it reads back the same"),
    (rates_change(0, "gas", f32(12345.5)),
     "Processing/substitution_rates.txt: record 2, columns 20-25 (percentage of natural gas energy): "
     "12345.5 cannot be written in F6.2 so that it reads back the same"),
])
def test_a_value_its_field_cannot_hold_is_refused_before_writing(tmp_path, edit, message):
    ws = ghgmodel.read_workspace(SAMPLES["example"][0])
    edit(ws)
    with pytest.raises(ghgmodel.RecordError) as error:
        ws.write(tmp_path / "out")
    assert str(error.value) == str(tmp_path / "out") + "/" + message
    assert os.listdir(tmp_path / "out") == []


def test_counts_beyond_their_fields_are_refused(tmp_path):
    ws = ghgmodel.read_workspace(SAMPLES["small"][0])
    name = ws.subprojects["tag"][0]
    for frames in (ws.production, ws.onsite):
        frames[name] = frames[name].iloc[[0] * 1000].reset_index(drop=True)
    with pytest.raises(ghgmodel.RecordError, match=r"numyears.txt: record 1, columns 1-3 \(number of years\): "
                                                  r"1000 cannot be written in I3"):
        ws.write(tmp_path / "out")
    ws = ghgmodel.read_workspace(SAMPLES["small"][0])
    for i in range(48):
        ws.add_subproject("s%d" % i, ws.production[name], ws.onsite[name])
    with pytest.raises(ghgmodel.RecordError, match=r"fuel_parameters.txt: record 4, columns 1-2 "
                                                  r"\(number of file names\): 100 cannot be written in I2"):
        ws.write(tmp_path / "out")


@pytest.mark.parametrize("file", ["../outside.txt", "/tmp/outside.txt", "Production/../../x.txt"])
def test_file_names_leaving_the_directory_are_refused(tmp_path, file):
    ws = ghgmodel.read_workspace(SAMPLES["small"][0])
    ws.subprojects.loc[0, "production_file"] = file
    with pytest.raises(ghgmodel.ModelError, match="a file name must stay inside the working directory"):
        ws.write(tmp_path / "out")
    assert not os.path.exists(tmp_path / "outside.txt")


def test_a_file_given_two_contents_is_refused(tmp_path):
    ws = ghgmodel.read_workspace(SAMPLES["small"][0])
    ws.subprojects.loc[1, "production_file"] = ws.subprojects.loc[0, "production_file"]
    with pytest.raises(ghgmodel.ModelError, match="given two different contents"):
        ws.write(tmp_path / "out")


def random_field(rng, width):
    """A text that the F rules read, of at most `width` columns: digits with
    or without a point (implied decimals apply without one), an exponent
    with a letter of either case or its sign alone, a sign, inner blanks."""
    while True:
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, width)))
        if rng.random() < 0.6:
            at = rng.randint(0, len(digits))
            digits = digits[:at] + "." + digits[at:]
        text = digits
        if rng.random() < 0.3:
            exponent = str(rng.randint(0, 45))
            text += rng.choice(["e", "E", "d", "D", "e-", "E+", "-", "+"]) + exponent
        if rng.random() < 0.3:
            text = "-" + text
        if rng.random() < 0.1 and len(text) > 1:
            at = rng.randint(1, len(text) - 1)
            text = text[:at] + " " + text[at:]
        if len(text) <= width and any(c.isdigit() for c in text.split("e")[0].split("E")[0]):
            return text.rjust(width)


def random_record(rng, texts, reals):
    return "".join(texts) + "".join(random_field(rng, w) for w in reals)


def test_whatever_the_programs_read_is_written_back_exactly(tmp_path):
    # Random texts in every real field of every input file.
    import random

    rng = random.Random(20261230)
    source = tmp_path / "random"
    copy_workspace(SAMPLES["example"][0], source)

    def lines(path, records):
        with open(source / path, "w") as f:
            f.write("\n".join(records) + "\n")

    lines("Processing/fuel_parameters.txt", ["99", "99", "99", " 6"])
    lines("Processing/numyears.txt", ["150"] * 3)
    lines("Processing/overall_parameters.txt",
          [random_record(rng, [], [5, 5, 5, 9, 6]) for _ in range(3)])
    for table, widths in (("oils", [7, 8, 11, 11]), ("ngas", [7, 8, 11, 11]), ("coal", [7, 8, 11, 11])):
        lines("Processing/consemis_%s.txt" % table,
              [random_record(rng, ["use %-18d" % i], widths) for i in range(99)])
    lines("Processing/substitution_rates.txt",
          ["Substitute    Oil%  Gas% Coal%"] + [random_record(rng, ["line %-8d" % i], [6, 6, 6]) for i in range(5)])
    for name in ("bakk", "perm", "pwdr"):
        for path in ("Production/prod_%s.txt" % name, "Onsite/onem_%s.txt" % name):
            lines(path, [random_record(rng, ["%4d" % (1900 + y)], [13, 13, 13]) for y in range(150)])

    ws = ghgmodel.read_workspace(source)
    ws.write(tmp_path / "out")
    assert_same_inputs(ws, ghgmodel.read_workspace(tmp_path / "out"))
