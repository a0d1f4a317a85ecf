#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs every test through CTest.
# With TIRAVO_TSAN=1 it then also builds the framework tests with ThreadSanitizer in a build
# directory of their own (TIRAVO_TSAN_BUILD_DIR, default build-tsan) and runs the tests labelled
# "tsan" there: the hand-over between the audio thread and worker threads.
# With TIRAVO_ASAN=1 it then also builds everything with AddressSanitizer and UBSan in a build
# directory of their own (TIRAVO_ASAN_BUILD_DIR, default build-asan), the plug-in bundles that the
# host tests load included, and runs every test there. Any report fails the test that caused it;
# tests/sanitizers/lsan.supp names the leaks that are not ours (JUCE's LV2 hosting, the X server
# connection) and tests/sanitizers/ubsan.supp the undefined behaviour a test causes on purpose.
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

# The view and host tests drive real windows with real timing (double clicks, menus, fades): on a
# loaded machine one can miss its moment, so a failed test gets one more run, and fails only twice.
run_with_display ctest --test-dir "$BUILD_DIR" -j "$JOBS" --no-tests=error --output-on-failure --repeat until-pass:2

if [ "${TIRAVO_TSAN:-0}" = "1" ]; then
    TSAN_DIR=${TIRAVO_TSAN_BUILD_DIR:-build-tsan}
    cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRAVO_TSAN=ON ${TIRAVO_CMAKE_ARGS:-}
    cmake --build "$TSAN_DIR" -j "$JOBS" --target tiravo_tests
    run_with_display ctest --test-dir "$TSAN_DIR" -L tsan --no-tests=error --output-on-failure
fi

if [ "${TIRAVO_ASAN:-0}" = "1" ]; then
    ASAN_DIR=${TIRAVO_ASAN_BUILD_DIR:-build-asan}
    # The crash handler's tests end child processes with real signals and check how they died:
    # AddressSanitizer leaves fatal signals to the process (its checks of memory do not need them).
    # The build needs the suppressions too: JUCE's LV2 helper loads the instrumented plug-in to
    # write its description, and builds an instance there.
    # LeakSanitizer takes each thread's dynamic TLS blocks from its own record of __tls_get_addr,
    # which with this glibc can hold a block at a bogus address (seen: 0x1e1a): its tracer then
    # crashes while scanning (signal 11, after the test has passed), in the hosted-editor tests
    # that load the plug-in beside the host's own JUCE. Without the record it leaves dynamic TLS
    # blocks unscanned (static TLS, stacks and the heap are scanned as before): a pointer kept only
    # in such a block would be named a leak, and no test shows one.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:intercept_tls_get_addr=0"
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp"
    cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRAVO_ASAN=ON ${TIRAVO_CMAKE_ARGS:-}
    cmake --build "$ASAN_DIR" -j "$JOBS"
    run_with_display ctest --test-dir "$ASAN_DIR" -j "$JOBS" --no-tests=error --output-on-failure
fi
