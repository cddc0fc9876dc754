#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${ZANDEL_BUILD_DIR:-build-release}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --parallel "${ZANDEL_JOBS:-$(nproc)}" --target Zandel zandel_bridge
exec "$build_dir/bin/Zandel" "$@"
