#!/usr/bin/env bash
# Installs what is missing, builds the two programs (not the tests and benchmarks: scripts/test.sh
# builds those), and starts ORMALIX with a simulated recorder plugged in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
ORMALIX_BUILD_TARGET=ormalix_programs "$root/scripts/build.sh" "$root/build"
export ORMALIX_SIMULATOR=${ORMALIX_SIMULATOR:-recorder}
exec "$root/build/shell/main/ORMALIX" "$@"
