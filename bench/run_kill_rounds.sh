#!/usr/bin/env bash
# Kills ghgtally with SIGKILL at random moments of runs on the largest
# workspace and counts the kills that left a stage file ending inside a
# record. No handler runs after SIGKILL: what the files hold then is what the
# writes left. A measurement, not a test: a kill can still cut a record in
# the fraction of a microsecond the kernel spends on a record that spans two
# pages (see docs/workspace.md, "What the files hold after a stop").
# usage: bench/run_kill_rounds.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-200}
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target ghgtally >/dev/null)
bin=$root/build/release/bin/ghgtally
work=$(mktemp -d "${TMPDIR:-/tmp}/ghg-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/generate_workspace.py" "$work"
python3 - "$bin" "$work" "$rounds" <<'PY'
import glob, os, random, signal, subprocess, sys, time
binary, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.chdir(work)
record = 61  # a stage record: 60 columns and the line feed
stage_files = lambda: [f for f in glob.glob("Production/*_*.txt") if "/prod_" not in f]
start = time.perf_counter()
subprocess.run([binary], stdout=subprocess.DEVNULL, check=True)
whole_run = time.perf_counter() - start
rnd = random.Random(20261230)
cut = []
for r in range(rounds):
    for f in stage_files():
        os.remove(f)
    with open("console.txt", "w") as out:
        p = subprocess.Popen([binary], stdout=out)
        time.sleep(rnd.uniform(0, whole_run))
        p.send_signal(signal.SIGKILL)
        p.wait()
    sizes = [(f, os.path.getsize(f)) for f in stage_files() if os.path.getsize(f) % record]
    if sizes:
        cut.append((r, sizes))
print(f"a whole run takes {whole_run * 1000:.0f} ms")
print(f"{len(cut)} of {rounds} kills left a stage file ending inside a record")
for r, sizes in cut:
    print(f"  kill {r + 1}: " + ", ".join(f"{f} {n} bytes" for f, n in sizes))
PY
