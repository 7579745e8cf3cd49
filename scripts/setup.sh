#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12 packages only), then
# configures and builds Vyre in Release with two jobs into build/. Safe to run
# again: it installs only what is missing and rebuilds only what changed.
#
# scripts/run.sh and scripts/test.sh share build/ and configure it the same
# way, so running one after the other rebuilds nothing that did not change.
# (Warnings-as-errors is the test command's own build, build-asan/; see
# scripts/sanitize.sh.) Compiles go through ccache, so a fresh clone on a
# machine that built Vyre before takes its objects from the cache.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-multimedia-dev libxkbcommon-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libassimp-dev
  qt6-charts-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libtoml11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core openbox
  locales
  clang libclang-rt-14-dev llvm-14
  ccache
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

# Paths below the source folder are hashed relative to it, so clones in other
# folders share the cache.
export CCACHE_BASEDIR="$PWD"
flock "${VYRE_BUILD_LOCK:-/tmp/vyre-build.lock}" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVYRE_WERROR=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
flock "${VYRE_BUILD_LOCK:-/tmp/vyre-build.lock}" cmake --build build -j2
