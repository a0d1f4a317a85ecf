/*
 * Sizes the per-voice vectors once, at construction, and returns them to the unset state on
 * request.
 */
#include "engine/node/QRVNodeHandler_VoicedMods.h"

#include <algorithm>

QRVNodeHandler_VoicedMods::QRVNodeHandler_VoicedMods (QRVProcessorNodeBase& node, int numVoices)
    : mNode (node),
      mNumVoices (std::max (0, numVoices)),
      mVoiceValues ((size_t) mNumVoices, RESET_VALUE),
      mVoiceTargets ((size_t) mNumVoices, RESET_VALUE)
{
    // clear() keeps this capacity, so up to mNumVoices entries fit later without allocating.
    mActiveVoices.reserve ((size_t) mNumVoices);
}

void QRVNodeHandler_VoicedMods::resetVoices()
{
    if (mNumVoices <= 0)
        return;

    mActiveVoices.clear();
    std::fill (mVoiceValues.begin(), mVoiceValues.end(), RESET_VALUE);
    std::fill (mVoiceTargets.begin(), mVoiceTargets.end(), RESET_VALUE);

    // Runs last, so the callback already sees the cleared voices.
    if (onReset)
        onReset();
}
