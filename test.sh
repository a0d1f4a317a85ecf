#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs every test through CTest.
# With TIRAVO_TSAN=1 it then also builds the framework tests with ThreadSanitizer in a build
# directory of their own (TIRAVO_TSAN_BUILD_DIR, default build-tsan) and runs the tests labelled
# "tsan" there: the hand-over between the audio thread and worker threads.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/ensure-packages.sh

BUILD_DIR=${TIRAVO_BUILD_DIR:-build}
JOBS=$(nproc)

# Tests that open windows or load the plug-in's editor need a display.
run_with_display() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        "$@"
    fi
}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release ${TIRAVO_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j "$JOBS"

run_with_display ctest --test-dir "$BUILD_DIR" -j "$JOBS" --no-tests=error --output-on-failure

if [ "${TIRAVO_TSAN:-0}" = "1" ]; then
    TSAN_DIR=${TIRAVO_TSAN_BUILD_DIR:-build-tsan}
    cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRAVO_TSAN=ON ${TIRAVO_CMAKE_ARGS:-}
    cmake --build "$TSAN_DIR" -j "$JOBS" --target tiravo_tests
    run_with_display ctest --test-dir "$TSAN_DIR" -L tsan --no-tests=error --output-on-failure
fi
