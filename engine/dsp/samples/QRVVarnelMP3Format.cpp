/*
 * Offers the standard MP3 decoder under this format's own name and file extensions, for files that
 * are unscrambled as they are read. createReaderFor hands the stream and the held decoder to the
 * shared helper, which gives back a reader or null.
 */
#include "engine/dsp/samples/QRVVarnelMP3Format.h"

#include "definitions/QRVVarnelFileExtensions.h"
#include "engine/dsp/samples/QRVVarnelFormatHelpers.h"

QRVVarnelMP3Format::QRVVarnelMP3Format()
    : juce::AudioFormat ("Varnel Audio Mp3", kVarnelMp3FileExtensions)
{
}

QRVVarnelMP3Format::~QRVVarnelMP3Format() = default;

juce::Array<int> QRVVarnelMP3Format::getPossibleSampleRates()
{
    // An empty list does not limit reading: the rate comes from the decoder's reader, and the
    // helper checks only that it is finite and above 0.
    return {};
}

juce::Array<int> QRVVarnelMP3Format::getPossibleBitDepths()
{
    return {};
}

bool QRVVarnelMP3Format::canDoStereo()
{
    return true;
}

bool QRVVarnelMP3Format::canDoMono()
{
    return true;
}

juce::AudioFormatReader* QRVVarnelMP3Format::createReaderFor (juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    // The format name serves only the log line that the helper writes when it refuses a rate.
    return QRVVarnelFormatHelpers::createUnscrambledReader (mMp3Format, getFormatName(), sourceStream,
                                                           deleteStreamIfOpeningFails);
}

juce::AudioFormatWriter* QRVVarnelMP3Format::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                             const juce::StringPairArray&, int)
{
    // Null means that no writer took the output stream, so it stays the caller's to delete.
    return nullptr;
}
