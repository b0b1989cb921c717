"""The programs' exact accounting from Python, results as pandas DataFrames.

    >>> import ghgmodel
    >>> ws = ghgmodel.read_workspace("examples/workspace")
    >>> ws.production["bakk"]["oil"] *= 0.95      # a scenario: 5 % less oil
    >>> totals = ws.tally()                        # what ghgtally would write
    >>> totals[totals.stage == "total"].groupby("tag").co2e.sum()

Files are read and written by the programs' own C++ readers and writers
(the compiled module ``_ghgmodel``), and every result is computed by their
own C++ code, so the values are those the programs write, to the bit.
Inputs are single precision (float32), as the programs hold them; any other
number is rounded once where it is placed. Results are float64 columns that
hold the programs' float32 values exactly. See docs/python.md.
"""

import os as _os
import warnings as _warnings
from typing import Optional, Union

import pandas as _pd

from . import _ghgmodel
from ._errors import (FileAccessError, GroupsError, InputError, MissingFileError, ModelError, ModelWarning,
                      RecordError)
from ._compare import COMPARISON_COLUMNS, compare
from ._frames import ALL_TAG, FUELS, STAGE_TYPE, STAGES, UncertaintyResult
from ._workspace import PathLike, Workspace, findings_frame, _warn_of

__version__ = _ghgmodel.__version__

__all__ = [
    "read_workspace", "check", "compare", "Workspace", "UncertaintyResult", "COMPARISON_COLUMNS",
    "ModelError", "RecordError", "GroupsError", "FileAccessError", "MissingFileError", "InputError",
    "ModelWarning", "FUELS", "STAGES", "STAGE_TYPE", "ALL_TAG", "__version__",
]

_PROGRAMS = (None, "ghgtally", "fuelswap", "ghguncertainty")


def read_workspace(path: PathLike = ".", strict: bool = False, warn: bool = True) -> Workspace:
    """Every input of the working directory ``path`` (a str, bytes or
    os.PathLike) as a Workspace.

    Reads it as ghgtally does, in ghgtally's order, with its readers: a file
    that ghgtally would stop at raises the ModelError it would print (a
    RecordError for what a record holds, a FileAccessError for a file that
    cannot be opened, a MissingFileError, also a FileNotFoundError, for one
    that is not there), its files named as seen from here
    ("ws/Production/x"). fuelswap's rate table and
    Processing/uncertainty.txt are read too when there, but not needed: a
    problem with them is raised by swap() or uncertainty(), which need
    them. With ``warn``, each error ghgcheck reports for ghgtally in the
    directory is also a ModelWarning. ``strict`` is the Workspace's.
    """
    ws = Workspace._from_inputs(_ghgmodel.read_workspace(_os.fsencode(path)), _os.fspath(path), strict)
    if warn:
        try:
            found = check(path, "ghgtally")
        except ModelError as e:
            _warnings.warn("%s was not checked: %s" % (_os.fsdecode(path), e), ModelWarning, stacklevel=2)
        else:
            _warn_of(found)
    return ws


def check(path: PathLike = ".", program: Optional[str] = None) -> _pd.DataFrame:
    """ghgcheck's findings for the working directory ``path`` as it stands.

    ``program`` is None (both programs), "ghgtally", "fuelswap" or
    "ghguncertainty", as ghgcheck's --program. Returns a DataFrame
    (subproject, tag, production_file, name: the one sub-project a finding
    concerns, <NA> and "" for several or none, as Report/findings.csv keys
    it; then code, severity, file, line, column, message, program,
    accepted_reason), in the
    order ghgcheck prints them, files named as seen from here; severity is
    "error", "warning", or "note" for a warning accepted in
    Processing/accepted_findings.txt.
    """
    return findings_frame(_ghgmodel.check(_os.fsencode(path), program or "", _os.fsencode(path)))
