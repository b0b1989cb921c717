#!/usr/bin/env bash
# Makes the largest working directory the control files allow, 49
# sub-projects of 999 years each, and runs ghgtally in it, for timing
# ghgreport by hand:
#   bash ghgreport/tests/make_large_workspace.sh /tmp/large
#   time build/release/bin/ghgreport /tmp/large
# Sub-project 49 has a few years too large for the stage files' 14 columns
# and one infinite onsite value, so the dense chart shows its gap marks.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:?usage: make_large_workspace.sh DIR}
bin=${GHG_BIN_DIR:-$root/build/release/bin}
mkdir -p "$work/Processing" "$work/Production" "$work/Onsite"
cp "$root"/examples/workspace/Processing/{overall_parameters,consemis_oils,consemis_ngas,consemis_coal}.txt \
  "$work/Processing/"
printf ' 5\n 5\n 4\n98\n' >"$work/Processing/fuel_parameters.txt"
: >"$work/Processing/project_areas.txt"
: >"$work/Processing/numyears.txt"
for k in $(seq -w 1 49); do echo "Onsite/onem_s$k.txt" >>"$work/Processing/project_areas.txt"; done
for k in $(seq -w 1 49); do
  echo "Production/prod_s$k.txt" >>"$work/Processing/project_areas.txt"
  echo "999" >>"$work/Processing/numyears.txt"
done
for k in $(seq 1 49); do
  kk=$(printf '%02d' "$k")
  awk -v k="$k" 'BEGIN {
    for (i = 0; i < 999; i++) {
      oil = (1 + k % 7) * 1.0e6 * (1.5 + sin(i / 40.0 + k));
      gas = (1 + k % 5) * 2.0e6 * (1.5 + cos(i / 55.0 + k));
      coal = (k % 3) * 4.0e5 * (1.2 + sin(i / 70.0));
      if (k == 49 && i % 250 == 100) {  # CO2e beyond the 14 columns of a stage field
        printf "%4d%13s%12.0f.%12.0f.\n", 2000 + i, "3.0E13", gas, coal;
        continue;
      }
      printf "%4d%12.0f.%12.0f.%12.0f.\n", 2000 + i, oil, gas, coal;
    }
  }' >"$work/Production/prod_s$kk.txt"
  awk -v k="$k" 'BEGIN {
    for (i = 0; i < 999; i++) {
      if (k == 49 && i == 500) { printf "%4d%13s%13s%13s\n", 2000 + i, "Infinity", "0.", "0."; continue }
      printf "%4d%12.0f.%12.0f.%12.0f.\n", 2000 + i, 4.0e5 + 1000 * (i % 37) + k, 9000 + 10 * (i % 11), 7 + i % 3;
    }
  }' >"$work/Onsite/onem_s$kk.txt"
done
(cd "$work" && "$bin/ghgtally" >/dev/null)
echo "made $work: 49 sub-projects x 999 years; ghgtally has written its stage files" >&2
