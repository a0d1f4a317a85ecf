#pragma once

#include "processor/batches/QRVBuildBatch.h"
// The direction arrows are this batch's own glyphs, constructed by the note-name group before.
#include "processor/batches/groups/QRVBatchNoteNames.h"

namespace QRVBatchDefines
{
    /** Which way a grain plays: forwards, backwards, or at random. */
    const juce::StringArray QRVGrainOscGrainDirectionStrings {
        QRVSpecialCharacters::RightArrow,
        QRVSpecialCharacters::LeftArrow,
        "Random"
    };

    /** The grain oscillator's per-tick layer modes. */
    const juce::StringArray QRVGrainPerTickLayerModeStrings { "Even", "Trigger", "Random", "Waves", "Strike" };

    static inline void addGrainOscillatorNames (QRVBuildBatch& batch)
    {
        batch.add ("Grain oscillator names", "QRVGrainOscGrainDirectionStrings", QRVGrainOscGrainDirectionStrings);
        batch.add ("Grain oscillator names", "QRVGrainPerTickLayerModeStrings", QRVGrainPerTickLayerModeStrings);
    }
}
