#pragma once

/** What removing a depth modulation returns: its modulator and the depth range it had. */
struct QRVDepthModulationRecord
{
    int mDepthModulatorIndex = -1;
    float mDepthRange = 0.0f;
};
