/*
 * Feeds two spectrum analysers in strict alternation, input side first, by means of one plain turn
 * flag that both feed methods share. Each method returns unless the flag names its side, then
 * hands the turn over. prepareToPlay applies the ranges again and gives the turn back to the
 * input.
 */
#include "engine/node/QRVNodeFrequencyAnalyzer.h"

QRVNodeFrequencyAnalyzer::QRVNodeFrequencyAnalyzer (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      mInputAnalyzer (std::make_unique<QRVFrequencyAnalyzer> (processorInterface)),
      mOutputAnalyzer (std::make_unique<QRVFrequencyAnalyzer> (processorInterface))
{
    for (auto* analyzer : { mInputAnalyzer.get(), mOutputAnalyzer.get() })
    {
        analyzer->setDbRange (mMinDb, mMaxDb);
        analyzer->setHzRange (mMinHz, mMaxHz, mDecades);
    }
}

QRVNodeFrequencyAnalyzer::~QRVNodeFrequencyAnalyzer() = default;

void QRVNodeFrequencyAnalyzer::prepareToPlay (double sampleRate)
{
    for (auto* analyzer : { mInputAnalyzer.get(), mOutputAnalyzer.get() })
    {
        analyzer->setDbRange (mMinDb, mMaxDb);
        analyzer->prepareToPlay (sampleRate);
        analyzer->setHzRange (mMinHz, mMaxHz, mDecades);
    }

    mFeedInputNext = true;
}

void QRVNodeFrequencyAnalyzer::feedInput (const float* left, const float* right, int numSamples) noexcept
{
    // If a block ends after feedInput, the next block's feedInput returns here and its feedOutput
    // takes the waiting turn; the block after that starts with the input again.
    if (! mFeedInputNext)
        return;

    if (mInputAnalyzer->isActive())
        mInputAnalyzer->getFIFO().processBlock (left, right, numSamples);

    mFeedInputNext = false;
}

void QRVNodeFrequencyAnalyzer::feedOutput (const float* left, const float* right, int numSamples) noexcept
{
    if (mFeedInputNext)
        return;

    if (mOutputAnalyzer->isActive())
        mOutputAnalyzer->getFIFO().processBlock (left, right, numSamples);

    mFeedInputNext = true;
}
