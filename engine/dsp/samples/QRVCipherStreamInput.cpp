/*
 * Forwards each stream call to the wrapped source and decodes in place what a read delivers. The
 * key does not depend on the position, so a seek only has to move the source.
 */
#include "engine/dsp/samples/QRVCipherStreamInput.h"

QRVCipherStreamInput::QRVCipherStreamInput (juce::InputStream* source, bool deleteSourceWhenDeleted) noexcept
    : mDeleteSource (deleteSourceWhenDeleted),
      mSource (source)
{
}

// Without the delete flag the source stays the caller's to free.
QRVCipherStreamInput::~QRVCipherStreamInput()
{
    if (mDeleteSource && mSource != nullptr)
        delete mSource;
}

int QRVCipherStreamInput::read (void* destBuffer, int maxBytesToRead)
{
    const int count = mSource->read (destBuffer, maxBytesToRead);

    // A negative count converted to size_t would become a huge length, so it must not reach
    // applyCipher.
    if (count > 0)
        applyCipher (destBuffer, (size_t) count);

    return count;
}

juce::int64 QRVCipherStreamInput::getTotalLength()
{
    return mSource->getTotalLength();
}

bool QRVCipherStreamInput::isExhausted()
{
    return mSource->isExhausted();
}

juce::int64 QRVCipherStreamInput::getPosition()
{
    return mSource->getPosition();
}

bool QRVCipherStreamInput::setPosition (juce::int64 newPosition)
{
    return mSource->setPosition (newPosition);
}

void QRVCipherStreamInput::applyCipher (void* data, size_t numBytes) noexcept
{
    auto* bytes = static_cast<juce::uint8*> (data);

    for (size_t i = 0; i < numBytes; ++i)
        bytes[i] ^= kCipherKey;
}
