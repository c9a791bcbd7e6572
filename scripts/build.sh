#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [build-dir] [extra cmake options...]
# Everything is built unless ORMALIX_BUILD_TARGET names one target (scripts/run.sh: the programs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" ${ORMALIX_BUILD_TARGET:+--target "$ORMALIX_BUILD_TARGET"}
