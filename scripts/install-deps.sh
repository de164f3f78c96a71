#!/bin/bash
# Installs the Debian packages Orvell builds, runs and tests with. Idempotent:
# a second run only checks dpkg and costs seconds.
set -euo pipefail

PACKAGES=(
  build-essential cmake g++ clang libclang-rt-14-dev
  libgtest-dev libbenchmark-dev libicu-dev
  qtbase5-dev qtbase5-private-dev libqt5svg5-dev
  python3 python3-dev python3-matplotlib
  xvfb xauth x11-utils xdotool openbox imagemagick fonts-dejavu-core locales
  xdg-utils  # xdg-open: documents, reports and the shipped viewers
  calculix-ccx gmsh
  rapidjson-dev  # benchmarks only: bench_json5 compares the JSON5 parser with it
)

# One query for all: a dpkg call per package costs most of a minute on a
# busy machine.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "ii" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
