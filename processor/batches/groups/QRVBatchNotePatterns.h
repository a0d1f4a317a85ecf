#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    namespace QRVNoteHelpers
    {
        /** An upper-case note name with octave: letter, optional "#" or "B" (flat), octave -9..9
            with optional sign, e.g. "C#4", "EB-1". */
        const std::regex QRVNoteRegexPatternUppercase { "^([A-G])([#B])?([-+]?[0-9])$" };
        /** An upper-case note name without octave, e.g. "F#". */
        const std::regex QRVNoteNoOctaveRegexPatternUppercase { "^([A-G])([#B])?$" };
    }

    static inline void addNotePatterns (QRVBuildBatch& batch)
    {
        batch.add ("Note patterns", "QRVNoteHelpers::QRVNoteRegexPatternUppercase",
                   QRVNoteHelpers::QRVNoteRegexPatternUppercase);
        batch.add ("Note patterns", "QRVNoteHelpers::QRVNoteNoOctaveRegexPatternUppercase",
                   QRVNoteHelpers::QRVNoteNoOctaveRegexPatternUppercase);
    }
}
