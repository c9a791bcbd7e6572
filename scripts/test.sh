#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same tests under
# AddressSanitizer/UndefinedBehaviorSanitizer, and each fuzz target for a short run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
unset ORMALIX_BUILD_TARGET  # every test and benchmark

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 300)

"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DORMALIX_SANITIZE=ON -DORMALIX_BENCHMARKS=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --parallel "$jobs" --timeout 600)

if [ -f "$root/fuzz/CMakeLists.txt" ]; then
  # Only the fuzz targets (and the libraries under them) are built here; the tests ran above.
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORMALIX_FUZZ=ON -DORMALIX_TESTS=OFF -DORMALIX_BENCHMARKS=OFF >/dev/null
  cmake --build "$root/build-fuzz" --parallel "$jobs" --target ormalix_fuzz_all
  "$root/scripts/fuzz.sh" "$root/build-fuzz" 30
fi
