#!/bin/bash
# Draws the overview picture of every authored level into docs/levels/level_NN.png and prints
# each level's par (the frame its recorded solution reaches the exit, and the score) for the
# table in docs/levels/README.md. Run from anywhere after a build (build/ in the repository).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="$root/docs/levels"
mkdir -p "$out"

# Levels are the build list's entries named scenes/level_NN.json; level N is build index N + 1.
index=0
drawn=0
while read -r entry; do
    if [[ "$entry" =~ scenes/level_([0-9]+)\.json ]]; then
        level="${BASH_REMATCH[1]}"
        "$build/hangtime" --scene "$index" --overview "$out/level_$level.png" --size 1600x500
        echo "level $level (build index $index): $out/level_$level.png"
        drawn=$((drawn + 1))
    fi
    index=$((index + 1))
done < <(python3 -c 'import json,sys; [print(s) for s in json.load(open(sys.argv[1]))["scenes"]]' "$root/content/build.json")
echo "$drawn pictures drawn"

# The solutions test prints each level's completion frame, time and score.
"$build/ht_tests" --gtest_filter='WorldOne/Solutions.*' | grep '^level ' || true
