#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/ensure-packages.sh

BUILD_DIR=${TIRAVO_BUILD_DIR:-build}
JOBS=$(nproc)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release ${TIRAVO_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j "$JOBS"

run_ctest=(ctest --test-dir "$BUILD_DIR" -j "$JOBS" --no-tests=error --output-on-failure)
# Tests that open windows or load the plug-in's editor need a display.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run_ctest[@]}"
else
    "${run_ctest[@]}"
fi
