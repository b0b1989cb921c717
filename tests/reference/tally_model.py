#!/usr/bin/env python3
"""Reference model of ghgtally.

    python3 tally_model.py WORKDIR OUTDIR

Reads the working directory WORKDIR as ghgtally does and writes the expected
stage files (with their relative paths) and the expected standard output
(OUTDIR/ghgtally.stdout) under OUTDIR.  Exits 2 where the program would stop
on a failed file access, after writing what the program would have written.
"""

import sys

from recordrules import (add, sub, mul, div, const, run,
                         read_fuel_parameters, settle_subproject_count,
                         read_project_areas, read_annual_record)

OVERALL = '(F5.1,F5.1,F5.1,F9.0,F6.3)'
GAS_TABLE = '(A22,F7.0,F8.6,F11.9,F11.9)'
COAL_TABLE = '(A22,F7.0,F8.0,F11.0,F11.0)'
STAGE = '(A4,F14.0,F14.0,F14.0,F14.0)'

C1063 = const('1.063')          # 1.0629999637603759765625
C0907185 = const('0.907185')    # metric tons per short ton
C42 = 42.0
C1000 = 1000.0
C1E6 = 1000000.0
ONE = 1.0
C25 = 25.0
C298 = 298.0

FUELS = (  # prefix, table file, layout, console line
    ('oils', 'Processing/consemis_oils.txt', GAS_TABLE, 'Preparing oil emission factors.'),
    ('ngas', 'Processing/consemis_ngas.txt', GAS_TABLE, 'Preparing natural gas emission factors.'),
    ('coal', 'Processing/consemis_coal.txt', COAL_TABLE, 'Preparing coal emission factors.'),
)

STAGES = (  # tag, opening text, record text
    ('totl', 'Preparing main output file:', 'Writing total emissions to files.'),
    ('upst', 'Preparing upsteam output file:', 'Writing upstream emissions to files.'),
    ('mdst', 'Preparing midstream output file:', 'Writing midstream emissions to files.'),
    ('dnst', 'Preparing downstream output file:', 'Writing downstream emissions to files.'),
)


# -- midstream parameters ----------------------------------------------------

def read_overall_parameters(ws):
    f = ws.open_old('Processing/overall_parameters.txt')
    records = [ws.read(f, OVERALL) for _ in range(3)]   # oil, natural gas, coal
    ws.close(f)
    return records       # [process_co2, process_ch4, process_n2o, national_output, excluded_share]


def derive_midstream_intensities(records):
    for r in records:
        out = mul(C1000, r[3])
        r[0] = div(mul(C1E6, r[0]), mul(C1000, r[3]))
        r[1] = div(mul(C1E6, r[1]), mul(C1000, r[3]))
        r[2] = div(mul(C1000, r[2]), out)


# -- factor tables -------------------------------------------------------------

def read_factor_table(ws, fuel, count):
    prefix, path, layout, line = fuel
    ws.console(line)
    f = ws.open_old(path)
    total = 0.0
    rows = []
    for _ in range(count):
        label, v1, v2, v3, v4 = ws.read(f, layout)
        total = add(total, v1)
        if prefix == 'oils':
            v2, v3, v4 = mul(C42, v2), mul(C42, v3), mul(C42, v4)
        elif prefix == 'coal':
            v2, v3, v4 = div(v2, C0907185), div(v3, C0907185), div(v4, C0907185)
        rows.append([v1, v2, v3, v4])
    ws.close(f)
    return rows, total


def compute_national_shares(ws, tables):
    ws.console('Calculating national consumption patterns.')
    for rows, total in tables:
        for row in rows:
            row[0] = div(row[0], total)


# -- one year ------------------------------------------------------------------

def co2e(co2, ch4, n2o):
    return add(add(co2, mul(C25, ch4)), mul(C298, n2o))


def account_year(ws, amounts, onsite, tables, overall):
    """amounts: oil, gas, coal; onsite: CO2, CH4, N2O; tables: three row lists
    of [share, co2, ch4, n2o]; overall: three midstream records.
    Returns (year_emissions, intermediates): year_emissions maps each stage tag
    to (co2e, co2, ch4, n2o)."""
    v = {}
    for p in ('oils', 'ngas', 'coal'):
        for g in ('co2', 'ch4', 'n2o'):
            v['%s_dnst_%s' % (p, g)] = 0.0
    lines = ('Calculating Oil Consumption Emissions.',
             'Calculating Natural Gas Consumption Emissions.',
             'Calculating Coal Consumption Emissions')
    for k, p in enumerate(('oils', 'ngas', 'coal')):
        ws.console(lines[k])
        amount, keep = amounts[k], sub(ONE, overall[k][4])
        for row in tables[k]:
            for gi, g in enumerate(('co2', 'ch4', 'n2o')):
                if p == 'oils':
                    t = mul(C1063, amount)
                    t = mul(t, row[0])
                else:
                    t = mul(amount, row[0])
                t = mul(t, keep)
                t = mul(t, row[1 + gi])
                if p != 'ngas':
                    t = div(t, C1000)
                name = '%s_dnst_%s' % (p, g)
                v[name] = add(t, v[name])
    ws.console('Calculating Downstream Emissions')
    dnst = [add(add(v['oils_dnst_' + g], v['ngas_dnst_' + g]), v['coal_dnst_' + g])
            for g in ('co2', 'ch4', 'n2o')]
    lines = ('Calculating Oil Refinery Emissions',
             'Calculating Natural Gas Systems Emissions',
             'Calculating Coal Processing Emissions')
    for k, p in enumerate(('oils', 'ngas', 'coal')):
        ws.console(lines[k])
        for gi, g in enumerate(('co2', 'ch4', 'n2o')):
            v['%s_mdst_%s' % (p, g)] = mul(amounts[k], overall[k][gi])
    ws.console('Calculating Midstream Emissions')
    mdst = [add(add(v['oils_mdst_' + g], v['ngas_mdst_' + g]), v['coal_mdst_' + g])
            for g in ('co2', 'ch4', 'n2o')]
    ws.console('Calculating Onsite Emissions')
    upst = list(onsite)
    ws.console('Calculating Total Emissions.')
    totl = []
    for gi, g in enumerate(('co2', 'ch4', 'n2o')):
        t = upst[gi]
        for term in ('oils_mdst_', 'ngas_mdst_', 'coal_mdst_',
                     'oils_dnst_', 'ngas_dnst_', 'coal_dnst_'):
            t = add(t, v[term + g])
        totl.append(t)
    emissions = {tag: (co2e(*gases),) + tuple(gases)
                 for tag, gases in (('totl', totl), ('upst', upst),
                                    ('mdst', mdst), ('dnst', dnst))}
    return emissions, v


# -- stage files -----------------------------------------------------------------

def stage_name(prodfilename, tag):
    return prodfilename[:11] + tag + prodfilename[15:24]


def open_stage_files(ws, prodfilename):
    files = []
    for tag, opening, _ in STAGES:
        name = stage_name(prodfilename, tag)
        files.append(ws.open_unknown(name))
        ws.console(opening + name)
    return files


def write_stage_year(ws, files, year, emissions):
    for f, (tag, _, record_text) in zip(files, STAGES):
        ws.console(record_text)
        ws.write(f, STAGE, [year] + list(emissions[tag]))


# -- the run -----------------------------------------------------------------------

def ghgtally(ws):
    numoils, numngas, numcoal, numfiles = read_fuel_parameters(ws)
    overall = read_overall_parameters(ws)
    n = settle_subproject_count(ws, numfiles, 'Sub-project(s) detected:')
    derive_midstream_intensities(overall)
    tables = [read_factor_table(ws, fuel, count)
              for fuel, count in zip(FUELS, (numoils, numngas, numcoal))]
    compute_national_shares(ws, tables)
    tables = [rows for rows, _ in tables]
    onem, prod, numyears = read_project_areas(ws, n)
    for i in range(n):
        ws.console('Matching production file:  ', prod[i])
        ws.console('with onsite emission file: ', onem[i])
        pf = ws.open_old(prod[i])
        of = ws.open_old(onem[i])
        stage_files = open_stage_files(ws, prod[i])
        for _ in range(numyears[i]):
            year, *amounts = read_annual_record(ws, pf)
            _, *onsite = read_annual_record(ws, of)
            emissions, _ = account_year(ws, amounts, onsite, tables, overall)
            write_stage_year(ws, stage_files, year, emissions)
        ws.close(pf)
        ws.close(of)
        for f in stage_files:
            ws.close(f)


if __name__ == '__main__':
    sys.exit(run('ghgtally', ghgtally))
