#!/usr/bin/env python3
"""Checks of the reference model against worked figures and known values.

    python3 tests/reference/selfcheck.py [FLOAT32_STRINGS]

FLOAT32_STRINGS defaults to ../shared/testdata/float32-strings.txt beside the
repository.  Also re-runs both models on the sample and fixture workspaces
and compares with tests/golden.  Exits 1 on any mismatch.
"""

import filecmp
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from recordrules import (Workspace, InputFile, RunFailure, bits, div, const,
                         write_real, console_text, INF, NAN)
import tally_model
import swap_model

failures = []


def check(what, got, want):
    if got != want:
        failures.append('%s: got %r, want %r' % (what, got, want))


def read_line(line, fmt, text_lengths=()):
    ws = Workspace('.', '.', 'selfcheck')
    return ws.read(InputFile('line', line + '\n'), fmt, text_lengths)


def shown(v):
    """A float32 as bits, so that -0.0 and NaN compare on purpose."""
    return '%08x' % bits(v) if isinstance(v, float) else v


# -- F fields: (text, descriptor, expected float32 bits) -----------------------
F_FIELDS = [
    ('  123', 'F5.1', 0x4144cccd),           # implied decimal: 12.3
    (' 12.3', 'F5.1', 0x4144cccd),
    ('   500', 'F6.3', 0x3f000000),          # 0.5
    ('    12', 'F6.2', 0x3df5c28f),          # 0.12
    ('  12.5', 'F6.2', 0x41480000),          # a point overrides d
    ('  1.5E2', 'F7.0', 0x43160000),         # 150
    ('  1.5d2', 'F7.0', 0x43160000),         # D exponent, either case
    ('  1.5-3', 'F7.0', 0x3ac49ba6),         # bare-sign exponent: 0.0015
    ('   15+1', 'F7.1', 0x41700000),         # implied decimal, then exponent: 15
    ('  1 234', 'F7.0', 0x449a4000),         # inner blank ignored: 1234
    ('      -', 'F7.0', 0x00000000),         # a sign alone reads 0
    ('       ', 'F7.0', 0x00000000),
    ('   -0.3', 'F7.0', 0xbe99999a),
    ('    Inf', 'F7.0', 0x7f800000),
    ('-infinity', 'F9.0', 0xff800000),
    ('    NaN', 'F7.0', 0x7fc00000),
    ('  1.063', 'F7.0', 0x3f881062),         # 1.0629999637603759765625
    ('10210000', 'F8.6', 0x41235c29),        # oil CO2 factor 10.21
    ('   1.032D-6', 'F11.9', 0x358a8340),
    ('   16777217', 'F11.0', 0x4b800000),    # halfway, to even: 16777216
    ('   16777219', 'F11.0', 0x4b800002),    # halfway, to even: 16777220
    ('     3.4E39', 'F11.0', 0x7f800000),    # overflows to infinity
    ('    1.4E-45', 'F11.0', 0x00000001),    # least subnormal
    # just above 1 + 2**-24, halfway between 1 and the next float32: through a
    # double it lands on the halfway point and would round down to 1.0
    ('1.00000005960464477539062501', 'F28.0', 0x3f800001),
]
for text, desc, want in F_FIELDS:
    check('read %r with %s' % (text, desc), shown(read_line(text, '(%s)' % desc)[0]),
          '%08x' % want)

for text, desc in [('  abc', 'F5.0'), ('1.\t5', 'F5.0'), ('  1.5', 'I5'),
                   ('1.5E', 'F5.0'), ('1.2.3', 'F5.0')]:
    try:
        read_line(text, '(%s)' % desc)
        failures.append('read %r with %s: no failure' % (text, desc))
    except RunFailure:
        pass

# -- whole records ----------------------------------------------------------------
RECORDS = [
    ('2010,1,2,3', '(A4,F13.0,F13.0,F13.0)', (), ['2010', 0.0, 1.0, 2.0]),
    ('', '(A4,F13.0,F13.0,F13.0)', (), ['    ', 0.0, 0.0, 0.0]),
    ('2016     250000.', '(A4,F13.0,F13.0,F13.0)', (), ['2016', 250000.0, 0.0, 0.0]),
    ('Header', '(A33)', (49,), ['Header'.ljust(49)]),
    ('Production/prod_bakk.txt and more', '(A24)', (), ['Production/prod_bakk.txt']),
    (' 5 rows', '(i2)', (), [5]),
]
for line, fmt, lengths, want in RECORDS:
    check('record %r with %s' % (line, fmt),
          [shown(v) for v in read_line(line, fmt, lengths)], [shown(v) for v in want])
check('CRLF records', InputFile('x', 'a\r\nb\nc').records, ['a', 'b', 'c'])

# -- F w.0 output: (value, width, text) -------------------------------------------
F_OUT = [
    (123.4, 14, ' ' * 10 + '123.'),
    (0.3, 14, ' ' * 12 + '0.'),
    (-2.6, 14, ' ' * 11 + '-3.'),
    (-0.3, 14, ' ' * 11 + '-0.'),
    (-0.0, 14, ' ' * 11 + '-0.'),
    (2.5, 14, ' ' * 12 + '2.'),             # ties to even
    (3.5, 14, ' ' * 12 + '4.'),
    (123456792.0, 14, ' ' * 4 + '123456792.'),
    (9999999827968.0, 14, '9999999827968.'),
    (2.0e13, 14, '*' * 14),
    (1.0e12, 13, '*' * 13),
    (NAN, 14, ' ' * 11 + 'NaN'),
    (INF, 14, ' ' * 6 + 'Infinity'),
    (-INF, 13, ' ' * 4 + '-Infinity'),
]
for v, w, want in F_OUT:
    check('F%d.0 of %r' % (w, v), write_real(v, w), want)

# -- console lines: (items, line) ---------------------------------------------------
CONSOLE = [
    (('Sub-project(s) detected:', 3), ' Sub-project(s) detected:      3'),
    (('Sub-projects detected:', -2), ' Sub-projects detected:     -2'),
    (('Substituted Oil:', 123.5, ' bbls.'), ' Substituted Oil:   123.500000      bbls.'),
    (('Preparing main output file:', 'abc'.ljust(24)),
     ' Preparing main output file:abc' + ' ' * 21),
    (('x', 0.0), ' x   0.00000000    '),
    (('x', 0.5), ' x  0.500000000    '),
    (('x', const('588.62067')), ' x   588.620667    '),
    (('x', 123456792.0), ' x   123456792.    '),
    (('x', -const('0.25')), ' x -0.250000000    '),
    (('x', 1.0e9), ' x   1.00000000E+09'),
    (('x', const('0.05')), ' x   5.00000007E-02'),
    (('x', const('-1.5E-7')), ' x  -1.50000005E-07'),
    (('x', INF, -INF, NAN), ' x         Infinity        -Infinity              NaN'),
]
for items, want in CONSOLE:
    check('console %r' % (items,), console_text(items), want)


# -- the accounting order -------------------------------------------------------------
class Quiet:
    def console(self, *items):
        pass


def account(amounts, onsite, rows, overall):
    return tally_model.account_year(Quiet(), amounts, onsite, rows, overall)


one_row = [[[1.0, 420.0, 0.0, 0.0]]] * 3
flat = [[0.0, 0.0, 0.0, 1000.0, 0.0] for _ in range(3)]
_, v = account([1000.0] * 3, [0.0] * 3, one_row, flat)
check('oils_dnst_co2', v['oils_dnst_co2'], 446.459991455078125)
check('ngas_dnst_co2', v['ngas_dnst_co2'], 420000.0)
check('coal_dnst_co2', v['coal_dnst_co2'], 420.0)

all_out = [[1.0, 0.0, 0.0, 1000.0, 1.0] for _ in range(3)]
e, v = account([1.0] * 3, [16777216.0, 0.0, 0.0], one_row, all_out)
check('mdst_co2', e['mdst'][1], 3.0)
check('totl_co2, seven additions', e['totl'][1], 16777216.0)
check('stage values added instead', tally_model.add(
    tally_model.add(e['upst'][1], e['mdst'][1]), e['dnst'][1]), 16777220.0)

e, v = account([1000.0, 0.0, 0.0], [100.0, 2.0, 1.0], one_row,
               [[2.0, 0.0, 0.0, 1000.0, 0.5]] + flat[1:])
check('upst_co2e', e['upst'][0], 448.0)
check('oils_mdst_co2', v['oils_mdst_co2'], 2000.0)

overall = [[1.0, 2.0, 3.0, 1000.0, 0.1]] + [r[:] for r in flat[1:]]
tally_model.derive_midstream_intensities(overall)
check('intensities', [shown(x) for x in overall[0]],
      [shown(x) for x in (1.0, 2.0, const('0.003'), 1000.0, const('0.1'))])
coal100 = div(100.0, tally_model.C0907185)      # 110.231094360..., bits 42dc7652
check('coal factor 100', ('%.8g' % coal100, shown(coal100)), ('110.23109', '42dc7652'))
check('coal factor 1', '%.7g' % div(1.0, tally_model.C0907185), '1.102311')

# -- substitution worked example ----------------------------------------------------------
rate = [[div(p, 100.0) for p in line] for line in
        ([50.0, 25.0, 0.0], [0.0, 100.0, 10.0], [0.0, 0.0, 100.0])]
got = swap_model.substitute_year(1000.0, 2000.0, 3000.0, rate)
check('substituted', [shown(x) for x in got],
      [shown(const(t)) for t in ('588.62067', '7397.3735', '3000')])
check('substituted record', ''.join(write_real(x, 13) for x in got),
      '         589.        7397.        3000.')

# -- decimal strings against their correctly rounded float32 --------------------------------
strings = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    REPO, '..', 'shared', 'testdata', 'float32-strings.txt')
if not os.path.isfile(strings):
    failures.append('%s: missing' % strings)
else:
    with open(strings) as fh:
        for line in fh:
            if line.startswith('#') or not line.strip():
                continue
            want, text = line.split()
            got = '%08x' % bits(read_line(text.rjust(13), '(F13.0)')[0])
            if got != want.lower():
                failures.append('float32 of %s: got %s, want %s' % (text, got, want))


# -- the goldens are what the models produce now ------------------------------------------
def tree(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, files in os.walk(root) for f in files)


for workdir, golden in (('examples/workspace', 'tests/golden/example'),
                        ('tests/fixtures/small', 'tests/golden/small'),
                        ('tests/fixtures/large', 'tests/golden/large')):
    with tempfile.TemporaryDirectory() as out:
        for model in ('tally_model.py', 'swap_model.py'):
            status = subprocess.run([sys.executable, os.path.join(HERE, model),
                                     os.path.join(REPO, workdir), out]).returncode
            check('exit status of %s on %s' % (model, workdir), status, 0)
        gold = os.path.join(REPO, golden)
        check('files of ' + golden, tree(out), tree(gold))
        for rel in tree(out):
            if os.path.isfile(os.path.join(gold, rel)) and not filecmp.cmp(
                    os.path.join(out, rel), os.path.join(gold, rel), shallow=False):
                failures.append('%s/%s differs from the model' % (golden, rel))

for f in failures:
    print('MISMATCH', f)
print('selfcheck: %s' % ('%d mismatches' % len(failures) if failures else 'all agree'))
sys.exit(1 if failures else 0)
