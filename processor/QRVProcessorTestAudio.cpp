/*
 * Loops a test sample over the processor's buffer in the standalone build. The sample arrives by
 * two paths: prepareToPlay loads it from the setting when none is held, and a change of the path
 * setting loads a replacement and swaps it in under the callback lock. Both resample it to the
 * last prepared rate before it plays. The audio thread reads the sample, the atomic play flag and
 * its own loop position, so _generateSimpleSample relies on its caller holding that lock.
 */
#include "processor/QRVProcessorTestAudio.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "engine/dsp/samples/QRVInMemorySample.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    bool isStandaloneProcessor (QRVProcessorInterface* processorInterface)
    {
        auto* processor = processorInterface != nullptr ? processorInterface->getProcessor() : nullptr;
        return processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    }
}

QRVProcessorTestAudio::QRVProcessorTestAudio (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      mIsStandalone (isStandaloneProcessor (processorInterface))
{
    if (! mIsStandalone)
        return;

    // Created before the listener is added, so that a settings change finds a sample object to
    // replace.
    mSample = std::make_unique<QRVInMemorySample> (mProcessorInterface->getGlobalFormatManager());

    if (auto* globalInfo = mProcessorInterface->getGlobalInfo())
        globalInfo->getGlobalValueTree().addListener (this);
}

QRVProcessorTestAudio::~QRVProcessorTestAudio()
{
    if (! mIsStandalone)
        return;

    if (auto* globalInfo = mProcessorInterface->getGlobalInfo())
        globalInfo->getGlobalValueTree().removeListener (this);
}

//==============================================================================
void QRVProcessorTestAudio::prepareToPlay (double sampleRate)
{
    if (! mIsStandalone)
        return;

    // Stored first, because _resampleToCurrentRate reads the rate from this member.
    mSampleRate = sampleRate;

    auto* globalInfo = mProcessorInterface->getGlobalInfo();
    mPlay = globalInfo != nullptr && globalInfo->getDevFeatureValue (PLAY_STANDALONE_TEST_SAMPLE_ID);

    // A sample already held is kept and only adapted to the new rate; the path setting is not read
    // again here.
    if (mSample->isLoaded() && mSample->getLength() > 0)
    {
        _resampleToCurrentRate (*mSample);
        return;
    }

    if (globalInfo == nullptr)
        return;

    const auto file = _existingFileAt (globalInfo->getSetting (STANDALONE_TEST_SAMPLE_PATH_ID, juce::String()).toString());

    if (file != juce::File() && mSample->loadFile (file) == QRVSampleBase::LOADED)
        _resampleToCurrentRate (*mSample);
}

void QRVProcessorTestAudio::_generateSimpleSample (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();

    if (! mIsStandalone || ! mPlay.load (std::memory_order_relaxed) || mSample == nullptr || ! mSample->isLoaded()
        || numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    const int length = mSample->getLength();
    if (length <= 0)
        return;

    const float* left = mSample->getLeftReadPointer();
    const float* right = mSample->getRightReadPointer();
    // Taking the write pointers also marks the buffer as not clear.
    float* out0 = buffer.getWritePointer (0);
    float* out1 = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    int phase = mPhase;

    for (int i = 0; i < numSamples;)
    {
        // Wraps at the loop's end, and also catches a position left over from a longer sample that
        // has since been swapped out.
        if (phase >= length)
            phase = 0;

        // Copies up to the end of the block or of the sample, whichever is nearer. With length
        // 1000, phase 900 and a block of 256, it copies 100 samples, wraps, copies 156 and leaves
        // the phase at 156.
        const int count = std::min (numSamples - i, length - phase);
        juce::FloatVectorOperations::copy (out0 + i, left + phase, count);

        // A one-channel buffer receives the left side alone; the right is not mixed in.
        if (out1 != nullptr)
            juce::FloatVectorOperations::copy (out1 + i, right + phase, count);

        i += count;
        phase += count;
    }

    mPhase = phase;
}

//==============================================================================
void QRVProcessorTestAudio::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == PLAY_STANDALONE_TEST_SAMPLE_ID)
    {
        mPlay = (bool) tree.getProperty (property, false);
        return;
    }

    if (property != STANDALONE_TEST_SAMPLE_PATH_ID || ! mIsStandalone)
        return;

    const auto file = _existingFileAt (tree.getProperty (property, juce::String()).toString());
    // An empty, relative or missing path leaves the current sample in place.
    if (file == juce::File())
        return;

    // Loaded and resampled before the lock, so the audio thread waits only for the exchange. A
    // file that cannot be read still replaces the old sample: nothing plays until a good one.
    auto sample = std::make_unique<QRVInMemorySample> (mProcessorInterface->getGlobalFormatManager());
    sample->loadFile (file);
    _resampleToCurrentRate (*sample);

    {
        // Keeps a block from running during the exchange, so the audio thread cannot hold read
        // pointers into the sample being replaced.
        const juce::ScopedLock lock (mProcessorInterface->getProcessor()->getCallbackLock());
        std::swap (mSample, sample);
    }

    // `sample` now holds the old one, freed here, outside the lock.
}

void QRVProcessorTestAudio::_resampleToCurrentRate (QRVInMemorySample& sample) const
{
    // Still 0 before the first prepareToPlay. A sample loaded that early is left as it is here,
    // and prepareToPlay resamples it once the rate is known.
    const double rate = mSampleRate.load();

    // The narrowing to float must stay defined; the sample refuses anything not above 0.
    if (std::isfinite (rate) && rate > 0.0 && rate <= (double) std::numeric_limits<float>::max())
        sample.resampleInternal ((float) rate);
}

juce::File QRVProcessorTestAudio::_existingFileAt (const juce::String& path)
{
    // A relative path names no file here (and juce::File would take it from the working folder).
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    // A folder or a missing file gives an empty File, which both callers take as nothing to load.
    return file.existsAsFile() ? file : juce::File();
}
