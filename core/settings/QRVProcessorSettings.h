#pragma once

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>

class QRVProcessorInterface;

/** The per-instance processing settings: the tree "Global_Properties" that presets carry as their
    fifth section, the flags through which a preset load asks the audio callback to prepare again,
    and the tempo scale that the audio callback last applied.

    The tree is written on the message thread (preset loads); the flags are raised there and polled
    and cleared by the audio callback; mLastBPMScalar belongs to the audio callback alone.
*/
class QRVProcessorSettings
{
public:
    /** The tree with "OversamplingFactor" 0 and "InternalBlockSize" 5, both flags lowered. */
    explicit QRVProcessorSettings (QRVProcessorInterface* processorInterface);

    /** The host application's name for usage events: JUCE's description of a host it recognises,
        else "Unknown - " and the host executable's file name without extension, trimmed. */
    juce::String getHostTypeString() const;

    //==============================================================================
    /** int: the number of two-times oversampling stages. */
    inline static const juce::Identifier OVERSAMPLE_FACTOR_PROPERTY { "OversamplingFactor" };
    /** int: index into the internal block sizes 8, 16, 32, 64, 128, 256 (outside 0..5: 256). */
    inline static const juce::Identifier INTERNAL_BLOCK_SIZE { "InternalBlockSize" };

    static constexpr int defaultOversamplingFactor = 0;
    static constexpr int defaultInternalBlockSizeIndex = 5;

    //==============================================================================
    QRVProcessorInterface* const mProcessorInterface;
    juce::ValueTree mSettingsTree;
    /** Raised by a preset load that changed the setting; cleared by the audio callback. */
    std::atomic<bool> mOversamplingChanged { false };
    std::atomic<bool> mBlockSizeChanged { false };
    /** Audio thread only: the session tempo scale last applied; -1 before the first block. */
    float mLastBPMScalar = -1.0f;

    static_assert (std::atomic<bool>::is_always_lock_free);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorSettings)
};
