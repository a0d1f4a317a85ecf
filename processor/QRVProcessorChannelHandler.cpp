/*
 * Picks one left and one right host channel from the enabled input buses, then points the work
 * channels either straight into the host's buffer or at an own buffer filled by copy or with
 * zeros; prepare has to size that buffer before the first mapInput.
 */
#include "processor/QRVProcessorChannelHandler.h"

QRVProcessorChannelHandler::QRVProcessorChannelHandler (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
}

void QRVProcessorChannelHandler::prepare (int maximumBlockSize)
{
    // At least one sample is kept, so a block size of 0 still gives valid channel pointers.
    mWorkBuffer.setSize (2, juce::jmax (1, maximumBlockSize), false, true, true);
}

void QRVProcessorChannelHandler::mapInput (const juce::AudioProcessor& processor,
                                           juce::AudioBuffer<float>& hostBuffer,
                                           int numSamples) noexcept
{
    int left = -1, right = -1;

    for (int busIndex = 0; busIndex < processor.getBusCount (true); ++busIndex)
    {
        const auto* bus = processor.getBus (true, busIndex);
        if (bus == nullptr || ! bus->isEnabled())
            continue;

        const auto layout = bus->getCurrentLayout();
        if (layout == juce::AudioChannelSet::mono())
        {
            // Equal indices fail the 0-and-1 test below, so mono is copied twice and each work
            // channel can be changed alone.
            left = right = bus->getChannelIndexInProcessBlockBuffer (0);
        }
        else if (layout == juce::AudioChannelSet::stereo())
        {
            left = bus->getChannelIndexInProcessBlockBuffer (0);
            right = bus->getChannelIndexInProcessBlockBuffer (1);
        }
    }

    const int hostChannels = hostBuffer.getNumChannels();
    // From here -1 means no source: with a one-channel buffer, a right index of 1 becomes -1 and
    // is zeroed.
    if (left >= hostChannels)
        left = -1;
    if (right >= hostChannels)
        right = -1;

    // Bounds the copy: 600 samples against a prepared 512 give 512.
    const int n = juce::jlimit (0, mWorkBuffer.getNumSamples(), numSamples);
    const bool silent = hostBuffer.hasBeenCleared();

    if (left == 0 && right == 1 && ! silent)
    {
        mWorkChannels = { hostBuffer.getWritePointer (0), hostBuffer.getWritePointer (1) };
        return;
    }

    mWorkChannels = { mWorkBuffer.getWritePointer (0), mWorkBuffer.getWritePointer (1) };

    for (const auto& [workChannel, hostChannel] : { std::pair { 0, left }, std::pair { 1, right } })
    {
        if (hostChannel < 0 || silent)
            mWorkBuffer.clear (workChannel, 0, n);
        else
            mWorkBuffer.copyFrom (workChannel, 0, hostBuffer, hostChannel, 0, n);
    }
}
