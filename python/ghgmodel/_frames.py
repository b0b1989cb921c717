"""The programs' results as DataFrames, all with the same key columns.

Every row names its sub-project the same way: ``subproject`` (its number,
from 1, in the order of Processing/project_areas.txt), ``tag`` (the name the
Workspace gives it, "bakk") and ``production_file``; a row of all
sub-projects has ``subproject`` 0, ``tag`` "all" and an empty
``production_file``. ``stage`` is an ordered categorical (total, upstream,
midstream, downstream); ``year`` is int64 when every year of the workspace
is a plain whole number, else its text. Values are float64 columns holding
the programs' float32 values exactly (every float32 is a float64), so that
pandas' sums add them in double.
"""

import io as _io
from typing import NamedTuple, Optional

import numpy as _np
import pandas as _pd

from ._numbers import year_column

FUELS = ("oil", "gas", "coal")
STAGES = ("total", "upstream", "midstream", "downstream")
STAGE_TYPE = _pd.CategoricalDtype(list(STAGES), ordered=True)
ALL_TAG = "all"

# The units of the values (the programs know none: a result is in the mass
# unit of the onsite-emission files, tonnes in the example).
EMISSION_UNITS = {"co2e": "t CO2e", "co2": "t CO2", "ch4": "t CH4", "n2o": "t N2O"}
PRODUCTION_UNITS = {"oil": "barrels", "gas": "Mcf", "coal": "short tons"}


class UncertaintyResult(NamedTuple):
    """ghguncertainty's results, one DataFrame per result file, and how
    they were made."""

    summary: _pd.DataFrame  # Report/uncertainty.csv
    drivers: _pd.DataFrame  # Report/uncertainty-drivers.csv
    trend: _pd.DataFrame    # Report/uncertainty-trend.csv
    inventory: _pd.DataFrame  # Report/uncertainty-inventory.csv
    draws: Optional[_pd.DataFrame]  # with draws_out=True: the draws of --draws-out's files, else None
    run: dict  # program, version and the settings, as Report/uncertainty-manifest.txt records them


def key_columns(keys, index):
    """The key columns for rows of the sub-projects at positions ``index``
    (-1 for all sub-projects); ``keys`` is [(tag, production_file)]."""
    index = _np.asarray(index, dtype=_np.int64)
    tags = _np.array([t for t, _ in keys] + [ALL_TAG], dtype=object)
    files = _np.array([f for _, f in keys] + [""], dtype=object)
    return {"subproject": index + 1, "tag": tags[index], "production_file": files[index]}


def stage_column(values):
    return _pd.Categorical(values, dtype=STAGE_TYPE)


def values_column(values):
    return _np.asarray(values, dtype=_np.float32).astype(_np.float64)


def year_values(texts, years_are_numbers):
    """A year column of results: int64 (nullable Int64 where a row has no
    year, as the rows of all years) when the workspace's years are numbers."""
    if not years_are_numbers:
        return _np.array(texts, dtype=object)
    if all(texts):
        return year_column(texts)
    return _pd.array([int(t) if t else None for t in texts], dtype="Int64")


def frame(columns, units=None):
    out = _pd.DataFrame(columns)
    if units:
        out.attrs["units"] = dict(units)
    return out


def draws_frame(draws, years_are_numbers):
    """The draws of --draws-out's two files (the .npy's bytes and the
    index's text): one row per cell, indexed by the index's key columns
    (``row`` left out), one float64 column per draw, 0 to N - 1."""
    values = _np.load(_io.BytesIO(draws[0]))
    cells = _pd.read_csv(_io.StringIO(draws[1]), dtype={"tag": str, "production_file": str, "stage": str,
                                                          "gas": str, "year": str}, keep_default_na=False)
    cells = cells.drop(columns="row")
    cells["stage"] = stage_column(list(cells["stage"]))
    cells["year"] = year_values(list(cells["year"]), years_are_numbers)
    return _pd.DataFrame(values, index=_pd.MultiIndex.from_frame(cells))


def uncertainty_result(tables, keys, years_are_numbers, run, draws=None):
    """UncertaintyResult from the compiled module's tables: each file's
    columns, ``tag`` after ``subproject``, stages and years typed."""
    frames = {}
    tags = _np.array([t for t, _ in keys] + [ALL_TAG], dtype=object)
    for name, names, columns in tables:
        data = {}
        for column in names:
            values = columns[column]
            if column == "subproject":
                data[column] = _np.asarray(values, dtype=_np.int64)
                data["tag"] = tags[data[column] - 1]
            elif column == "tag":
                continue  # the Workspace's own tags, set above, as tally() gives them
            elif column == "stage":
                data[column] = stage_column(values)
            elif column in ("year", "base_year"):
                data[column] = year_values(values, years_are_numbers)
            else:
                data[column] = values
        frames[name] = _pd.DataFrame(data)
    kept = None if draws is None else draws_frame(draws, years_are_numbers)
    return UncertaintyResult(**frames, draws=kept, run=dict(run))
