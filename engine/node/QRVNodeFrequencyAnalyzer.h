#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"

#include <memory>

/** The effect node's two spectrum analysers, one for its input and one for its output, and the
    ranges they draw.

    Both analysers are created once, with the node, and live as long as it does: the editor may
    hold on to them between preparations, and creating or destroying one (which starts or stops
    its thread) never happens on the audio thread. A new preparation only resizes them.

    The audio thread feeds the input analyser, then the output analyser, once each per block; the
    turn flag keeps that order even when a block is cut short. */
class QRVNodeFrequencyAnalyzer : public QRVProcessorAccess
{
public:
    /** Creates both analysers (threads not started). Message thread; allocates. */
    explicit QRVNodeFrequencyAnalyzer (QRVProcessorInterface* processorInterface);
    /** Stops and deletes both analysers. Message thread. */
    ~QRVNodeFrequencyAnalyzer();

    /** Resizes both analysers for a rate and gives them the holder's ranges. Not on the audio
        thread; the caller keeps FIFO writes out (the node holds its callback lock). */
    void prepareToPlay (double sampleRate);

    /** Each feeds its analyser when it is that side's turn and passes the turn on; an inactive
        analyser is skipped but the turn still passes. Audio thread; never allocates. */
    void feedInput (const float* left, const float* right, int numSamples) noexcept;
    void feedOutput (const float* left, const float* right, int numSamples) noexcept;

    QRVFrequencyAnalyzer& getInputAnalyzer() const noexcept  { return *mInputAnalyzer; }
    QRVFrequencyAnalyzer& getOutputAnalyzer() const noexcept { return *mOutputAnalyzer; }
    bool isInputFedNext() const noexcept { return mFeedInputNext; }

    const float mMinHz = 10.0f;
    const float mMaxHz = 22000.0f;
    const float mDecades = 3.0f;
    const float mMinDb = -96.0f;
    const float mMaxDb = 6.0f;

private:
    bool mFeedInputNext = true;
    std::unique_ptr<QRVFrequencyAnalyzer> mInputAnalyzer;
    std::unique_ptr<QRVFrequencyAnalyzer> mOutputAnalyzer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVNodeFrequencyAnalyzer)
};
