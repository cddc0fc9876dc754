#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${ZANDEL_JOBS:-$(nproc)}
# Compiler-cache hits across checkouts in different folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

build_dir=${ZANDEL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZANDEL_WERROR=ON >/dev/null
cmake --build "$build_dir" --parallel "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 120

# The Windows lane: the Qt-free Windows code cross-compiled with mingw-w64
# (-Werror), its tests run under Wine.
win32_dir=${ZANDEL_WIN32_BUILD_DIR:-build-win32}
cmake -S cmake/win32_lane -B "$win32_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$win32_dir" --parallel "$jobs"
ctest --test-dir "$win32_dir" -L win32 --output-on-failure --timeout 300
