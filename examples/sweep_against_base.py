#!/usr/bin/env python3
"""A scenario sweep against a base, and the project against its substitution alternative.

    sweep_against_base.py [WORKSPACE] [--cuts 5,10,20]

The sweep is three lines: for each cut (per cent), a copy of the workspace
whose production of every fuel, sub-project and year is that much lower,
compared with the workspace as it stands (ghgmodel.compare, the columns of
ghgreport's Report/comparison.csv). Prints, for each cut, the total CO2e
over all sub-projects and years of the scenario and of the base, the
difference and the change in per cent; then the project's net emissions:
the project against its substitution alternative (the production that
would replace it, its onsite emissions at the project's own intensity).

Needs the ghgmodel package: installed with `pip install .` (or the Debian
package), or built by scripts/run_example.sh (then run with
PYTHONPATH=build/programs/python /usr/bin/python3 examples/sweep_against_base.py).
"""

import argparse
import os
import sys

import ghgmodel

HERE = os.path.dirname(os.path.abspath(__file__))


def cut(ws, percent):
    """A copy of the workspace with every production value `percent` lower
    (computed in double, rounded once to single precision when used)."""
    scenario = ws.copy()
    for frame in scenario.production.values():
        frame[list(ghgmodel.FUELS)] = frame[list(ghgmodel.FUELS)] * (1 - percent / 100)
    return scenario


def headline(comparison):
    """The row over all sub-projects and years of the total stage's CO2e."""
    c = comparison
    return c[(c.tag == "all") & (c.stage == "total") & (c.gas == "co2e") & (c.year == "all")].iloc[0]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("workspace", nargs="?", default=os.path.join(HERE, "workspace"))
    parser.add_argument("--cuts", default="5,10,20", help="production cuts in per cent")
    args = parser.parse_args(argv)
    ws = ghgmodel.read_workspace(args.workspace)

    print("%-8s %16s %16s %16s %9s" % ("cut %", "scenario Mt", "base Mt", "difference Mt", "change %"))
    # The sweep against the base: three lines.
    for percent in (float(c) for c in args.cuts.split(",")):
        row = headline(ghgmodel.compare(cut(ws, percent), ws))
        print("%-8g %16.3f %16.3f %16.3f %9.2f" % (percent, row.value_t / 1e6, row.against_t / 1e6,
                                                   row.difference_t / 1e6, row.change_percent))

    net = headline(ws.compare(ws.alternative("own-intensity")))
    print("The project's net emissions (against its substitution alternative, onsite at its own intensity): "
          "%.3f Mt CO2e (%+.1f %%)" % (net.difference_t / 1e6, net.change_percent))
    return 0


if __name__ == "__main__":
    sys.exit(main())
