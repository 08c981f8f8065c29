#!/usr/bin/env bash
# Runs each fuzz target for a while on its corpus.
#   scripts/fuzz.sh BUILD_DIR SECONDS TARGET...
# The corpus grows in BUILD_DIR/corpus/<target> (kept between runs, never
# committed); seeds come from fuzz_seeds; crashes land in BUILD_DIR/findings.
# Exits non-zero when any target finds something. FUZZ_TIMEOUT (seconds, 60)
# is how long one input may take before it counts as a hang; raise it on a
# machine shared with other heavy work, where a starved run stalls.
set -uo pipefail
build=$1
seconds=$2
shift 2
"$build/fuzz/fuzz_seeds" "$build/seeds" || exit 1
mkdir -p "$build/findings"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
status=0
for target in "$@"; do
  # fuzz_facemodel is built only where dlib was found.
  if [ ! -x "$build/fuzz/$target" ]; then
    echo "== $target: not built, skipped"
    continue
  fi
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-60}" -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
      "$corpus" "$build/seeds/${target#fuzz_}" 2>"$build/$target.log"; then
    status=1
    echo "$target: FOUND something, see $build/$target.log and $build/findings/"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)|^(Done|INFO: Running)|==ERROR|SUMMARY' \
    "$build/$target.log" | tail -6
done
exit $status
