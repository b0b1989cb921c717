"""The programs' exact accounting from Python, results as pandas DataFrames.

    >>> import ghgmodel
    >>> ws = ghgmodel.read_workspace("examples/workspace")
    >>> ws.production["bakk"]["oil"] *= 0.95      # a scenario: 5 % less oil
    >>> totals = ws.tally()                        # what ghgtally would write
    >>> totals[totals.stage == "total"].groupby("subproject").co2e.sum()

Files are read and written by the programs' own C++ readers and writers
(the compiled module ``_ghgmodel``), and every result is computed by their
own C++ code, so the values are those the programs write, to the bit. Every
value is single precision (float32). See docs/python.md.
"""

import collections as _collections
import copy as _copy
import io as _io
import os as _os
import tempfile as _tempfile

import numpy as _np
import pandas as _pd

from . import _ghgmodel
from ._ghgmodel import FileAccessError, InputError, ModelError, RecordError

__version__ = _ghgmodel.__version__

__all__ = [
    "read_workspace", "check", "Workspace",
    "ModelError", "RecordError", "FileAccessError", "InputError",
    "FUELS", "STAGES", "__version__",
]

# The fuels, in the order of every table; the stages, in the order of the stage files.
FUELS = ("oil", "gas", "coal")
STAGES = ("total", "upstream", "midstream", "downstream")

PRODUCTION_COLUMNS = ("year", "oil", "gas", "coal")
ONSITE_COLUMNS = ("year", "co2", "ch4", "n2o")
FACTOR_COLUMNS = ("end_use", "consumption", "co2", "ch4", "n2o")
MIDSTREAM_COLUMNS = ("co2", "ch4", "n2o", "output", "excluded")
RATE_COLUMNS = ("label", "oil", "gas", "coal")
SUBPROJECT_COLUMNS = ("name", "production_file", "onsite_file")
TEXT_COLUMNS = {"year", "end_use", "label"}


def read_workspace(path="."):
    """Every input of the working directory ``path`` (a str, bytes or
    os.PathLike) as a Workspace.

    Reads it as ghgtally does, in ghgtally's order, with its readers: a file
    that ghgtally would stop at raises the ModelError it would print (a
    RecordError for what a record holds, a FileAccessError for a file that
    cannot be opened), its files named as seen from here ("ws/Production/x").
    fuelswap's rate table and Processing/uncertainty.txt are read too when
    there, but not needed: a problem with them is raised by swap() or
    uncertainty(), which need them.
    """
    return Workspace._from_inputs(_ghgmodel.read_workspace(_os.fsencode(path)), _os.fspath(path))


def check(path=".", program=None):
    """ghgcheck's findings for the working directory ``path`` as it stands.

    ``program`` is None (both programs), "ghgtally", "fuelswap" or
    "ghguncertainty", as ghgcheck's --program. Returns a DataFrame (code,
    severity, file, line, column, message, program, accepted_reason), in the
    order ghgcheck prints them, files named as seen from here; severity is
    "error", "warning", or "note" for a warning accepted in
    Processing/accepted_findings.txt.
    """
    return _findings(_ghgmodel.check(_os.fsencode(path), program or "", _os.fsencode(path)))


def _findings(found):
    frame = _pd.DataFrame(found, columns=["code", "severity", "file", "line", "column", "message",
                                          "program", "accepted_reason"])
    return frame.astype({"line": "int64", "column": "int64"})


def _subproject_name(production_file, taken):
    """"Production/prod_bakk.txt" -> "bakk"; the whole name when that is taken."""
    base = _os.path.basename(production_file)
    stem = base[:-4] if base.endswith(".txt") else base
    name = stem[5:] if stem.startswith("prod_") and len(stem) > 5 else stem
    if name in taken or not name:
        name = production_file
    candidate, n = name, 2
    while candidate in taken:
        candidate, n = "%s#%d" % (name, n), n + 1
    return candidate


def _frame(columns, data):
    return _pd.DataFrame({c: data[c] for c in columns}, columns=list(columns))


def _float32(values, field):
    """``values`` as a float32 array, or an InputError naming ``field``.

    float32 columns pass as they are; other numbers only when each is
    exactly a float32 (whole numbers, values taken from float32), so that
    no value is rounded on the way: round a column on purpose with
    .astype("float32").
    """
    array = _np.asarray(values)
    if array.dtype == _np.float32:
        return _np.ascontiguousarray(array)
    if array.dtype.kind not in "iuf":
        raise InputError("%s: %s values where single-precision numbers (float32) are needed"
                         % (field, array.dtype))
    with _np.errstate(over="ignore", invalid="ignore"):
        single = array.astype(_np.float32)
        if array.dtype.kind == "f":
            # Compared in the column's own type, which holds every float32.
            same = (single.astype(array.dtype) == array) | (_np.isnan(single) & _np.isnan(array))
        else:
            same = _np.array([bool(_np.isfinite(f)) and int(f) == int(v) for f, v in zip(single, array)],
                             dtype=bool)
    if not same.all():
        row = int(_np.flatnonzero(~same)[0])
        raise InputError("%s, row %d: %r is not a single-precision value: round the column with "
                         ".astype('float32') first" % (field, row + 1, array[row]))
    return single


def _columns(frame, columns, where):
    """The columns of a DataFrame as the compiled module takes them."""
    if not isinstance(frame, _pd.DataFrame):
        raise InputError("%s: a DataFrame is needed, found %s" % (where, type(frame).__name__))
    out = {}
    for column in columns:
        if column not in frame.columns:
            raise InputError("%s: no column %r (it needs %s)" % (where, column, ", ".join(columns)))
        if column in TEXT_COLUMNS:
            out[column] = list(frame[column])
        else:
            out[column] = _float32(frame[column], "%s.%s" % (where, column))
    return out


class Workspace:
    """The inputs of a working directory, each a plain Python object that
    can be changed before a computation; they are checked when used.

    production   dict: sub-project name -> DataFrame (year, oil, gas, coal)
    onsite       dict: sub-project name -> DataFrame (year, co2, ch4, n2o)
    subprojects  DataFrame (name, production_file, onsite_file), in order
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

    Years are text ("2015"), values float32; a sub-project's production and
    onsite emissions cover the same years, in file order.
    """

    def __init__(self, production, onsite, subprojects, factors, midstream, rates=None,
                 rates_heading="", uncertainty_text=None, path=None,
                 accepted_findings_text=None):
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
        self._rates_problem = None
        self._uncertainty_problem = None

    @classmethod
    def _from_inputs(cls, d, path):
        names, production, onsite, files = [], {}, {}, []
        for sub in d["subprojects"]:
            name = _subproject_name(sub["production_file"], set(names))
            names.append(name)
            files.append((name, sub["production_file"], sub["onsite_file"]))
            production[name] = _frame(PRODUCTION_COLUMNS, sub["production"])
            onsite[name] = _frame(ONSITE_COLUMNS, sub["onsite"])
        subprojects = _pd.DataFrame(files, columns=list(SUBPROJECT_COLUMNS))
        factors = {f: _frame(FACTOR_COLUMNS, d["factors"][f]) for f in FUELS}
        midstream = _pd.DataFrame(d["midstream"], index=list(FUELS), columns=list(MIDSTREAM_COLUMNS))
        rates, heading = None, ""
        if d["rates"] is not None:
            rates = _frame(RATE_COLUMNS, d["rates"])
            heading = d["rates"]["heading"]
        ws = cls(production, onsite, subprojects, factors, midstream, rates, heading, d["uncertainty"], path)
        ws._rates_problem = d["rates_problem"]
        ws._uncertainty_problem = d["uncertainty_problem"]
        ws.accepted_findings_text = d["accepted_findings"]
        return ws

    def __repr__(self):
        return "<ghgmodel.Workspace %s: %d sub-projects (%s)>" % (
            self.path or "(in memory)", len(self.subprojects), ", ".join(map(str, self.subprojects["name"])))

    def copy(self):
        """An independent copy, for a scenario that leaves this one as it is."""
        return _copy.deepcopy(self)

    def add_subproject(self, name, production, onsite, production_file=None, onsite_file=None):
        """Appends a sub-project; its files default to Production/prod_NAME.txt
        and Onsite/onem_NAME.txt (24 characters at most: the programs' limit)."""
        if name in set(self.subprojects["name"]):
            raise InputError("subprojects: %r is there already" % (name,))
        row = _pd.DataFrame([(name, production_file or "Production/prod_%s.txt" % name,
                              onsite_file or "Onsite/onem_%s.txt" % name)], columns=list(SUBPROJECT_COLUMNS))
        self.subprojects = _pd.concat([self.subprojects, row], ignore_index=True)
        self.production[name] = production
        self.onsite[name] = onsite

    # --- The inputs as the compiled module takes them ----------------------

    def _inputs(self):
        table = self.subprojects
        if not isinstance(table, _pd.DataFrame) or any(c not in table.columns for c in SUBPROJECT_COLUMNS):
            raise InputError("subprojects: a DataFrame with columns %s is needed" % ", ".join(SUBPROJECT_COLUMNS))
        subprojects = []
        for name, production_file, onsite_file in table[list(SUBPROJECT_COLUMNS)].itertuples(index=False):
            for kind, frames in (("production", self.production), ("onsite", self.onsite)):
                if name not in frames:
                    raise InputError("%s: no DataFrame for sub-project %r" % (kind, name))
            where = "[%r]" % (name,)
            subprojects.append({
                "name": str(name),
                "production_file": production_file,
                "onsite_file": onsite_file,
                "production": _columns(self.production[name], PRODUCTION_COLUMNS, "production" + where),
                "onsite": _columns(self.onsite[name], ONSITE_COLUMNS, "onsite" + where),
            })
        factors = {}
        for fuel in FUELS:
            if fuel not in self.factors:
                raise InputError("factors: no table for %r" % fuel)
            factors[fuel] = _columns(self.factors[fuel], FACTOR_COLUMNS, "factors[%r]" % fuel)
        midstream = self.midstream
        if not isinstance(midstream, _pd.DataFrame) or any(f not in midstream.index for f in FUELS):
            raise InputError("midstream: a DataFrame with the rows %s is needed" % ", ".join(FUELS))
        midstream_columns = _columns(midstream.loc[list(FUELS)], MIDSTREAM_COLUMNS, "midstream")
        rates = None
        if self.rates is not None:
            rates = _columns(self.rates, RATE_COLUMNS, "rates")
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

    def _names(self):
        return _np.array([str(n) for n in self.subprojects["name"]], dtype=object)

    # --- The programs' computations ----------------------------------------

    def tally(self):
        """ghgtally's stage values: a DataFrame (subproject, stage, year, co2e,
        co2, ch4, n2o), rows in the order of the stage files (each
        sub-project's total, upstream, midstream and downstream years), the
        values exactly those ghgtally writes before it rounds them to its
        whole-number columns.

            >>> t = ws.tally()
            >>> t[t.stage == "total"].groupby("subproject").co2e.sum()
        """
        r = _ghgmodel.tally(self._inputs())
        return _pd.DataFrame({
            "subproject": self._names()[r["subproject"]],
            "stage": _np.array(STAGES, dtype=object)[r["stage"]],
            "year": _np.array(r["year"], dtype=object),
            "co2e": r["co2e"], "co2": r["co2"], "ch4": r["ch4"], "n2o": r["n2o"],
        })

    def swap(self):
        """fuelswap's substituted production: a DataFrame (subproject, year,
        oil, gas, coal) in barrels, Mcf and short tons, as fuelswap writes
        to Input/Substitutes/ (without its pauses).

            >>> ws.swap().groupby("subproject")[["oil", "gas", "coal"]].sum()
        """
        if self.rates is None:
            if self._rates_problem is not None:
                raise self._rates_problem
            raise InputError("rates: no rate table")
        r = _ghgmodel.swap(self._inputs())
        return _pd.DataFrame({
            "subproject": self._names()[r["subproject"]],
            "year": _np.array(r["year"], dtype=object),
            "oil": r["oil"], "gas": r["gas"], "coal": r["coal"],
        })

    def write(self, path):
        """Writes the inputs as a working directory at ``path`` (made when
        missing), in the programs' fixed columns, each value in a text that
        reads back to the same bits; the programs then compute what this
        Workspace computes. A value that its field cannot hold exactly
        (178.93 in the 5 columns of F5.1) raises a RecordError naming it,
        before any file is written.

            >>> ws.write("scenario-ws")      # then: cd scenario-ws && ghgtally
        """
        _ghgmodel.write_workspace(self._inputs(), _os.fsencode(path))

    # --- The helpers -------------------------------------------------------

    def check(self, program=None):
        """ghgcheck's findings for these inputs: written (as write() writes
        them) to a temporary directory and checked there, files named as in
        a working directory ("Production/prod_bakk.txt"). ``program`` is as
        for ghgmodel.check. For the files of a directory as
        they stand, with their own lines and columns, use ghgmodel.check(path).

            >>> ws.check()[["severity", "file", "line", "message"]]
        """
        with _tempfile.TemporaryDirectory(prefix="ghgmodel-check-") as directory:
            self.write(directory)
            return _findings(_ghgmodel.check(_os.fsencode(directory), program or "", b""))

    def uncertainty(self, draws=None, seed=None, threads=None, groups=None, **options):
        """ghguncertainty's Monte Carlo over these inputs: a named tuple of
        DataFrames, one per result file the program writes, with the values
        it writes for the same settings: ``summary`` (Report/uncertainty.csv),
        ``drivers`` (Report/uncertainty-drivers.csv), and any other by the
        rest of its file's name. ``draws``, ``seed``, ``threads`` and any
        other option of the program by its name (``base_year="2016"`` for
        --base-year) are its command-line options, checked by its own
        parser; None leaves the program's default. ``groups`` is the text of an uncertainty file to use
        instead of ``uncertainty_text``. A bad line or setting raises the
        program's message.

            >>> result = ws.uncertainty(draws=500, seed=14)
            >>> s = result.summary
            >>> s[(s.subproject == "all") & (s.stage == "total")]
        """
        text = self.uncertainty_text if groups is None else groups
        if text is None and self._uncertainty_problem is not None:
            raise self._uncertainty_problem
        args = []
        for name, value in (("draws", draws), ("seed", seed), ("threads", threads), *options.items()):
            option = "--" + name.replace("_", "-")
            if value is True:
                args.append(option)
            elif value is not None and value is not False:
                args.append("%s=%s" % (option, value))
        files = _ghgmodel.uncertainty(self._inputs(), text, _os.fsencode(self.path or "."), args)
        names = [_result_name(path) for path, _ in files]
        return _collections.namedtuple("UncertaintyResults", names)(*(_result_csv(text) for _, text in files))


def _result_name(path):
    """"Report/uncertainty.csv" -> "summary", "Report/uncertainty-drivers.csv" -> "drivers"."""
    stem = _os.path.splitext(_os.path.basename(path))[0]
    rest = stem[len("uncertainty"):] if stem.startswith("uncertainty") else stem
    return rest.strip("-").replace("-", "_") or "summary"


def _result_csv(text):
    """A result file of ghguncertainty as a DataFrame: its texts as text
    (years, an empty field on the rows of all sub-projects or years), its
    numbers as numbers."""
    texts = ["subproject", "production_file", "stage", "year", "base_year", "group"]
    return _pd.read_csv(_io.StringIO(text), dtype={c: str for c in texts}, keep_default_na=False, na_values=["NaN"])
