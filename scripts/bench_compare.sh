#!/usr/bin/env bash
# Runs the headless benchmarks of two commits side by side and prints each case's ratio, so
# that a change to drawing or the engine can be weighed before it is merged:
#   bash scripts/bench_compare.sh BASE [HEAD] [ROUNDS]
# BASE and HEAD are anything git names (HEAD by default, the work tree's commit); each is built
# as Release in a worktree of its own under $HT_BENCH_DIR (default /tmp/hangtime-bench), kept for
# the next comparison. The two run by turns, ROUNDS times each (default 5), so that a load on the
# machine that comes and goes falls on both; a case's figure is the median of its rounds.
# HT_BENCH_FILTER picks the cases (default: every headless one).
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: bash scripts/bench_compare.sh BASE [HEAD] [ROUNDS]" >&2; exit 2; }
BASE=$(git rev-parse --verify "$1^{commit}")
HEAD=$(git rev-parse --verify "${2:-HEAD}^{commit}")
ROUNDS=${3:-5}
FILTER=${HT_BENCH_FILTER:--Windowed}
DIR=${HT_BENCH_DIR:-/tmp/hangtime-bench}
JOBS=$(nproc)
mkdir -p "$DIR"

build() {  # commit -> path of its ht_bench
  local tree="$DIR/${1:0:12}"
  if [ ! -d "$tree" ]; then git worktree add -q --detach "$tree" "$1"; fi
  cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$tree/build" -j"$JOBS" --target ht_bench >/dev/null
  echo "$tree/build/ht_bench"
}
echo "bench: building ${BASE:0:12} and ${HEAD:0:12}" >&2
base_bench=$(build "$BASE")
head_bench=$(build "$HEAD")

results="$DIR/results-${BASE:0:12}-${HEAD:0:12}"
rm -rf "$results" && mkdir -p "$results"
for round in $(seq 1 "$ROUNDS"); do
  for side in base head; do
    bench=$base_bench; [ "$side" = head ] && bench=$head_bench
    echo "bench: round $round of $ROUNDS, $side" >&2
    (cd "$(dirname "$bench")" && "$bench" --benchmark_filter="$FILTER" --benchmark_format=json 2>/dev/null) \
      > "$results/$side-$round.json"
  done
done

python3 - "$results" "$ROUNDS" "${BASE:0:12}" "${HEAD:0:12}" <<'PY'
import json, statistics, sys
folder, rounds, base, head = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
def figures(side):
    cases = {}
    for r in range(1, rounds + 1):
        for b in json.load(open(f"{folder}/{side}-{r}.json"))["benchmarks"]:
            if b.get("run_type") == "aggregate":
                continue
            # The frame's median where the case measures frames, else the time per iteration.
            value = b.get("p50_us", b.get("p50_ms", b["real_time"]))
            unit = "us" if "p50_us" in b else "ms" if "p50_ms" in b else b["time_unit"]
            cases.setdefault(b["name"], (unit, []))[1].append(value)
    return {name: (unit, statistics.median(values)) for name, (unit, values) in cases.items()}
a, b = figures("base"), figures("head")
print(f"{'case':<40} {base:>14} {head:>14}  ratio")
for name in a:
    if name not in b:
        print(f"{name:<40} {a[name][1]:>11.3f} {a[name][0]:<2} {'(gone)':>14}")
        continue
    unit, x = a[name]
    y = b[name][1]
    ratio = y / x if x else float("nan")
    flag = "  slower" if ratio > 1.05 else "  faster" if ratio < 0.95 else ""
    print(f"{name:<40} {x:>11.3f} {unit:<2} {y:>11.3f} {unit:<2} {ratio:5.2f}{flag}")
for name in b:
    if name not in a:
        print(f"{name:<40} {'(new)':>14} {b[name][1]:>11.3f} {b[name][0]}")
print(f"medians of {rounds} rounds each, taken by turns; ratio = {head} / {base} (below 1: {head} is faster)")
PY
