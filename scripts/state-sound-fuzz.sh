#!/usr/bin/env bash
# A long run of the state sound fuzz test (tests/processor/QRVStateSoundFuzzTest.cpp) by hand, in
# slices at low priority. A slice whose process dies (a crash, or the test's own watchdog on a
# state that hangs) is noted with the state it was on and goes on from the next state.
#
#   scripts/state-sound-fuzz.sh [states] [slices] [out folder] [test binary]
#
# Each slice leaves silent.txt (every silent channel, its kind, and the states of the faults) and
# summary.txt (the counts) in its own folder below the out folder.
set -u

states=${1:-20000}
slices=${2:-2}
out=${3:-/tmp/tiravo-state-sound-fuzz}
binary=${4:-build/tests/tiravo_processor_tests}
filter='StateSoundFuzz.RandomAndDamaged*'

mkdir -p "$out"
: > "$out/crashes.txt"

run_slice() {
    local slice=$1 first=$2 last=$3 part=0
    while [ "$first" -lt "$last" ]; do
        local folder="$out/slice$slice-$part"
        rm -rf "$folder"
        TIRAVO_FUZZ_FIRST=$first TIRAVO_FUZZ_STATES=$((last - first)) TIRAVO_FUZZ_OUT=$folder \
            nice -n 19 "$binary" --gtest_filter="$filter" > "$folder.log" 2>&1
        if [ -f "$folder/summary.txt" ]; then
            return
        fi
        local at
        at=$(cat "$folder/progress" 2>/dev/null || echo "$first")
        echo "state $at: the process ended without a summary (see $folder.log)" >> "$out/crashes.txt"
        first=$((at + 1))
        part=$((part + 1))
    done
}

per=$(( (states + slices - 1) / slices ))
for ((slice = 0; slice < slices; ++slice)); do
    first=$((slice * per))
    last=$(( first + per < states ? first + per : states ))
    run_slice "$slice" "$first" "$last" &
done
wait

cat "$out"/slice*/summary.txt
echo "crashes and hangs: $(wc -l < "$out/crashes.txt")"
cat "$out/crashes.txt"
