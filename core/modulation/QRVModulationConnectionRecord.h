#pragma once

#include "core/modulation/QRVDepthModulationRecord.h"

/** What removing a modulation assignment returns: the assignment's settings as they were. */
struct QRVModulationConnectionRecord
{
    bool mRemoved = false;
    int mModulatorIndex = -1;
    int mParameterIndex = -1;
    float mAmount = 0.0f;
    bool mBypassed = false;
    bool mBiPolar = false;
    float mRemapSkew = 0.0f;
    QRVDepthModulationRecord mDepthModulation;
    bool mHadDepthModulation = false;
};
