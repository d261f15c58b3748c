#!/usr/bin/env bash
# Runs the headless test suites under AddressSanitizer and UndefinedBehaviorSanitizer, then
# fuzzes every target of fuzz/targets.txt for FUZZ_SECONDS each (default 50). Any report,
# crash, hang or leak fails. Needs Debian's clang-14 and libclang-rt-14-dev (scripts/deps.sh).
#   bash scripts/sanitize.sh            both steps
#   bash scripts/sanitize.sh tests      only the test suites
#   bash scripts/sanitize.sh fuzz       only the fuzzing
set -eu
cd "$(dirname "$0")/.."
bash scripts/deps.sh
step="${1:-all}"
jobs="${JOBS:-$(nproc)}"  # the main build's parallelism
tree=build-sanitize
seconds="${FUZZ_SECONDS:-50}"

# One instrumented tree serves both steps: the fuzzing build instruments everything with
# ASan and UBSan (and coverage, which the tests do not mind).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Mesa's software GL driver leaks at unload; that is not ours to fix.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

targets=()
while read -r name source seeds dict options; do
  case "$name" in ''|'#'*) continue ;; esac
  [ "${dict:-}" = - ] && dict=""
  targets+=("$name:$seeds:${dict:-}:${options:-}")
done < fuzz/targets.txt

stamp() { date +%s; }
start=$(stamp)
cmake -S . -B "$tree" -DHT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_targets=(hangtime ht_tests ht_format_scenes)
# The install test installs this tree: the icons must be drawn (where rsvg-convert is there).
cmake --build "$tree" --target help | grep -q '^\.\.\. ht_icons$' && build_targets+=(ht_icons)
for t in "${targets[@]}"; do build_targets+=("${t%%:*}"); done
cmake --build "$tree" -j"$jobs" --target "${build_targets[@]}"
echo "sanitize: build took $(( $(stamp) - start )) s"

if [ "$step" = all ] || [ "$step" = tests ]; then
  start=$(stamp)
  # Only the headless suites are built here; ctest lists the others as not built.
  (cd "$tree" && ctest -j"$jobs" --output-on-failure -E '_NOT_BUILT$')
  echo "sanitize: tests took $(( $(stamp) - start )) s"
fi

if [ "$step" = all ] || [ "$step" = fuzz ]; then
  start=$(stamp)
  work="$tree/fuzz-work"
  rm -rf "$work"
  mkdir -p "$work"
  # As many targets at once as there are cores; new inputs go to a scratch corpus, the
  # committed seeds are only read.
  failed=0
  run_batch() {
    local pids=() names=()
    for entry in "$@"; do
      IFS=: read -r name seeds dict options <<<"$entry"
      mkdir -p "$work/$name/corpus"
      local dict_arg=() option_args=()
      [ -n "$dict" ] && dict_arg=(-dict="fuzz/$dict")
      read -r -a option_args <<<"$options"
      "$tree/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/$name/" "${dict_arg[@]}" "${option_args[@]}" "$work/$name/corpus" "fuzz/corpus/$seeds" \
        >"$work/$name/log.txt" 2>&1 &
      pids+=($!)
      names+=("$name")
    done
    for i in "${!pids[@]}"; do
      if wait "${pids[$i]}"; then
        echo "sanitize: ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/${names[$i]}/log.txt" | grep -o '[0-9]*$') runs, no crash"
      else
        echo "sanitize: ${names[$i]} FAILED; its log:" >&2
        tail -n 60 "$work/${names[$i]}/log.txt" >&2
        ls "$work/${names[$i]}"/crash-* "$work/${names[$i]}"/timeout-* "$work/${names[$i]}"/oom-* "$work/${names[$i]}"/leak-* 2>/dev/null >&2 || true
        failed=1
      fi
    done
  }
  batch=()
  for t in "${targets[@]}"; do
    batch+=("$t")
    if [ "${#batch[@]}" -ge "$jobs" ]; then run_batch "${batch[@]}"; batch=(); fi
  done
  if [ "${#batch[@]}" -gt 0 ]; then run_batch "${batch[@]}"; fi
  echo "sanitize: fuzzing took $(( $(stamp) - start )) s"
  [ "$failed" -eq 0 ]
fi
