#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <memory>

class QRVGlobalFormatManager;

/** An audio file opened through the instance's audio format manager: finds the format and a reader
    for the file and fills in its layout; what becomes of the data is up to the derived class
    (readerInitialized).

    Loaded and unloaded state: loadFile moves to loaded only when it returns LOADED, and to unloaded
    on every other result. Readers of the data use it only while isLoaded() holds.

    No lock: loaded on the thread of its caller, never the audio thread. Owners hold the concrete
    type, so the destructor is protected and not virtual. */
class QRVSampleBase
{
public:
    /** Results of loadFile. */
    enum LoadResult
    {
        /** A reader was made and the data read. */
        LOADED = 0,
        /** A format claims the extension, but none could read the file, which is read-only. */
        UNREADABLE_READ_ONLY = 1,
        /** The path is empty or nothing exists at it. */
        FILE_MISSING = 2,
        /** No registered format lists the file's extension. */
        UNKNOWN_EXTENSION = 3,
        /** As UNREADABLE_READ_ONLY, but the file is writable. */
        UNREADABLE_WRITABLE = 4
    };

    /** The most data a sample decodes, as 32-bit floats of every channel: some 50 minutes of
        stereo at 44.1 kHz. */
    static constexpr std::size_t maximumDecodedBytes = std::size_t (1) << 30;

    /** `formatManager` is not owned and must outlive the sample. */
    explicit QRVSampleBase (QRVGlobalFormatManager* formatManager) noexcept;

    QRVSampleBase (const QRVSampleBase&) = delete;
    QRVSampleBase& operator= (const QRVSampleBase&) = delete;

    /** Opens the file through the first format (in registration order) that lists its extension
        and yields a reader, and hands the data to readerInitialized. A reader whose sample rate is
        not a finite value above 0 (as a float), whose length does not fit 32 bits, that has no
        channel or whose data would pass maximumDecodedBytes counts as no reader: such a file is
        unreadable, never divided by nor allocated. A WAV or AIFF file whose header states more
        frames than its bytes can hold gives the frames it can hold (logged); one whose frame is
        larger than JUCE's reader reads at once is unreadable (logged).

        On FILE_MISSING and UNKNOWN_EXTENSION nothing but the loaded state changes; on the two
        unreadable results the file is stored and the reader dropped, while the data of an earlier
        load stays in memory unused. Returns a LoadResult. */
    int loadFile (const juce::File& file);

    bool isLoaded() const noexcept { return mIsLoaded; }
    /** Length in sample frames at the current sample rate. */
    int getLength() const noexcept { return mLength; }
    int getNumChannels() const noexcept { return mNumChannels; }
    /** The current sample rate in Hz. */
    float getSampleRate() const noexcept { return mSampleRate; }
    const juce::File& getFile() const noexcept { return mFile; }
    /** The reader of the last load; null after a load that found none. */
    juce::AudioFormatReader* getReader() const noexcept { return mReader.get(); }

protected:
    ~QRVSampleBase();

    /** Called by loadFile once a usable reader is in place and the layout fields are filled. */
    virtual void readerInitialized() = 0;

    int mLength = 0;
    QRVGlobalFormatManager* const mFormatManager;
    int mNumChannels = 0;
    float mSampleRate = 0.0f;
    juce::File mFile;
    bool mIsLoaded = false;
    std::unique_ptr<juce::AudioFormatReader> mReader;

private:
    std::unique_ptr<juce::AudioFormatReader> _createReader() const;
    /** JUCE's WAV and AIFF readers read through a block of this many bytes, a whole number of
        frames at a time: a larger frame never advances the read, which then goes round for ever. */
    static constexpr juce::int64 juceWholeFrameReadBlockBytes = 480 * 3 * 4;

    static bool _storesWholeFrames (juce::AudioFormat& format);
    static juce::int64 _getFrameBytes (const juce::AudioFormatReader& reader);
    void _limitToFramesTheFileHolds (juce::AudioFormatReader& reader) const;
    static bool _isUsable (const juce::AudioFormatReader& reader);
};
