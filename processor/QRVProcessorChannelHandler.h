#pragma once

#include "core/locator/QRVProcessorAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** Maps the host's input buses onto the fixed stereo pair the processor works on: a mono bus feeds
    both work channels, a stereo bus its left and right. The work buffer is sized in prepare and
    only written on the audio thread. */
class QRVProcessorChannelHandler : public QRVProcessorAccess
{
public:
    explicit QRVProcessorChannelHandler (QRVProcessorInterface* processorInterface);

    /** Two channels of maximumBlockSize samples; storage is kept when the size is unchanged. */
    void prepare (int maximumBlockSize);

    /** Maps the host input onto the work channels for numSamples (at most the prepared size):
        the last enabled mono or stereo input bus decides which host channels are left and right;
        a missing channel, or a host buffer flagged clear, gives zeros. When the host's left and
        right are its channels 0 and 1, those are the work channels themselves (the block is
        worked on where the host's output goes, with no copy); otherwise the work buffer's, with
        the input copied in. Audio thread; allocates nothing. */
    void mapInput (const juce::AudioProcessor& processor, juce::AudioBuffer<float>& hostBuffer, int numSamples) noexcept;

    /** The two work channels of the last mapInput. */
    float* const* getWorkChannels() noexcept { return mWorkChannels.data(); }
    juce::AudioBuffer<float>& getWorkBuffer() noexcept { return mWorkBuffer; }
    int getPreparedBlockSize() const noexcept { return mWorkBuffer.getNumSamples(); }

    const juce::String mInputBusName { "Input" };
    const juce::String mSidechainBusName { "Sidechain" };
    const juce::String mOutputBusName { "Output" };

private:
    juce::AudioBuffer<float> mWorkBuffer;
    std::array<float*, 2> mWorkChannels {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorChannelHandler)
};
