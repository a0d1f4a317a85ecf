#!/usr/bin/env bash
# Builds the plug-in in Release, installs the VST3 and LV2 bundles for this user, and starts the
# Standalone app when a display is available.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/ensure-packages.sh

BUILD_DIR=${TIRAVO_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Tiravo_VST3 Tiravo_LV2 Tiravo_Standalone

ARTEFACTS="$BUILD_DIR/Tiravo_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Tiravo.vst3" "$HOME/.lv2/Tiravo.lv2"
cp -R "$ARTEFACTS/VST3/Tiravo.vst3" "$HOME/.vst3/"
cp -R "$ARTEFACTS/LV2/Tiravo.lv2" "$HOME/.lv2/"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "Installed Tiravo.vst3 in $HOME/.vst3 and Tiravo.lv2 in $HOME/.lv2; starting the Standalone app."
    exec "$ARTEFACTS/Standalone/Tiravo"
else
    echo "No display: the plug-in is installed as $HOME/.vst3/Tiravo.vst3 and $HOME/.lv2/Tiravo.lv2."
fi
