#include "engine/dsp/samples/QRVSampleBase.h"

#include "engine/samples/QRVGlobalFormatManager.h"
#include "platform/QRVCheckedRegularFile.h"

#include <cmath>
#include <limits>

QRVSampleBase::QRVSampleBase (QRVGlobalFormatManager* formatManager) noexcept
    : mFormatManager (formatManager)
{
}

QRVSampleBase::~QRVSampleBase() = default;

int QRVSampleBase::loadFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.exists())
    {
        mIsLoaded = false;
        return FILE_MISSING;
    }

    if (mFormatManager == nullptr || mFormatManager->findFormatForFileExtension (file.getFileExtension()) == nullptr)
    {
        mIsLoaded = false;
        return UNKNOWN_EXTENSION;
    }

    mFile = file;
    mReader = _createReader();

    if (mReader != nullptr && ! _isUsable (*mReader))
        mReader.reset();

    if (mReader == nullptr)
    {
        mIsLoaded = false;
        return mFile.hasWriteAccess() ? UNREADABLE_WRITABLE : UNREADABLE_READ_ONLY;
    }

    mNumChannels = (int) mReader->numChannels;
    mLength = (int) mReader->lengthInSamples;
    mSampleRate = (float) mReader->sampleRate;
    readerInitialized();
    mIsLoaded = true;
    return LOADED;
}

std::unique_ptr<juce::AudioFormatReader> QRVSampleBase::_createReader() const
{
    // JUCE's stream opens the path in a way that waits for a writer when a pipe lies there, which
    // would hold this thread for ever: it opens the file checked to be a regular one instead.
    const QRVCheckedRegularFile checked (mFile);
    if (! checked.isRegular())
        return nullptr;

    const juce::File& opened = checked.getFileToOpen();

    for (auto* format : *mFormatManager)
    {
        if (! format->canHandleFile (mFile))
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (opened);
        if (stream->failedToOpen())
            continue;

        // The format deletes the stream when it fails; on success the reader owns it.
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }

    return nullptr;
}

bool QRVSampleBase::_isUsable (const juce::AudioFormatReader& reader)
{
    // The rate is kept as a float and divided by when resampling: it must stay finite and above 0
    // after narrowing, which also keeps the narrowing itself defined.
    const double rate = reader.sampleRate;
    const bool rateIsUsable = std::isfinite (rate)
                              && rate >= (double) std::numeric_limits<float>::min()
                              && rate <= (double) std::numeric_limits<float>::max();

    const bool lengthFits = reader.lengthInSamples >= 0
                            && reader.lengthInSamples <= (juce::int64) std::numeric_limits<int>::max();

    const bool hasChannels = reader.numChannels > 0
                             && reader.numChannels <= (unsigned int) std::numeric_limits<int>::max();

    return rateIsUsable && lengthFits && hasChannels;
}
