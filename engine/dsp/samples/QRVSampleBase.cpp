#include "engine/dsp/samples/QRVSampleBase.h"

#include "core/logging/QRVCoreLogSeam.h"
#include "engine/dsp/samples/QRVVarnelWavFormat.h"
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
    {
        QRVCoreLogSeam::write (nullptr, 3, "Sample " + mFile.getFullPathName() + " refused: its header states "
                                               + juce::String (mReader->numChannels) + " channels of "
                                               + juce::String (mReader->lengthInSamples) + " frames at "
                                               + juce::String (mReader->sampleRate) + " Hz");
        mReader.reset();
    }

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
        if (auto* made = format->createReaderFor (stream.release(), true))
        {
            std::unique_ptr<juce::AudioFormatReader> reader (made);
            if (! _storesWholeFrames (*format))
                return reader;

            if (_getFrameBytes (*reader) > juceWholeFrameReadBlockBytes)
            {
                QRVCoreLogSeam::write (nullptr, 3, "Sample " + mFile.getFullPathName() + " refused: a frame of its "
                                                       + juce::String (reader->numChannels) + " channels takes "
                                                       + juce::String (_getFrameBytes (*reader)) + " bytes, more than "
                                                       + juce::String (juceWholeFrameReadBlockBytes) + " are read at once");
                continue;
            }

            _limitToFramesTheFileHolds (*reader);
            return reader;
        }
    }

    return nullptr;
}

bool QRVSampleBase::_storesWholeFrames (juce::AudioFormat& format)
{
    // JUCE's WAV and AIFF readers; the maker's scrambled WAV uses the former.
    return dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr || dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr
           || dynamic_cast<QRVVarnelWavFormat*> (&format) != nullptr;
}

juce::int64 QRVSampleBase::_getFrameBytes (const juce::AudioFormatReader& reader)
{
    // As those readers count it from the header's fields.
    return (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
}

void QRVSampleBase::_limitToFramesTheFileHolds (juce::AudioFormatReader& reader) const
{
    // JUCE's WAV and AIFF readers take the frame count their header states, a 32-bit count (RF64's
    // 64-bit) never compared with the file: a file of a few hundred bytes may state billions of
    // frames, which the sample would allocate, clear and play as silence. These formats store
    // every frame whole, in at least the bytes counted here (the readers' own count, or more), so
    // no more frames than this can be in the file.
    if (reader.input == nullptr)
        return;

    const auto frameBytes = _getFrameBytes (reader);
    const auto fileBytes = reader.input->getTotalLength();
    if (frameBytes <= 0 || fileBytes < 0)
        return;

    const auto framesHeld = fileBytes / frameBytes;
    if (reader.lengthInSamples <= framesHeld)
        return;

    QRVCoreLogSeam::write (nullptr, 3, "Sample " + mFile.getFullPathName() + ": its header states "
                                           + juce::String (reader.lengthInSamples) + " frames; its "
                                           + juce::String (fileBytes) + " bytes hold at most "
                                           + juce::String (framesHeld) + ", which are read");
    reader.lengthInSamples = framesHeld;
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

    // Decoded whole, every channel as 32-bit floats: a compressed format may state any length
    // whatever its size, so the data is bounded rather than allocated as stated.
    const bool dataFits = hasChannels && lengthFits
                          && (std::size_t) reader.lengthInSamples <= maximumDecodedBytes / sizeof (float) / reader.numChannels;

    return rateIsUsable && lengthFits && hasChannels && dataFits;
}
