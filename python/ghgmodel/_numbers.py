"""Python values to what the programs read, and back: numbers to single
precision (float32), years to their text."""

import re as _re

import numpy as _np
import pandas as _pd

from ._errors import InputError

WHOLE_YEAR = _re.compile(r"-?[1-9][0-9]*|0")
_LARGEST = float(_np.finfo(_np.float32).max)


def _array(values):
    """A column's values as a NumPy array; pandas' nullable numbers with NA as NaN."""
    if isinstance(values, _pd.Series) and isinstance(values.dtype, _pd.api.extensions.ExtensionDtype):
        if _pd.api.types.is_numeric_dtype(values.dtype) and not _pd.api.types.is_bool_dtype(values.dtype):
            return values.to_numpy(dtype="float64", na_value=_np.nan)
    return _np.asarray(values)


def float32_column(values, field, strict=False):
    """``values`` as a contiguous float32 array, or an InputError naming ``field``.

    float32 columns pass as they are. Any other real or whole number is
    rounded once to the nearest float32, as the programs round the decimal
    text they read (a float64 value, not its decimal text, is what is
    rounded); a finite value beyond the largest float32 is refused, NaN and
    infinities are kept. With ``strict``, a value that is not exactly a
    float32 is refused instead (float64 copies of float32 values, NaN among
    them, and whole numbers up to 2**24 pass).
    """
    array = _array(values)
    if array.dtype == _np.float32:
        return _np.ascontiguousarray(array)
    if array.dtype.kind not in "iuf":
        raise InputError("%s: %s values where numbers are needed" % (field, array.dtype))
    with _np.errstate(over="ignore", invalid="ignore"):
        single = array.astype(_np.float32)
        if strict:
            if array.dtype.kind == "f":
                # Compared in the column's own type, which holds every float32.
                same = (single.astype(array.dtype) == array) | (_np.isnan(single) & _np.isnan(array))
            else:
                same = _np.array([bool(_np.isfinite(f)) and int(f) == int(v) for f, v in zip(single, array)],
                                 dtype=bool)
            if not same.all():
                row = int(_np.flatnonzero(~same)[0])
                raise InputError("%s, row %d: %r is not a single-precision value (strict): round the column "
                                 "with .astype('float32') first" % (field, row + 1, array[row]))
        else:
            beyond = _np.isinf(single) & ~_np.isinf(array.astype(_np.float64))
            if beyond.any():
                row = int(_np.flatnonzero(beyond)[0])
                raise InputError("%s, row %d: %r is beyond the largest single-precision value (%.8g)"
                                 % (field, row + 1, array[row], _LARGEST))
    return _np.ascontiguousarray(single)


def year_column(texts):
    """Years as read (texts) as a column: int64 when each is a whole number
    written plainly ("2015", not "02015" nor " 15"), so that it is written
    back as the same text; otherwise the texts (a workspace may name a year
    "FY18")."""
    if all(WHOLE_YEAR.fullmatch(t) for t in texts):
        return _np.array([int(t) for t in texts], dtype=_np.int64)
    return _np.array(texts, dtype=object)


def year_texts(values, field):
    """A year column as the texts the files hold: whole numbers (of any
    integer type, or whole floats) as their plain decimal text, texts as
    they are."""
    array = _array(values)
    if array.dtype.kind in "iu":
        return [str(int(v)) for v in array]
    out = []
    for row, v in enumerate(array):
        if isinstance(v, str):
            out.append(v)
        elif isinstance(v, (int, _np.integer)) and not isinstance(v, bool):
            out.append(str(int(v)))
        elif isinstance(v, (float, _np.floating)) and _np.isfinite(v) and float(v).is_integer():
            out.append(str(int(v)))
        else:
            raise InputError("%s, row %d: %r is no year: a text of up to 4 characters or a whole number"
                             % (field, row + 1, v))
    return out
