#pragma once

#include "processor/batches/QRVBuildBatch.h"
// The arrows below are this batch's own glyphs, which the note-name group constructs; a batch
// includes that group first, so they exist before these texts are joined.
#include "processor/batches/groups/QRVBatchNoteNames.h"

namespace QRVBatchDefines
{
    /** The sample playhead's modes: once through, a forward loop, a loop forwards and back. */
    const juce::StringArray QRVPlayheadModeString {
        "One-Shot",
        "Loop " + QRVSpecialCharacters::RightArrow,
        "Loop " + QRVSpecialCharacters::RightArrow + " " + QRVSpecialCharacters::LeftArrow
    };

    static inline void addPlayheadModes (QRVBuildBatch& batch)
    {
        batch.add ("Playhead modes", "QRVPlayheadModeString", QRVPlayheadModeString);
    }
}
