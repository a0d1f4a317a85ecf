#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"

#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/synth/SynthNoiseTable.h"

namespace sigdsp::synth
{
Dither::Dither()
{
    // |u| + 0.9 with the odd entries negated, then + 1.1: even entries 2 + |u|, odd ones 0.2 - |u|,
    // both scaled far below audibility but above the subnormal range.
    BlockOps::unoise (mValues, 16);
    BlockOps::abs (mValues, 16);
    BlockOps::add (mValues, 0.9f, 16);
    BlockOps::cpxconj (mValues, 8);
    BlockOps::add (mValues, 1.1f, 16);
    BlockOps::mul (mValues, 5e-16f, 16);
}

void fillNoiseTable (float* table)
{
    BlockOps::unoise (table, noiseTableSize);
    NoiseShaper shaper;
    for (int i = 0; i < noiseTableSize; ++i)
        table[i] = shaper.process (table[i]);
    BlockOps::mul (table, 3.0000001e-15f, noiseTableSize);
}
} // namespace sigdsp::synth
