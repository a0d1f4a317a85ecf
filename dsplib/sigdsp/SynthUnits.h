#pragma once

// The synthesis units of sigdsp: small stateful classes that process caller-owned float blocks.
//
// Conventions they share:
// - Update takes caller-owned arrays and a count n and writes n results; no unit keeps a pointer to
//   a block.
// - Controls (frequency, amount, width, resonance) are floats in [0, 1], clamped.
// - A ramp factor c moves each smoothed quantity linearly by (target - present) x c per sample: with
//   c = 1/n it arrives at the end of the block, with c = 0 it stays.
// - Oscillator phases are 32-bit wrap-around accumulators, 2^32 to a cycle; pm arrays add a phase
//   offset per sample in the same units.
// - The units with a process-wide table (SampleOsc, ChambFilter, MoogFilter, FMOsc, VAOsc) build it
//   in their first constructor and free it in their last destructor under a lock of their type, so
//   instances may be created and destroyed on any thread. Update never locks or allocates; one
//   instance belongs to one thread at a time.

#include "dsplib/sigdsp/synth/AudioToPM.h"
#include "dsplib/sigdsp/synth/Amp.h"
#include "dsplib/sigdsp/synth/ChambFilter.h"
#include "dsplib/sigdsp/synth/Delay.h"
#include "dsplib/sigdsp/synth/Envelope.h"
#include "dsplib/sigdsp/synth/FMOsc.h"
#include "dsplib/sigdsp/synth/Highpass1.h"
#include "dsplib/sigdsp/synth/Hilbert.h"
#include "dsplib/sigdsp/synth/Lowpass1.h"
#include "dsplib/sigdsp/synth/MoogFilter.h"
#include "dsplib/sigdsp/synth/Noise.h"
#include "dsplib/sigdsp/synth/RawSawOsc.h"
#include "dsplib/sigdsp/synth/RingMod.h"
#include "dsplib/sigdsp/synth/SampleOsc.h"
#include "dsplib/sigdsp/synth/VAOsc.h"
#include "dsplib/sigdsp/synth/VarDelay.h"
#include "dsplib/sigdsp/synth/WaveOsc.h"
