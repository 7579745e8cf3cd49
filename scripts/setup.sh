#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12 packages only), then
# configures and builds Vyre in Release with two jobs. Safe to run again: it
# installs only what is missing and rebuilds only what changed. Arguments are
# passed on to the configure step (scripts/test.sh adds -DVYRE_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-multimedia-dev libxkbcommon-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libassimp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  locales
  clang libclang-rt-14-dev llvm-14
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

flock "${VYRE_BUILD_LOCK:-/tmp/vyre-build.lock}" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYRE_WERROR=OFF "$@"
flock "${VYRE_BUILD_LOCK:-/tmp/vyre-build.lock}" cmake --build build -j2
