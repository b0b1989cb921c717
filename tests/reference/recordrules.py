"""Record rules, single-precision arithmetic and console lines of a
ghgtally / fuelswap working directory.

This module is an independent Python model of the programs' shared layer.  It
is written from the rules of the record format alone and shares no code with
the C++ library; the expected outputs under tests/golden are produced with it.

Conventions
- A 32-bit real is held as a Python float whose value is exactly a float32.
  Every +, -, *, / goes through add/sub/mul/div, which round the exact double
  result once more to float32 (for these four operations the double step in
  between cannot change the result).
- Decimal text is converted straight to the nearest float32 (ties to even)
  from its exact value, never through a double.
- Text items are str of their full fixed length, 16-bit integers are int,
  reals are float; console_line tells them apart by their Python type.
"""

import math
import os
import re
import struct
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN

INF = math.inf
NAN = math.nan


class RunFailure(Exception):
    """A failed file access or a malformed field: the run ends with status 2."""


# ---------------------------------------------------------------------------
# Single precision

def f32(x):
    """Round a double to the nearest float32 (ties to even)."""
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:          # rounds past the largest float32
        return math.copysign(INF, x)


def is_f32(x):
    return math.isnan(x) or f32(x) == x


def _operands(a, b):
    assert isinstance(a, float) and isinstance(b, float), (a, b)
    assert is_f32(a) and is_f32(b), (a, b)


def add(a, b):
    _operands(a, b)
    return f32(a + b)


def sub(a, b):
    _operands(a, b)
    return f32(a - b)


def mul(a, b):
    _operands(a, b)
    return f32(a * b)


def div(a, b):
    _operands(a, b)
    if b == 0.0:                   # IEEE division by zero, no exception
        if a == 0.0 or math.isnan(a):
            return NAN
        neg = (math.copysign(1.0, a) < 0) != (math.copysign(1.0, b) < 0)
        return -INF if neg else INF
    return f32(a / b)


def bits(x):
    """The 32 bits of a float32 value as an int."""
    return struct.unpack('>I', struct.pack('>f', x))[0]


def _nearest_ratio(num, den):
    """Nearest float32 to num/den (both > 0), ties to even."""
    e = num.bit_length() - den.bit_length()      # 2**e <= num/den < 2**(e+1)
    if (num << -e if e < 0 else num) < (den << e if e > 0 else den):
        e -= 1
    e = max(e, -126)                              # subnormal quantum 2**-149
    shift = 23 - e
    if shift >= 0:
        n, d = num << shift, den
    else:
        n, d = num, den << -shift
    m, r = divmod(n, d)
    if 2 * r > d or (2 * r == d and m & 1):
        m += 1
    v = math.ldexp(m, e - 23)
    return INF if v >= 2.0 ** 128 else v


def decimal_to_f32(negative, coeff, exp10):
    """Nearest float32 to (-1)**negative * coeff * 10**exp10."""
    if coeff == 0:
        v = 0.0
    else:
        k = len(str(coeff))                       # 10**(k-1) <= coeff < 10**k
        if k - 1 + exp10 >= 39:
            v = INF
        elif k + exp10 <= -46:                    # below half the least subnormal
            v = 0.0
        elif exp10 >= 0:
            v = _nearest_ratio(coeff * 10 ** exp10, 1)
        else:
            v = _nearest_ratio(coeff, 10 ** -exp10)
    return -v if negative else v


def const(text):
    """A model constant written as decimal text, e.g. const('1.063')."""
    return read_real(text, 0, 'constant')


# ---------------------------------------------------------------------------
# Layouts and fields

class Layout:
    """A parsed format string such as "(A4,F13.0,F13.0,F13.0)"."""

    def __init__(self, fmt):
        self.fmt = fmt
        body = fmt.strip()
        assert body[0] == '(' and body[-1] == ')', fmt
        self.fields = []
        for desc in body[1:-1].split(','):
            m = re.fullmatch(r'([AaIiFf])([0-9]+)(?:\.([0-9]+))?', desc.strip())
            assert m, fmt
            kind = m.group(1).upper()
            d = int(m.group(3)) if m.group(3) is not None else 0
            assert (m.group(3) is not None) == (kind == 'F'), fmt
            self.fields.append((kind, int(m.group(2)), d))


_REAL = re.compile(r'([0-9]*)(?:(\.)([0-9]*))?(?:[eEdD]([+-]?[0-9]+)|([+-][0-9]+))?')


def read_real(field, d, where):
    """One F field: blanks ignored, implied decimals, E/D/bare-sign exponent."""
    s = field.replace(' ', '')
    if s in ('', '+', '-'):
        return 0.0
    sign = s[0] if s[0] in '+-' else ''
    rest = s[len(sign):]
    if rest.lower() in ('inf', 'infinity'):
        return -INF if sign == '-' else INF
    if s.lower() == 'nan':
        return NAN
    m = _REAL.fullmatch(rest)
    if not m or not (m.group(1) or m.group(3)):
        raise RunFailure('%s: bad real value %r' % (where, field))
    intpart, point, frac = m.group(1), m.group(2), m.group(3) or ''
    exponent = int(m.group(4) or m.group(5) or '0')
    scale = -len(frac) if point else -d
    return decimal_to_f32(sign == '-', int(intpart + frac), scale + exponent)


def read_int(field, where):
    """One I field: blanks ignored, optional sign, digits (a lone sign reads 0)."""
    s = field.replace(' ', '')
    if s in ('', '+', '-'):
        return 0
    if not re.fullmatch(r'[+-]?[0-9]+', s):
        raise RunFailure('%s: bad integer value %r' % (where, field))
    return int(s)


def write_real(v, w):
    """F w.0 output: the exact float rounded to a whole number, ties to even."""
    if math.isnan(v):
        text = 'NaN'
    elif math.isinf(v):
        text = 'Infinity' if v > 0 else '-Infinity'
    else:
        whole = int(Decimal(v).copy_abs().to_integral_value(rounding=ROUND_HALF_EVEN))
        text = ('-' if math.copysign(1.0, v) < 0 else '') + str(whole) + '.'
    return '*' * w if len(text) > w else text.rjust(w)


def write_text(item, w):
    if len(item) == w:
        return item
    if len(item) < w:
        return item.rjust(w)
    return item[:w]


# ---------------------------------------------------------------------------
# Console lines

_NINE = Context(prec=9, rounding=ROUND_HALF_EVEN)


def console_real(v):
    """A float32 in 16 columns with nine significant digits."""
    if math.isnan(v):
        return 'NaN'.rjust(16)
    if math.isinf(v):
        return ('Infinity' if v > 0 else '-Infinity').rjust(16)
    sign = '-' if math.copysign(1.0, v) < 0 else ''
    if v == 0.0:
        return (sign + '0.00000000').rjust(12) + '    '
    r = _NINE.plus(Decimal(v).copy_abs())         # exact value to 9 digits
    adj = r.adjusted()                            # 10**adj <= r < 10**(adj+1)
    digits = ''.join(map(str, r.as_tuple().digits)).ljust(9, '0')[:9]
    if -1 <= adj <= 8:                            # 0.1 <= r < 1e9
        intlen = adj + 1
        if intlen <= 0:
            text = '0.' + digits
        else:
            text = digits[:intlen] + '.' + digits[intlen:]
        return (sign + text).rjust(12) + '    '
    text = '%s%s.%sE%s%02d' % (sign, digits[0], digits[1:],
                               '+' if adj >= 0 else '-', abs(adj))
    return text.rjust(16)


def console_text(items):
    """One console line (without its line feed) from text, int and real items."""
    out = ' '
    prev_text = None
    for i, item in enumerate(items):
        is_text = isinstance(item, str)
        if i > 0 and not (is_text and prev_text):
            out += ' '
        if is_text:
            out += item
        elif isinstance(item, int):
            assert -32768 <= item <= 32767
            out += ('%d' % item).rjust(6)
        else:
            out += console_real(item)
        prev_text = is_text
    return out


# ---------------------------------------------------------------------------
# Files of a working directory

class InputFile:
    def __init__(self, name, data):
        self.name = name
        lines = data.split('\n')
        tail = lines.pop()                        # text after the last line feed
        self.records = [l[:-1] if l.endswith('\r') else l for l in lines]
        if tail:
            self.records.append(tail)             # a last line without line feed
        self.next = 0


class OutputFile:
    def __init__(self, name):
        self.name = name
        self.records = None                       # None: nothing written yet


class Workspace:
    """The working directory as one run sees it.

    Inputs are read from `workdir`.  Outputs are written under `outdir` with
    their relative paths; their directories must exist in `workdir`, as they
    would for the program.  Outputs are taken to be absent before the run,
    except those written earlier in the same run.
    """

    def __init__(self, workdir, outdir, program):
        self.workdir = workdir
        self.outdir = outdir
        self.program = program
        self.lines = []
        self.open = {}

    # -- console
    def console(self, *items):
        self.lines.append(console_text(items))

    # -- open / close
    def _key(self, name):
        path = name.rstrip(' ')
        if path == '':
            raise RunFailure('cannot open a file with an empty name')
        key = os.path.normpath(path)
        if key in self.open:
            raise RunFailure('%s: file is already open' % path)
        return path, key

    def open_old(self, name):
        path, key = self._key(name)
        full = os.path.join(self.workdir, path)
        if not os.path.isfile(full):
            raise RunFailure('%s: cannot open for reading' % path)
        with open(full, 'rb') as fh:
            data = fh.read().decode('latin-1')
        f = InputFile(path, data)
        self.open[key] = f
        return f

    def open_unknown(self, name):
        path, key = self._key(name)
        folder = os.path.dirname(path)
        if (path.endswith('/') or not os.path.isdir(os.path.join(self.workdir, folder or '.'))
                or os.path.isdir(os.path.join(self.workdir, path))):
            raise RunFailure('%s: cannot open for writing' % path)
        f = OutputFile(path)
        target = os.path.join(self.outdir, path)
        os.makedirs(os.path.dirname(target) or '.', exist_ok=True)
        if not os.path.exists(target):
            open(target, 'wb').close()            # created empty when missing
        self.open[key] = f
        return f

    def close(self, f):
        del self.open[os.path.normpath(f.name)]
        if isinstance(f, OutputFile) and f.records is not None:
            with open(os.path.join(self.outdir, f.name), 'wb') as fh:
                fh.write(''.join(r + '\n' for r in f.records).encode('latin-1'))

    # -- records
    def read(self, f, fmt, text_lengths=()):
        """One read_record; text_lengths gives the item length of each A field
        in order (default: the field width)."""
        layout = Layout(fmt)
        if f.next >= len(f.records):
            raise RunFailure('%s: end of file' % f.name)
        rec = f.records[f.next]
        f.next += 1
        where = '%s, record %d' % (f.name, f.next)
        pos = 0
        items = []
        lengths = list(text_lengths)
        for kind, w, d in layout.fields:
            if kind == 'A':
                raw = rec[pos:pos + w].ljust(w)
                pos += w
                size = lengths.pop(0) if lengths else w
                items.append(raw[w - size:] if w >= size else raw + ' ' * (size - w))
                continue
            raw = rec[pos:pos + w]
            comma = raw.find(',')
            if comma >= 0:
                raw = raw[:comma]
                pos += comma + 1
            else:
                pos += w
            items.append(read_int(raw, where) if kind == 'I' else read_real(raw, d, where))
        return items

    def write(self, f, fmt, items):
        layout = Layout(fmt)
        assert len(items) == len(layout.fields)
        out = ''
        for (kind, w, d), item in zip(layout.fields, items):
            assert kind in 'AF' and (kind == 'A' or d == 0)
            out += write_text(item, w) if kind == 'A' else write_real(item, w)
        if f.records is None:
            f.records = []
        f.records.append(out)

    # -- end of run
    def finish(self):
        for f in list(self.open.values()):
            self.close(f)
        os.makedirs(self.outdir, exist_ok=True)
        with open(os.path.join(self.outdir, self.program + '.stdout'), 'wb') as fh:
            fh.write(''.join(l + '\n' for l in self.lines).encode('latin-1'))


# ---------------------------------------------------------------------------
# Control files common to both programs

ANNUAL = '(A4,F13.0,F13.0,F13.0)'
ODD_COUNT = ('Error: prod and onem files are not equal in number.   '
             'Please correct error, and reprocess model.')


def read_fuel_parameters(ws):
    f = ws.open_old('Processing/fuel_parameters.txt')
    counts = [ws.read(f, '(i2)')[0] for _ in range(4)]
    ws.close(f)
    return counts                                 # numoils, numngas, numcoal, numfiles


def settle_subproject_count(ws, numfiles, label):
    if numfiles & 1:                              # lowest bit, two's complement
        ws.console(ODD_COUNT)
        return numfiles
    n = numfiles // 2                             # exact for an even count
    ws.console(label, n)
    return n


def read_project_areas(ws, n):
    areas = ws.open_old('Processing/project_areas.txt')
    years = ws.open_old('Processing/numyears.txt')
    onem = [ws.read(areas, '(A24)')[0] for _ in range(n)]
    prod = [ws.read(areas, '(A24)')[0] for _ in range(n)]
    numyears = [ws.read(years, '(i3)')[0] for _ in range(n)]
    ws.close(areas)
    ws.close(years)
    return onem, prod, numyears


def read_annual_record(ws, f):
    return ws.read(f, ANNUAL)                     # year, value 1, value 2, value 3


def run(program, body):
    """Command-line entry shared by the two models: WORKDIR OUTDIR."""
    if len(sys.argv) != 3:
        sys.stderr.write('usage: %s WORKDIR OUTDIR\n' % os.path.basename(sys.argv[0]))
        return 64
    ws = Workspace(sys.argv[1], sys.argv[2], program)
    status = 0
    try:
        body(ws)
    except RunFailure as exc:
        sys.stderr.write('%s: %s\n' % (program, exc))
        status = 2
    ws.finish()
    return status
