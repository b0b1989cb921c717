#!/usr/bin/env python3
"""Writes the largest working directory the control files allow: 98 file
names (49 sub-projects) of 999 years each and 99-row factor tables.

usage: generate_workspace.py DIR [--years N] [--subprojects N]
"""
import argparse
import os
import random


def f13(v):
    return f"{v:12.0f}."


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--years", type=int, default=999)
    ap.add_argument("--subprojects", type=int, default=49)
    ap.add_argument("--rows", type=int, default=99)
    a = ap.parse_args()
    rnd = random.Random(20261230)
    d = a.dir
    for sub in ("Processing", "Production", "Onsite", "Input/Substitutes"):
        os.makedirs(os.path.join(d, sub), exist_ok=True)

    def write(rel, text):
        with open(os.path.join(d, rel), "w") as f:
            f.write(text)

    n = a.subprojects
    write("Processing/fuel_parameters.txt", f"{a.rows:2d}\n{a.rows:2d}\n{a.rows:2d}\n{2 * n:2d}\n")
    write("Processing/overall_parameters.txt",
          "188.0  5.3  0.4  6700000 0.100\n"
          " 42.0168.0  0.1 30000000 0.030\n"
          " 65.0 52.0  0.0   700000 0.010\n")

    def table(scale):
        rows = []
        for r in range(a.rows):
            label = f"End use {r + 1:02d}".ljust(22)
            rows.append(f"{label}{rnd.uniform(1, 9000):7.0f}{rnd.uniform(1, 99) * scale:8.3f}"
                        f"{rnd.uniform(0, 0.01):11.7f}{rnd.uniform(0, 0.001):11.7f}\n")
        return "".join(rows)

    write("Processing/consemis_oils.txt", table(0.1))
    write("Processing/consemis_ngas.txt", table(1.0))
    write("Processing/consemis_coal.txt", table(10.0))
    write("Processing/substitution_rates.txt",
          "Substitution rates (per cent)\n"
          "Oil           50.00 25.00  0.00\n"
          "Natural gas    0.00100.00 10.00\n"
          "Coal           0.00  0.00100.00\n"
          "Spare 1        0.00  0.00  0.00\n"
          "Spare 2        0.00  0.00  0.00\n")
    onsite = [f"Onsite/onem_b{k:03d}.txt" for k in range(n)]
    production = [f"Production/prod_b{k:03d}.txt" for k in range(n)]
    write("Processing/project_areas.txt", "".join(x + "\n" for x in onsite + production))
    write("Processing/numyears.txt", "".join(f"{a.years:3d}\n" for _ in range(n)))
    for k in range(n):
        prod, emis = [], []
        for y in range(a.years):
            year = f"{(1100 + y) % 10000:04d}"
            prod.append(f"{year}{f13(rnd.uniform(1e5, 5e7))}{f13(rnd.uniform(1e5, 9e8))}{f13(rnd.uniform(0, 2e7))}\n")
            emis.append(f"{year}{f13(rnd.uniform(1e4, 2e7))}{f13(rnd.uniform(0, 9e4))}{f13(rnd.uniform(0, 900))}\n")
        write(production[k], "".join(prod))
        write(onsite[k], "".join(emis))


if __name__ == "__main__":
    main()
