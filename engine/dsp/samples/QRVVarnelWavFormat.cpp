/*
 * Offers the standard WAV decoder under this format's own name and file extensions, for files that
 * are unscrambled as they are read. The work of createReaderFor is done by the shared helper,
 * which gets the held decoder and the stream.
 */
#include "engine/dsp/samples/QRVVarnelWavFormat.h"

#include "definitions/QRVVarnelFileExtensions.h"
#include "engine/dsp/samples/QRVVarnelFormatHelpers.h"

QRVVarnelWavFormat::QRVVarnelWavFormat()
    : juce::AudioFormat ("Varnel Audio Wav", kVarnelWavFileExtensions)
{
}

QRVVarnelWavFormat::~QRVVarnelWavFormat() = default;

juce::Array<int> QRVVarnelWavFormat::getPossibleSampleRates()
{
    // Reading is not held to this list: a file at another finite rate above 0 still gets its
    // reader from the helper.
    return { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
}

juce::Array<int> QRVVarnelWavFormat::getPossibleBitDepths()
{
    return { 8, 16, 24, 32 };
}

bool QRVVarnelWavFormat::canDoStereo()
{
    return true;
}

bool QRVVarnelWavFormat::canDoMono()
{
    return true;
}

juce::AudioFormatReader* QRVVarnelWavFormat::createReaderFor (juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    // QRVSampleBase recognises this class by dynamic_cast and holds its readers to the frame size
    // and frame count limits of plain WAV.
    return QRVVarnelFormatHelpers::createUnscrambledReader (mWavFormat, getFormatName(), sourceStream,
                                                           deleteStreamIfOpeningFails);
}

juce::AudioFormatWriter* QRVVarnelWavFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                             const juce::StringPairArray&, int)
{
    // Null means that no writer took the output stream, so it stays the caller's to delete.
    return nullptr;
}
