#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need; does nothing when all are there.
# With the argument "screenshots" also what scripts/screenshots.sh needs.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libsqlite3-dev
  libqcustomplot-dev libftdi1-dev libusb-1.0-0-dev libfftw3-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils clang libclang-rt-14-dev
  fonts-dejavu-core locales
)
# scripts/screenshots.sh drives the program on a virtual screen; only asked for by name.
if [ "${1:-}" = screenshots ]; then packages+=(xvfb xauth openbox xdotool imagemagick); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then echo "run as root to install: ${missing[*]}" >&2; exit 1; fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A German locale (decimal comma) lets the tests prove that numbers in files and on the wire ignore it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  else
    echo "note: locale de_DE.UTF-8 missing; the locale tests will be skipped" >&2
  fi
fi
