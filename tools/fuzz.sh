#!/usr/bin/env bash
# Builds the libFuzzer targets in BUILD (configured by ./test --fuzz: clang, AddressSanitizer,
# UBSan) and runs each for SECONDS. Inputs that find something are written to BUILD/findings/;
# new coverage goes to BUILD/corpus/<target> (the seeds in fuzz/corpus stay as they are).
# Usage: tools/fuzz.sh BUILD SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
targets=(receive formula project open)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp ${LSAN_OPTIONS:-}"
mkdir -p "$build/findings"
# The open target's dictionary: the file format's tokens and every key start-up registers.
QUELVI_FUZZ_DICT="$build/open-keys.dict" "$build/fuzz/fuzz_open"
cat fuzz/project.dict "$build/open-keys.dict" > "$build/open.dict"

# One target per core at a time; each writes its own log, read when all have ended.
run_one() {
  local t=$1 rc dict=fuzz/$1.dict seeds=(fuzz/corpus/$1)
  [ "$t" = open ] && dict=$build/open.dict
  [ -d fuzz/regressions/$t ] && seeds+=(fuzz/regressions/$t)
  mkdir -p "$build/corpus/$t"
  echo "fuzz_$t: $seconds s"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -dict="$dict" -artifact_prefix="$build/findings/$t-" -print_final_stats=1 \
    "$build/corpus/$t" "${seeds[@]}" > "$build/$t.log" 2>&1 && rc=0 || rc=$?
  echo "$rc" > "$build/$t.status"
}
jobs_max=$(nproc)
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  run_one "$t" &
done
wait

status=0
summary=()
for t in "${targets[@]}"; do
  log=$build/$t.log
  if [ "$(cat "$build/$t.status")" = 0 ]; then
    runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1 | cut -d' ' -f2)
    summary+=("fuzz_$t: ${runs:-?} runs in $seconds s, no finding")
  else
    status=1
    summary+=("fuzz_$t: FINDING (see $log and $build/findings/)")
    grep -E 'ERROR|SUMMARY|runtime error|invariant|Test unit written' "$log" | head -20 || true
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
