#pragma once

#include <juce_core/juce_core.h>

/** An input stream that unscrambles the maker's sample files on the fly: every byte of such a file
    is a byte of an ordinary WAV or MP3 file combined by exclusive-or with one fixed byte, the same
    at every position. Lengths and positions are those of the wrapped stream, and seeking needs no
    state; applying the same operation again restores the stored bytes.

    Used by one thread at a time, like any juce::InputStream. */
class QRVCipherStreamInput : public juce::InputStream
{
public:
    /** The byte every stored byte is combined with. */
    static constexpr juce::uint8 kCipherKey = 0xA7;

    /** Wraps `source`; deletes it with the wrapper when `deleteSourceWhenDeleted` is set. */
    QRVCipherStreamInput (juce::InputStream* source, bool deleteSourceWhenDeleted) noexcept;
    ~QRVCipherStreamInput() override;

    /** Reads from the source and unscrambles exactly the bytes it returned; a count of 0 or less is
        returned unchanged and leaves the destination untouched. */
    int read (void* destBuffer, int maxBytesToRead) override;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

    /** Combines `numBytes` bytes with the key in place: scrambles plain data and unscrambles stored
        data alike. */
    static void applyCipher (void* data, size_t numBytes) noexcept;

private:
    bool mDeleteSource;
    juce::InputStream* mSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVCipherStreamInput)
};
