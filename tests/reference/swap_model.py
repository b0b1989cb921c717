#!/usr/bin/env python3
"""Reference model of fuelswap.

    python3 swap_model.py WORKDIR OUTDIR

Reads the working directory WORKDIR as fuelswap does and writes the expected
substituted-production files (Input/Substitutes/...) and the expected standard
output (OUTDIR/fuelswap.stdout) under OUTDIR.  The program's five-second pauses
leave no trace in its output and are not modelled.  Exits 2 where the program
would stop on a failed file access.
"""

import sys

from recordrules import (add, mul, div, run, ANNUAL,
                         read_fuel_parameters, settle_subproject_count,
                         read_project_areas, read_annual_record)

C100 = 100.0
ENERGY = (5800.0, 1028.0, 18495.0)   # oil per bbl, gas per Mcf, coal per short ton


def read_substitution_rates(ws):
    """rate[r][f]: fraction of produced fuel f's energy on data line r."""
    f = ws.open_old('Processing/substitution_rates.txt')
    ws.read(f, '(A33)', (49,))                    # header, not interpreted
    rate = []
    for _ in range(5):
        _, a, b, c = ws.read(f, '(A13,F6.2,F6.2,F6.2)')
        rate.append([div(a, C100), div(b, C100), div(c, C100)])
    ws.close(f)
    return rate


def substitute_year(oil, gas, coal, rate):
    energy = [mul(oil, ENERGY[0]), mul(gas, ENERGY[1]), mul(coal, ENERGY[2])]
    out = []
    for r in range(3):
        s = add(mul(rate[r][0], energy[0]), mul(rate[r][1], energy[1]))
        s = add(s, mul(rate[r][2], energy[2]))
        out.append(div(s, ENERGY[r]))
    return out


def substitute_subproject(ws, pf, prodfilename, numyears, rate):
    outfilename = 'Input/Substitutes/' + prodfilename[11:24]
    out = ws.open_unknown(outfilename)
    ws.console('Preparing output file:  ', outfilename)
    for _ in range(numyears):
        year, oil, gas, coal = read_annual_record(ws, pf)
        ws.console('Calculating substituted production.')
        soil, sgas, scoal = substitute_year(oil, gas, coal, rate)
        ws.console('Substituted Oil:', soil, ' bbls.')
        ws.console('Substituted Natural Gas:', sgas, ' Mcf.')
        ws.console('Substituted Coal:', scoal, ' short tons.')
        ws.write(out, ANNUAL, [year, soil, sgas, scoal])
    return out


def fuelswap(ws):
    _, _, _, numfiles = read_fuel_parameters(ws)
    rate = read_substitution_rates(ws)
    n = settle_subproject_count(ws, numfiles, 'Sub-projects detected:')
    _, prod, numyears = read_project_areas(ws, n)
    for k in range(n):
        pf = ws.open_old(prod[k])
        ws.console('Estimaing for production file: ', prod[k])
        out = substitute_subproject(ws, pf, prod[k], numyears[k], rate)
        ws.close(pf)
        ws.close(out)


if __name__ == '__main__':
    sys.exit(run('fuelswap', fuelswap))
