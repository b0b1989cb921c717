"""The inputs of a working directory in Python, and the programs'
computations over them."""

import copy as _copy
import html as _html
import os as _os
import sys as _sys
import tempfile as _tempfile
import warnings as _warnings
from typing import Any, Callable, Dict, Optional, Union

import numpy as _np
import pandas as _pd

from . import _ghgmodel
from ._errors import InputError, ModelError, ModelWarning
from ._frames import (ALL_TAG, EMISSION_UNITS, FUELS, PRODUCTION_UNITS, STAGES, UncertaintyResult, frame,
                      key_columns, stage_column, uncertainty_result, values_column)
from ._groups import without_subproject
from ._numbers import WHOLE_YEAR, float32_column, year_column, year_texts

PathLike = Union[str, bytes, "_os.PathLike[str]", "_os.PathLike[bytes]"]

PRODUCTION_COLUMNS = ("year", "oil", "gas", "coal")
ONSITE_COLUMNS = ("year", "co2", "ch4", "n2o")
FACTOR_COLUMNS = ("end_use", "consumption", "co2", "ch4", "n2o")
MIDSTREAM_COLUMNS = ("co2", "ch4", "n2o", "output", "excluded")
RATE_COLUMNS = ("label", "oil", "gas", "coal")
SUBPROJECT_COLUMNS = ("subproject", "tag", "production_file", "onsite_file")
TEXT_COLUMNS = {"end_use", "label"}


def subproject_tag(production_file, taken):
    """"Production/prod_bakk.txt" -> "bakk"; the whole name when that is
    taken (or is "all", which marks the rows of all sub-projects)."""
    base = _os.path.basename(production_file)
    stem = base[:-4] if base.endswith(".txt") else base
    tag = stem[5:] if stem.startswith("prod_") and len(stem) > 5 else stem
    if tag in taken or not tag or tag == ALL_TAG:
        tag = production_file
    candidate, n = tag, 2
    while candidate in taken:
        candidate, n = "%s#%d" % (tag, n), n + 1
    return candidate


def _input_frame(columns, data, units=None):
    out = _pd.DataFrame({c: year_column(data[c]) if c == "year" else
                         _np.array(data[c], dtype=object) if c in TEXT_COLUMNS else data[c] for c in columns},
                        columns=list(columns))
    if units:
        out.attrs["units"] = dict(units)
    return out


def _columns(frame, columns, where, strict):
    """The columns of a DataFrame as the compiled module takes them."""
    if not isinstance(frame, _pd.DataFrame):
        raise InputError("%s: a DataFrame is needed, found %s" % (where, type(frame).__name__))
    out = {}
    for column in columns:
        if column not in frame.columns:
            raise InputError("%s: no column %r (it needs %s)" % (where, column, ", ".join(columns)))
        field = "%s.%s" % (where, column)
        if column == "year":
            out[column] = year_texts(frame[column], field)
        elif column in TEXT_COLUMNS:
            out[column] = list(frame[column])
        else:
            out[column] = float32_column(frame[column], field, strict)
    return out


def _long_frames(long, columns, tags, what):
    """A long frame (a ``tag`` or ``subproject`` column, then the columns of
    each sub-project's frame) as a frame per sub-project, rows in order."""
    if not isinstance(long, _pd.DataFrame):
        raise InputError("%s: a DataFrame is needed, found %s" % (what, type(long).__name__))
    if "tag" in long.columns:
        keys = long["tag"]
        unknown = sorted(set(map(str, keys)) - set(tags))
    elif "subproject" in long.columns:
        numbers = _np.asarray(long["subproject"])
        bad = [n for n in set(numbers.tolist()) if not (isinstance(n, int) and 1 <= n <= len(tags))]
        if bad:
            raise InputError("%s.subproject: %r is no sub-project number (1 to %d)" % (what, bad[0], len(tags)))
        keys = _pd.Series([tags[n - 1] for n in numbers], index=long.index)
        unknown = []
    else:
        raise InputError("%s: a column tag or subproject is needed to tell the sub-projects apart" % what)
    if unknown:
        raise InputError("%s.tag: %r is no sub-project (they are %s)" % (what, unknown[0], ", ".join(tags)))
    missing = [c for c in columns if c not in long.columns]
    if missing:
        raise InputError("%s: no column %r (it needs %s)" % (what, missing[0], ", ".join(columns)))
    out = {}
    for tag in tags:
        rows = long[(keys == tag).to_numpy()]
        out[tag] = rows[list(columns)].reset_index(drop=True)
    return out


class Workspace:
    """The inputs of a working directory, each a plain Python object that
    can be changed before a computation; they are checked when used.

    subprojects  DataFrame (subproject, tag, production_file, onsite_file),
                 one row per sub-project in order; ``subproject`` is its
                 number (its position from 1), ``tag`` its key below
    production   dict: tag -> DataFrame (year, oil, gas, coal)
    onsite       dict: tag -> DataFrame (year, co2, ch4, n2o)
    factors      dict: "oil", "gas", "coal" -> DataFrame
                 (end_use, consumption, co2, ch4, n2o), factors as in the files
    midstream    DataFrame, index oil, gas, coal; columns co2, ch4, n2o,
                 output, excluded, as in Processing/overall_parameters.txt
    rates        DataFrame (label, oil, gas, coal) of 5 lines in per cent,
                 or None when there is no usable rate table
    rates_heading  the rate table's heading line
    uncertainty_text  the text of Processing/uncertainty.txt, or None
    accepted_findings_text  the text of Processing/accepted_findings.txt
                 (the warnings ghgcheck accepts), or None
    strict       False: any number is rounded once to single precision where
                 it is placed; True: only exact single-precision values

    Values read are float32, years int64 (text when a year is not a plain
    whole number); a sub-project's production and onsite emissions cover
    the same years, in file order.
    """

    def __init__(self, production: Dict[str, _pd.DataFrame], onsite: Dict[str, _pd.DataFrame],
                 subprojects: _pd.DataFrame, factors: Dict[str, _pd.DataFrame], midstream: _pd.DataFrame,
                 rates: Optional[_pd.DataFrame] = None, rates_heading: str = "",
                 uncertainty_text: Optional[str] = None, path: Optional[str] = None,
                 accepted_findings_text: Optional[str] = None, strict: bool = False) -> None:
        self.production = production
        self.onsite = onsite
        self.subprojects = subprojects
        self.factors = factors
        self.midstream = midstream
        self.rates = rates
        self.rates_heading = rates_heading
        self.uncertainty_text = uncertainty_text
        self.accepted_findings_text = accepted_findings_text
        self.path = path
        self.strict = strict
        self._rates_problem = None
        self._uncertainty_problem = None
        # The onsite assumption of a substitution alternative (alternative()), else None.
        self.alternative_onsite: Optional[str] = None

    @classmethod
    def _from_inputs(cls, d, path, strict=False):
        tags, production, onsite, rows = [], {}, {}, []
        for k, sub in enumerate(d["subprojects"]):
            tag = subproject_tag(sub["production_file"], set(tags))
            tags.append(tag)
            rows.append((k + 1, tag, sub["production_file"], sub["onsite_file"]))
            production[tag] = _input_frame(PRODUCTION_COLUMNS, sub["production"], PRODUCTION_UNITS)
            onsite[tag] = _input_frame(ONSITE_COLUMNS, sub["onsite"], EMISSION_UNITS)
        subprojects = _pd.DataFrame(rows, columns=list(SUBPROJECT_COLUMNS)).astype({"subproject": "int64"})
        factors = {f: _input_frame(FACTOR_COLUMNS, d["factors"][f]) for f in FUELS}
        midstream = _pd.DataFrame(d["midstream"], index=list(FUELS), columns=list(MIDSTREAM_COLUMNS))
        rates, heading = None, ""
        if d["rates"] is not None:
            rates = _input_frame(RATE_COLUMNS, d["rates"])
            heading = d["rates"]["heading"]
        ws = cls(production, onsite, subprojects, factors, midstream, rates, heading, d["uncertainty"], path,
                 d["accepted_findings"], strict)
        ws._rates_problem = d["rates_problem"]
        ws._uncertainty_problem = d["uncertainty_problem"]
        return ws

    def __repr__(self) -> str:
        return "<ghgmodel.Workspace %s: %d sub-projects (%s)>" % (
            self.path or "(in memory)", len(self.subprojects), ", ".join(map(str, self.subprojects["tag"])))

    def _repr_html_(self) -> str:
        rows = []
        for number, tag, production_file, onsite_file in self.subprojects[list(SUBPROJECT_COLUMNS)].itertuples(
                index=False):
            frame_ = self.production.get(tag)
            years = len(frame_) if isinstance(frame_, _pd.DataFrame) else "?"
            span = ""
            if isinstance(frame_, _pd.DataFrame) and len(frame_) and "year" in frame_.columns:
                span = "%s&ndash;%s" % (_html.escape(str(frame_["year"].iloc[0])),
                                        _html.escape(str(frame_["year"].iloc[-1])))
            rows.append("<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>" % tuple(
                _html.escape(str(v)) if i != 5 else v
                for i, v in enumerate((number, tag, production_file, onsite_file, years, span))))
        return ("<div><b>ghgmodel.Workspace</b> %s: %d sub-projects%s%s"
                "<table><thead><tr><th>subproject</th><th>tag</th><th>production_file</th><th>onsite_file</th>"
                "<th>years</th><th>span</th></tr></thead><tbody>%s</tbody></table></div>") % (
            _html.escape(str(self.path or "(in memory)")), len(self.subprojects),
            "" if self.rates is not None else "; no rate table",
            "; uncertainty groups" if self.uncertainty_text is not None else "", "".join(rows))

    def copy(self) -> "Workspace":
        """An independent copy, for a scenario that leaves this one as it is."""
        return _copy.deepcopy(self)

    # --- Sub-projects --------------------------------------------------------

    def _tags(self):
        return [str(t) for t in self.subprojects["tag"]]

    def add_subproject(self, tag: str, production: _pd.DataFrame, onsite: _pd.DataFrame,
                       production_file: Optional[str] = None, onsite_file: Optional[str] = None) -> None:
        """Appends a sub-project, numbered after the others; its files default
        to Production/prod_TAG.txt and Onsite/onem_TAG.txt (24 characters at
        most: the programs' limit). The counts, project_areas.txt and
        numyears.txt follow from the sub-projects when written; the groups of
        the uncertainty text keep their numbers (the new one is last)."""
        tag = str(tag)
        if tag in self._tags() or tag == ALL_TAG:
            raise InputError("subprojects: %r is %s" % (tag, "taken" if tag != ALL_TAG else
                                                        "the tag of the rows of all sub-projects"), "tag")
        row = _pd.DataFrame([(len(self.subprojects) + 1, tag, production_file or "Production/prod_%s.txt" % tag,
                              onsite_file or "Onsite/onem_%s.txt" % tag)], columns=list(SUBPROJECT_COLUMNS))
        self.subprojects = _pd.concat([self.subprojects, row], ignore_index=True).astype({"subproject": "int64"})
        self.production[tag] = production
        self.onsite[tag] = onsite

    def remove_subproject(self, tag: str) -> None:
        """Removes a sub-project (by its tag) and its frames; those after it
        are numbered one less, and so are the groups of the uncertainty text
        that name them by number; its own groups, and the correlations of
        those, are made comments (no line is taken out: correlations name
        groups by line)."""
        tags = self._tags()
        if tag not in tags:
            raise InputError("subprojects: no sub-project %r (they are %s)" % (tag, ", ".join(tags)), "tag")
        k = tags.index(tag)
        production_file = str(self.subprojects["production_file"].iloc[k])
        self.subprojects = self.subprojects.drop(index=self.subprojects.index[k]).reset_index(drop=True)
        self.subprojects["subproject"] = _np.arange(1, len(self.subprojects) + 1, dtype=_np.int64)
        self.production.pop(tag, None)
        self.onsite.pop(tag, None)
        self.uncertainty_text = without_subproject(self.uncertainty_text, k + 1, production_file)

    def with_production(self, long: _pd.DataFrame) -> "Workspace":
        """A copy whose production is ``long``: a frame with a ``tag`` (or
        ``subproject`` number) column and year, oil, gas, coal, as swap()
        returns, or tally()-like long frames of any order (rows kept in their
        order within each sub-project). Every sub-project must have rows."""
        return self._with(long, PRODUCTION_COLUMNS, "production")

    def with_onsite(self, long: _pd.DataFrame) -> "Workspace":
        """The same as with_production for the onsite emissions (year, co2, ch4, n2o)."""
        return self._with(long, ONSITE_COLUMNS, "onsite")

    def _with(self, long, columns, what):
        frames = _long_frames(long, columns, self._tags(), what)
        out = self.copy()
        for tag, rows in frames.items():
            units = getattr(out, what)[tag].attrs.get("units") if tag in getattr(out, what) else None
            if units:
                rows.attrs["units"] = dict(units)
            getattr(out, what)[tag] = rows
        return out

    # --- The inputs as the compiled module takes them ----------------------

    def _inputs(self):
        strict = bool(self.strict)
        table = self.subprojects
        if not isinstance(table, _pd.DataFrame) or any(c not in table.columns for c in SUBPROJECT_COLUMNS[1:]):
            raise InputError("subprojects: a DataFrame with columns %s is needed" % ", ".join(SUBPROJECT_COLUMNS))
        tags = self._tags()
        for kind, frames in (("production", self.production), ("onsite", self.onsite)):
            if not isinstance(frames, dict):
                raise InputError("%s: a dict of DataFrames by tag is needed, found %s" % (kind, type(frames).__name__))
            unknown = [key for key in frames if key not in tags]
            if unknown:
                raise InputError("%s: %r is no sub-project (they are %s; add one with add_subproject)"
                                 % (kind, unknown[0], ", ".join(tags)))
        subprojects = []
        for tag, production_file, onsite_file in table[list(SUBPROJECT_COLUMNS[1:])].itertuples(index=False):
            for kind, frames in (("production", self.production), ("onsite", self.onsite)):
                if tag not in frames:
                    raise InputError("%s: no DataFrame for sub-project %r" % (kind, tag))
            where = "[%r]" % (tag,)
            subprojects.append({
                "name": str(tag),
                "production_file": production_file,
                "onsite_file": onsite_file,
                "production": _columns(self.production[tag], PRODUCTION_COLUMNS, "production" + where, strict),
                "onsite": _columns(self.onsite[tag], ONSITE_COLUMNS, "onsite" + where, strict),
            })
        if not isinstance(self.factors, dict):
            raise InputError("factors: a dict of DataFrames by fuel is needed")
        unknown = [key for key in self.factors if key not in FUELS]
        if unknown:
            raise InputError("factors: %r is no fuel (they are %s)" % (unknown[0], ", ".join(FUELS)))
        factors = {}
        for fuel in FUELS:
            if fuel not in self.factors:
                raise InputError("factors: no table for %r" % fuel)
            factors[fuel] = _columns(self.factors[fuel], FACTOR_COLUMNS, "factors[%r]" % fuel, strict)
        midstream = self.midstream
        if not isinstance(midstream, _pd.DataFrame) or any(f not in midstream.index for f in FUELS):
            raise InputError("midstream: a DataFrame with the rows %s is needed" % ", ".join(FUELS))
        unknown = [key for key in midstream.index if key not in FUELS]
        if unknown:
            raise InputError("midstream: %r is no fuel (the rows are %s)" % (unknown[0], ", ".join(FUELS)))
        midstream_columns = _columns(midstream.loc[list(FUELS)], MIDSTREAM_COLUMNS, "midstream", strict)
        rates = None
        if self.rates is not None:
            rates = _columns(self.rates, RATE_COLUMNS, "rates", strict)
            if len(self.rates) != 5:
                raise InputError("rates: 5 lines are needed (oil, natural gas, coal, then two that "
                                 "take no part), found %d" % len(self.rates))
            rates["heading"] = self.rates_heading
        return {
            "midstream": _np.ascontiguousarray(_np.stack([midstream_columns[c] for c in MIDSTREAM_COLUMNS], axis=1)),
            "factors": factors,
            "subprojects": subprojects,
            "rates": rates,
            "uncertainty": self.uncertainty_text,
            "accepted_findings": self.accepted_findings_text,
        }

    def _keys(self):
        return list(zip(self._tags(), map(str, self.subprojects["production_file"])))

    @staticmethod
    def _years_are_numbers(inputs):
        """Whether every year is a plain whole number, so that results give years as int64."""
        return all(WHOLE_YEAR.fullmatch(t) for sub in inputs["subprojects"] for t in sub["production"]["year"])

    # --- The programs' computations ----------------------------------------

    def tally(self, warn: bool = True) -> _pd.DataFrame:
        """ghgtally's stage values: a DataFrame (subproject, tag,
        production_file, stage, year, co2e, co2, ch4, n2o), rows in the order
        of the stage files (each sub-project's total, upstream, midstream and
        downstream years), the values exactly those ghgtally writes before it
        rounds them to its whole-number columns, as float64. With ``warn``, a
        ModelWarning for each error ghgcheck would report (the values are
        still what ghgtally computes).

            >>> t = ws.tally()
            >>> t[t.stage == "total"].groupby("tag").co2e.sum()
        """
        inputs = self._inputs()
        if warn:
            _warn_of_inputs(inputs)
        r = _ghgmodel.tally(inputs)
        data = key_columns(self._keys(), r["subproject"])
        data["stage"] = stage_column(_np.array(STAGES, dtype=object)[r["stage"]])
        data["year"] = year_column(r["year"]) if self._years_are_numbers(inputs) else _np.array(r["year"], dtype=object)
        for gas in ("co2e", "co2", "ch4", "n2o"):
            data[gas] = values_column(r[gas])
        return frame(data, EMISSION_UNITS)

    def swap(self) -> _pd.DataFrame:
        """fuelswap's substituted production: a DataFrame (subproject, tag,
        production_file, year, oil, gas, coal) in barrels, Mcf and short
        tons, as fuelswap writes to Input/Substitutes/ (without its pauses),
        as float64. with_production() takes it back.

            >>> ws.swap().groupby("tag")[["oil", "gas", "coal"]].sum()
        """
        if self.rates is None:
            if self._rates_problem is not None:
                raise self._rates_problem
            raise InputError("rates: no rate table")
        inputs = self._inputs()
        r = _ghgmodel.swap(inputs)
        data = key_columns(self._keys(), r["subproject"])
        data["year"] = year_column(r["year"]) if self._years_are_numbers(inputs) else _np.array(r["year"], dtype=object)
        for fuel in FUELS:
            data[fuel] = values_column(r[fuel])
        return frame(data, PRODUCTION_UNITS)

    def alternative(self, onsite: str) -> "Workspace":
        """The substitution alternative, in memory: a Workspace whose
        production and onsite emissions are what ``fuelswap --alternative OUT
        --onsite ONSITE`` writes into OUT, to the bit, each value as its file
        holds it (the substituted production as whole numbers, as fuelswap
        writes them; swap() gives them before that rounding). ``onsite`` is
        the assumption for what the substituted production emits at its own
        sites: "none" (zeros) or "own-intensity" (each year and gas, the
        project's onsite emissions divided by the energy it produced, times
        the substituted energy, in single precision; a year of no energy
        gives 0). The sub-projects, their files, the national tables, the
        rates and the uncertainty groups are this Workspace's; ``path`` is
        None. compare() puts it beside this one: the project's net emissions.

            >>> alt = ws.alternative("own-intensity")
            >>> ghgmodel.compare(ws, alt)
        """
        if onsite not in ("none", "own-intensity"):
            raise InputError("onsite: \"none\" or \"own-intensity\", not %r" % (onsite,))
        if self.rates is None:
            if self._rates_problem is not None:
                raise self._rates_problem
            raise InputError("rates: no rate table")
        inputs = self._inputs()
        r = _ghgmodel.alternative(inputs, onsite)
        out = self.copy()
        out.path = None
        out.alternative_onsite = onsite
        index = _np.asarray(r["subproject"])
        years = _np.array(r["year"], dtype=object)
        for k, tag in enumerate(self._tags()):
            rows = index == k
            data = {c: r[c][rows] for c in ("oil", "gas", "coal", "co2", "ch4", "n2o")}
            data["year"] = list(years[rows])
            out.production[tag] = _input_frame(PRODUCTION_COLUMNS, data, PRODUCTION_UNITS)
            out.onsite[tag] = _input_frame(ONSITE_COLUMNS, data, EMISSION_UNITS)
        return out

    def compare(self, other: Union["Workspace", _pd.DataFrame]) -> _pd.DataFrame:
        """ghgmodel.compare(self, other): this Workspace's results beside
        ``other``'s (a Workspace or a tally() frame)."""
        from ._compare import compare
        return compare(self, other)

    def write(self, path: PathLike) -> None:
        """Writes the inputs as a working directory at ``path`` (made when
        missing), in the programs' fixed columns, each value in a text that
        reads back to the same bits; the programs then compute what this
        Workspace computes. The counts, project_areas.txt and numyears.txt
        follow from the sub-projects. A value that its field cannot hold
        exactly (178.93 in the 5 columns of F5.1) raises a RecordError naming
        it, before any file is written.

            >>> ws.write("scenario-ws")      # then: cd scenario-ws && ghgtally
        """
        _ghgmodel.write_workspace(self._inputs(), _os.fsencode(path))

    # --- The helpers -------------------------------------------------------

    def check(self, program: Optional[str] = None) -> _pd.DataFrame:
        """ghgcheck's findings for these inputs: written (as write() writes
        them) to a temporary directory and checked there, files named as in
        a working directory ("Production/prod_bakk.txt"). ``program`` is as
        for ghgmodel.check. For the files of a directory as
        they stand, with their own lines and columns, use ghgmodel.check(path).

            >>> ws.check()[["severity", "file", "line", "message"]]
        """
        inputs = self._inputs()
        with _tempfile.TemporaryDirectory(prefix="ghgmodel-check-") as directory:
            _ghgmodel.write_workspace(inputs, _os.fsencode(directory))
            return findings_frame(_ghgmodel.check(_os.fsencode(directory), program or "", b""))

    def uncertainty(self, draws: Optional[int] = None, seed: Optional[int] = None, threads: Optional[int] = None,
                    groups: Optional[str] = None, progress: Union[bool, Callable[[int, int], Any]] = False,
                    **options: Any) -> UncertaintyResult:
        """ghguncertainty's Monte Carlo over these inputs: an
        UncertaintyResult (a named tuple, picklable) of DataFrames, one per
        result file the program writes, with the values it writes for the
        same settings: ``summary`` (Report/uncertainty.csv), ``drivers``
        (Report/uncertainty-drivers.csv) and ``trend``
        (Report/uncertainty-trend.csv), each with the key columns subproject,
        tag and production_file; in ``summary`` and ``drivers`` a ``gas``
        column tells each stage's CO2e ("co2e") from the total's CO2, CH4
        and N2O, in ``trend`` the total's CO2e from its gases; ``inventory`` (Report/uncertainty-inventory.csv) is the
        inventory's table; ``run`` says how it was made, as the run
        manifest records it (program, version, draws, seed, sampling,
        base_year; the same settings give the same values). ``draws``, ``seed``, ``threads`` and any
        other option of the program by its name (``base_year=2016`` for
        --base-year, ``sampling="lhs"``) are its command-line options,
        checked by its own parser; None leaves the program's default.
        ``groups`` is the text of an uncertainty file to use instead of
        ``uncertainty_text``. A bad line raises a GroupsError with its line
        and column. ``progress=True`` shows the program's progress line on
        standard error; a callable is called with (done, total) instead.
        Ctrl-C stops the draws within a second and raises KeyboardInterrupt.
        ``draws_out=True`` keeps the totals' draws, as ``ghguncertainty
        --draws-out`` writes them, in ``draws``: a DataFrame of one row per
        cell (indexed by subproject, tag, production_file,
        all_subprojects, stage, gas and year) and one float64 column per
        draw; without it ``draws`` is None. ``percentiles="5,95"`` (the
        program's --percentiles) ends ``summary`` and ``trend`` with the
        asked percentiles' columns as the files have them: p5, p5_low,
        p5_high, ... in ``summary``; change_p5, ..., then percent_p5, ...
        in ``trend``.

            >>> result = ws.uncertainty(draws=500, seed=14)
            >>> s = result.summary
            >>> s[(s.tag == "all") & (s.stage == "total") & (s.gas == "co2e")]
        """
        text = self.uncertainty_text if groups is None else groups
        if text is None and self._uncertainty_problem is not None:
            raise self._uncertainty_problem
        args = []
        if "draws_out" in options:
            keep = options.pop("draws_out")
            if keep not in (True, False, None):
                raise InputError("draws_out: True (the draws in the result's draws) or False, found %r" % (keep,))
            if keep:
                args.append("--draws-out=draws.npy")  # kept in memory: nothing is written
        for name, value in (("draws", draws), ("seed", seed), ("threads", threads), *options.items()):
            option = "--" + name.replace("_", "-")
            if value is True:
                args.append(option)
            elif value is not None and value is not False:
                args.append("%s=%s" % (option, value))
        inputs = self._inputs()
        tables, run, kept = _ghgmodel.uncertainty(inputs, text, _os.fsencode(self.path or "."), args,
                                                  _reporter(progress), groups is not None)
        return uncertainty_result(tables, self._keys(), self._years_are_numbers(inputs), run, kept)


def _reporter(progress):
    """What the compiled module calls with (done, total, line) while the draws run."""
    if progress is True:
        def show(done, total, line):
            stream = _sys.stderr
            stream.write("\r" + line + ("\n" if done >= total else ""))
            stream.flush()
        return show
    if callable(progress):
        return lambda done, total, line: progress(done, total)
    if progress not in (False, None):
        raise InputError("progress: True, False or a function of (done, total), found %r" % (progress,))
    return None


def findings_frame(found):
    """The findings keyed like Report/findings.csv: subproject (a nullable
    integer), tag, production_file and name (its display name) of the one
    sub-project a finding concerns; <NA> and "" for one in a file several
    share, or none."""
    out = _pd.DataFrame(found, columns=["subproject", "tag", "production_file", "name", "code", "severity", "file",
                                        "line", "column", "message", "program", "accepted_reason"])
    return out.astype({"subproject": "Int64", "line": "int64", "column": "int64"})


def _warn_of_inputs(inputs):
    """_warn_of for ghgcheck's findings on ``inputs`` as write() writes them."""
    try:
        with _tempfile.TemporaryDirectory(prefix="ghgmodel-check-") as directory:
            _ghgmodel.write_workspace(inputs, _os.fsencode(directory))
            found = _ghgmodel.check(_os.fsencode(directory), "ghgtally", b"")
    except ModelError as e:
        _warnings.warn("these inputs were not checked: they cannot be written as files (%s)" % e, ModelWarning,
                       stacklevel=4)
        return
    _warn_of(findings_frame(found), stacklevel=4)


def _warn_of(findings, stacklevel=3):
    """A ModelWarning for each error among ghgcheck's findings."""
    for f in findings[findings.severity == "error"].itertuples(index=False):
        _warnings.warn("%s:%d:%d: %s%s" % (f.file, f.line, f.column, "[%s] " % f.code if f.code else "", f.message),
                       ModelWarning, stacklevel=stacklevel)
