#!/usr/bin/env python3
"""A sweep of a production decline rate over a working directory.

    scenarios.py [WORKSPACE] [--rates 0,2,4,6,8,10] [--plot FILE]

For each annual decline rate r (per cent), every sub-project's production
of each fuel in its year i (0 for its first year) is scaled by (1 - r)^i;
ghgtally's accounting then gives the emissions of each scenario. Prints a
table of the total CO2e of every sub-project and year per scenario, and
writes a plot of the yearly totals (with matplotlib, when it is installed:
apt-get install python3-matplotlib) to FILE, by default scenarios.png beside
this script.

Needs the ghgmodel package: installed with `pip install .` (or the Debian
package), or built by scripts/run_example.sh (then run with
PYTHONPATH=build/programs/python /usr/bin/python3 examples/scenarios.py).
"""

import argparse
import os
import sys

import numpy as np

import ghgmodel

HERE = os.path.dirname(os.path.abspath(__file__))


def declined(ws, rate_percent):
    """A copy of the workspace whose production declines by `rate_percent` a year."""
    scenario = ws.copy()
    keep = 1 - rate_percent / 100
    for frame in scenario.production.values():
        # Computed in double; each value is rounded once to single precision
        # when the accounting takes it, as a value read from a file would be.
        factors = keep ** np.arange(len(frame))
        for fuel in ghgmodel.FUELS:
            frame[fuel] = frame[fuel] * factors
    return scenario


def yearly_totals(ws):
    """CO2e of the total stage per year over all sub-projects, in Mt (the
    results are float64, so pandas sums them in double)."""
    total = ws.tally()
    total = total[total.stage == "total"]
    return total.groupby("year", sort=True).co2e.sum() / 1e6


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("workspace", nargs="?", default=os.path.join(HERE, "workspace"))
    parser.add_argument("--rates", default="0,2,4,6,8,10", help="decline rates in per cent a year")
    parser.add_argument("--plot", default=os.path.join(HERE, "scenarios.png"),
                        help="the plot to write (default: scenarios.png beside this script)")
    args = parser.parse_args(argv)

    ws = ghgmodel.read_workspace(args.workspace)
    rates = [float(r) for r in args.rates.split(",")]
    results = {r: yearly_totals(declined(ws, r)) for r in rates}
    base = results[rates[0]].sum()

    print("%-14s %16s %10s" % ("decline %/yr", "total Mt CO2e", "change %"))
    for r in rates:
        total = results[r].sum()
        print("%-14g %16.3f %10.1f" % (r, total, 100.0 * (total - base) / base))

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("note: matplotlib is not installed (apt-get install python3-matplotlib): no plot written",
              file=sys.stderr)
        return 0
    fig, ax = plt.subplots(figsize=(8, 4.5))
    for r in rates:
        ax.plot(results[r].index, results[r].to_numpy(), marker="o", label="%g %%/yr" % r)
    ax.set_xlabel("year")
    ax.set_ylabel("Mt CO2e (all sub-projects, total stage)")
    ax.set_title("Emissions under a production decline")
    ax.legend(title="decline")
    fig.autofmt_xdate()
    fig.tight_layout()
    fig.savefig(args.plot, dpi=100)
    print("wrote %s" % args.plot)
    return 0


if __name__ == "__main__":
    sys.exit(main())
