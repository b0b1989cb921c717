"""Two sets of results side by side: a proposed action against an
alternative, a scenario against its base, the project against its
substitution alternative (its net emissions)."""

from typing import Union

import numpy as _np
import pandas as _pd

from ._errors import InputError
from ._frames import ALL_TAG, EMISSION_UNITS, STAGES, stage_column

GASES = ("co2e", "co2", "ch4", "n2o")
ALL_YEARS = "all"
COMPARISON_COLUMNS = ("subproject", "tag", "production_file", "name", "against_subproject", "against_production_file",
                      "stage", "gas", "year", "all_years", "value_t", "against_t", "difference_t", "change_percent")
_KEY = ["tag", "stage", "gas", "year"]


def _results(side, what):
    """A tally() frame: of a Workspace, or the frame itself."""
    from ._workspace import Workspace
    if isinstance(side, Workspace):
        return side.tally()
    if isinstance(side, _pd.DataFrame):
        missing = [c for c in ("subproject", "tag", "production_file", "stage", "year") + GASES
                   if c not in side.columns]
        if missing:
            raise InputError("%s: no column %r (a tally() frame is needed)" % (what, missing[0]))
        return side
    raise InputError("%s: a Workspace or a tally() DataFrame is needed, found %s" % (what, type(side).__name__))


def _long(results):
    """One row per tag, stage, gas and year, duplicate years summed."""
    long = results.melt(id_vars=["tag", "stage", "year"], value_vars=list(GASES), var_name="gas")
    long["stage"] = long["stage"].astype(str)
    long["year"] = long["year"].astype(object)
    return long.groupby(_KEY, sort=False, observed=True, dropna=False)["value"].sum().reset_index()


def compare(this: Union["Workspace", _pd.DataFrame], other: Union["Workspace", _pd.DataFrame]) -> _pd.DataFrame:
    """``this`` beside ``other``, each a Workspace (its tally()) or a
    tally() frame: a DataFrame with the columns of ghgreport's
    Report/comparison.csv,

        subproject, tag, production_file, name, against_subproject,
        against_production_file, stage, gas, year, all_years,
        value_t, against_t, difference_t, change_percent

    (``name`` is empty: a Workspace has no display names; ``year`` is
    "all" on the rows over the years, where the file leaves it empty, and
    ``all_years`` says the same; the values are in the results' mass unit,
    t in the example, the ``_t`` of ghgreport's default --unit)

    one row per sub-project, stage, gas (co2e, co2, ch4, n2o) and year, then
    one per sub-project, stage and gas over the years (``year`` "all"),
    then the same over all sub-projects (``subproject`` 0, ``tag`` "all",
    ``production_file`` empty). Sub-projects are matched by their tag;
    ``subproject`` and ``production_file`` are this side's,
    ``against_subproject`` and ``against_production_file`` the other's.
    ``value_t`` is this side's, ``against_t`` the other's, ``difference_t``
    value_t - against_t and ``change_percent`` 100 x difference_t /
    against_t (NaN where against_t is 0), all
    float64 from the results' float32 values, summed in double. Only cells
    both sides have are compared and summed: a sub-project of one side
    alone, and a year of a matched sub-project on one side alone, are left
    out of every row and listed in ``attrs["unmatched"]`` (tags by side:
    "this", "other") and ``attrs["unmatched_years"]`` ((tag, year, side)
    tuples). A year that a side lists twice is summed. ``year`` holds the
    years (int when the years are whole numbers) and "all".

        >>> c = ghgmodel.compare(ws, ws.alternative("own-intensity"))
        >>> c[(c.tag == "all") & (c.stage == "total") & (c.gas == "co2e") & (c.year == "all")]
    """
    a, b = _results(this, "this"), _results(other, "other")
    tags_a = list(dict.fromkeys(map(str, a["tag"])))
    tags_b = list(dict.fromkeys(map(str, b["tag"])))
    matched = [t for t in tags_a if t in set(tags_b)]
    keys = a.drop_duplicates("tag").set_index(a.drop_duplicates("tag")["tag"].astype(str))
    long_a, long_b = _long(a), _long(b)
    years_a = long_a[["tag", "year"]].drop_duplicates()
    years_b = long_b[["tag", "year"]].drop_duplicates()
    merged_years = years_a.merge(years_b, how="outer", on=["tag", "year"], indicator=True)
    one_side = merged_years[(merged_years["_merge"] != "both") & merged_years["tag"].isin(matched)]
    unmatched_years = [(t, y, "this" if m == "left_only" else "other")
                       for t, y, m in one_side[["tag", "year", "_merge"]].itertuples(index=False)]

    cells = long_a[long_a["tag"].isin(matched)].merge(long_b, on=_KEY, suffixes=("", "_other"))
    cells = cells.rename(columns={"value_other": "other"})
    over_years = cells.groupby(["tag", "stage", "gas"], sort=False)[["value", "other"]].sum().reset_index()
    over_years["year"] = ALL_YEARS
    per_tag = _pd.concat([cells, over_years], ignore_index=True)
    over_all = per_tag.groupby(["stage", "gas", "year"], sort=False)[["value", "other"]].sum().reset_index()
    over_all["tag"] = ALL_TAG

    # Order: sub-projects as this side has them, the stages and gases in
    # their fixed order, the years ascending, "all" last.
    year_order = {y: i for i, y in enumerate(
        sorted((y for y in cells["year"].unique()), key=lambda y: (isinstance(y, str), y)) + [ALL_YEARS])}
    tag_order = {t: i for i, t in enumerate(matched + [ALL_TAG])}
    out = _pd.concat([per_tag, over_all], ignore_index=True)
    out["_order"] = list(zip(out["tag"].map(tag_order), out["stage"].map({s: i for i, s in enumerate(STAGES)}),
                             out["gas"].map({g: i for i, g in enumerate(GASES)}), out["year"].map(year_order)))
    out = out.sort_values("_order", kind="stable").drop(columns="_order").reset_index(drop=True)

    is_all = (out["tag"] == ALL_TAG).to_numpy()
    numbers = out["tag"].map(lambda t: 0 if t == ALL_TAG else int(keys.loc[t, "subproject"]))
    files = out["tag"].map(lambda t: "" if t == ALL_TAG else str(keys.loc[t, "production_file"]))
    other_keys = b.drop_duplicates("tag").set_index(b.drop_duplicates("tag")["tag"].astype(str))
    other_numbers = out["tag"].map(lambda t: 0 if t == ALL_TAG else int(other_keys.loc[t, "subproject"]))
    other_files = out["tag"].map(lambda t: "" if t == ALL_TAG else str(other_keys.loc[t, "production_file"]))
    value = out["value"].to_numpy(dtype=_np.float64)
    other_value = out["other"].to_numpy(dtype=_np.float64)
    difference = value - other_value
    with _np.errstate(divide="ignore", invalid="ignore"):
        change = _np.where(other_value == 0.0, _np.nan, 100.0 * difference / other_value)
    result = _pd.DataFrame({
        "subproject": _np.where(is_all, 0, numbers.to_numpy()).astype(_np.int64),
        "tag": out["tag"].to_numpy(dtype=object),
        "production_file": files.to_numpy(dtype=object),
        "name": _np.full(len(out), "", dtype=object),
        "against_subproject": _np.where(is_all, 0, other_numbers.to_numpy()).astype(_np.int64),
        "against_production_file": other_files.to_numpy(dtype=object),
        "stage": stage_column(out["stage"].to_numpy(dtype=object)),
        "gas": out["gas"].to_numpy(dtype=object),
        "year": out["year"].to_numpy(dtype=object),
        "all_years": (out["year"] == ALL_YEARS).to_numpy(),
        "value_t": value,
        "against_t": other_value,
        "difference_t": difference,
        "change_percent": change,
    }, columns=list(COMPARISON_COLUMNS))
    result.attrs["units"] = dict(EMISSION_UNITS)
    result.attrs["unmatched"] = {"this": [t for t in tags_a if t not in set(tags_b)],
                                 "other": [t for t in tags_b if t not in set(tags_a)]}
    result.attrs["unmatched_years"] = unmatched_years
    return result
