#!/usr/bin/env bash
# Installs what is missing, builds, and starts ORMALIX with a simulated recorder plugged in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
export ORMALIX_SIMULATOR=${ORMALIX_SIMULATOR:-recorder}
exec "$root/build/shell/main/ORMALIX" "$@"
