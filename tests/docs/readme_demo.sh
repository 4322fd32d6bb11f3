#!/usr/bin/env bash
# The README's demo must work from a fresh clone exactly as written: every devsim path it names
# must be one that ./run builds (its build directory, and devsim among its targets).
set -euo pipefail
root="$1"
build_dir=$(sed -n 's/.*cmake -S \. -B \([^ ]*\) .*/\1/p' "$root/run" | head -n1)
targets=$(sed -n 's/.*--target \(.*\)$/\1/p' "$root/run" | head -n1)
[ -n "$build_dir" ] || { echo "run: no build directory found"; exit 1; }
case " $targets " in
  *" devsim "*) ;;
  *) echo "run builds '$targets', not devsim"; exit 1 ;;
esac
paths=$(grep -o '[A-Za-z0-9_./-]*tools/devsim/devsim' "$root/README.md" | sort -u)
[ -n "$paths" ] || { echo "README names no devsim path"; exit 1; }
for p in $paths; do
  if [ "$p" != "$build_dir/tools/devsim/devsim" ]; then
    echo "README names $p, but ./run builds $build_dir/tools/devsim/devsim"
    exit 1
  fi
done
echo "README demo path $build_dir/tools/devsim/devsim is built by ./run"
