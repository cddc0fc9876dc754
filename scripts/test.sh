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

# The sanitizer lane: everything again with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a folder of its own, and the whole suite.
if [ "${ZANDEL_SKIP_SANITIZERS:-}" != 1 ]; then
  # intercept_tls_get_addr=0: this sanitizer runtime guesses the bounds of a
  # dynamic TLS block from a header glibc no longer writes, and its leak
  # check then reads a wild range and dies ("Tracer caught signal 11") on
  # threads of dlopen'ed libraries that are still alive at exit.
  asan_dir=${ZANDEL_ASAN_BUILD_DIR:-build-asan}
  root=$PWD
  cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZANDEL_WERROR=ON -DZANDEL_SANITIZE=ON \
    -DZANDEL_BUILD_BENCH=OFF >/dev/null
  cmake --build "$asan_dir" --parallel "$jobs"
  # Half as many tests at once: sanitized photo decoding needs several times the memory.
  (cd "$asan_dir" &&
    ASAN_OPTIONS=detect_stack_use_after_return=0:strict_string_checks=1:intercept_tls_get_addr=0 \
    LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp":print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(((jobs + 1) / 2))" --timeout 300)
fi

# A short run of every fuzz target (README: longer runs).
if [ "${ZANDEL_SKIP_FUZZ:-}" != 1 ]; then
  bash scripts/fuzz.sh "${ZANDEL_FUZZ_SECONDS:-20}"
fi
