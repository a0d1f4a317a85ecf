#include "engine/dsp/samples/QRVVarnelFormatHelpers.h"

#include <cmath>
#include <memory>

#include "core/logging/QRVCoreLogSeam.h"
#include "engine/dsp/samples/QRVCipherStreamInput.h"

namespace QRVVarnelFormatHelpers
{
    namespace
    {
        void _log (const juce::String& message)
        {
            QRVCoreLogSeam::write (nullptr, 3, message);
        }
    }

    juce::AudioFormatReader* createUnscrambledReader (juce::AudioFormat& decoder, const juce::String& formatName,
                                                      juce::InputStream* source, bool deleteStreamIfOpeningFails)
    {
        if (source == nullptr)
            return nullptr;

        // The decoder always deletes the wrapper when it fails (the wrapper itself deletes the
        // source only when asked to), so no wrapper is left behind whatever the flag.
        auto* cipher = new QRVCipherStreamInput (source, deleteStreamIfOpeningFails);
        std::unique_ptr<juce::AudioFormatReader> reader (decoder.createReaderFor (cipher, true));

        if (reader == nullptr)
            return nullptr;

        if (! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0)
        {
            _log (formatName + ": refused a file whose sample rate is " + juce::String (reader->sampleRate));
            return nullptr;
        }

        return reader.release();
    }
}
