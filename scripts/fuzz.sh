#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given seconds, seeded from fuzz/corpus/<target>/.
# Targets run side by side (one per core) so that adding targets costs CI little time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "$1" && pwd)
seconds=${2:-30}
slots=$(nproc)
shopt -s nullglob
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
  local target=$1 name
  name=$(basename "$target")
  mkdir -p "$work/$name/corpus"
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/$name/corpus/"
  (cd "$work/$name" && "$target" -max_total_time="$seconds" -print_final_stats=0 corpus >log 2>&1) \
    || { echo "$name found a fault:" >&2; tail -n 60 "$work/$name/log" >&2; return 1; }
  echo "fuzzed $name for ${seconds}s: no fault"
}

pids=()
failed=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 1; done
  run_one "$target" &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
done
[ ${#pids[@]} -gt 0 ] || echo "no fuzz targets in $dir/fuzz"
exit $failed
