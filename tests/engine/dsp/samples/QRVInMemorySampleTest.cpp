// In-memory samples on real files in a temporary folder: load codes, channel layouts, the maker's
// scrambled formats, rates that must not be divided by, and offline resampling measured against
// analytic sines.

#include "engine/dsp/samples/QRVInMemorySample.h"
#include "engine/dsp/samples/QRVWavTestFiles.h"
#include "engine/samples/QRVGlobalFormatManager.h"
#include "support/QRVDeadlockGuard.h"
#include "support/QRVTestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace QRVInMemorySampleTest
{
namespace
{

namespace Wav = QRVWavTestFiles;

namespace
{
    /** A format for ".fixed" files that reports whatever layout it was given, as a damaged header
        could, and reads silence. */
    class FixedLayoutFormat : public juce::AudioFormat
    {
    public:
        FixedLayoutFormat (double rate, juce::int64 length, unsigned int channels)
            : juce::AudioFormat ("Fixed layout", ".fixed"), mRate (rate), mLength (length), mChannels (channels)
        {
        }

        juce::Array<int> getPossibleSampleRates() override { return {}; }
        juce::Array<int> getPossibleBitDepths() override { return {}; }
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool) override
        {
            struct Reader : juce::AudioFormatReader
            {
                Reader (juce::InputStream* in, double rate, juce::int64 length, unsigned int channels)
                    : juce::AudioFormatReader (in, "Fixed layout")
                {
                    sampleRate = rate;
                    lengthInSamples = length;
                    numChannels = channels;
                    bitsPerSample = 32;
                    usesFloatingPointData = true;
                }

                bool readSamples (int* const* dest, int numDestChannels, int startOffset, juce::int64, int numSamples) override
                {
                    for (int channel = 0; channel < numDestChannels; ++channel)
                        if (dest[channel] != nullptr)
                            std::fill (dest[channel] + startOffset, dest[channel] + startOffset + numSamples, 0);
                    return true;
                }
            };

            return new Reader (stream, mRate, mLength, mChannels);
        }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override
        {
            return nullptr;
        }

    private:
        double mRate;
        juce::int64 mLength;
        unsigned int mChannels;
    };

    class InMemorySample : public ::testing::Test
    {
    protected:
        juce::File file (const juce::String& name) const { return mHome.getRoot().getChildFile (name); }

        /** A stereo file of `length` frames: a 1 kHz sine left, a 1 kHz cosine right. */
        juce::File writeSineFile (const juce::String& name, int length, double rate) const
        {
            const auto result = file (name);
            EXPECT_TRUE (Wav::write (result, { Wav::sine (length, 1000.0, rate),
                                               Wav::sine (length, 1000.0, rate, juce::MathConstants<double>::halfPi) },
                                     rate));
            return result;
        }

        static std::vector<float> channelOf (const float* data, int length)
        {
            return std::vector<float> (data, data + length);
        }

        QRVTemporaryDataHome mHome;
        QRVGlobalFormatManager mFormats;
    };
}

//==============================================================================
TEST_F (InMemorySample, LoadCodesForMissingUnknownAndUnreadableFiles)
{
    ASSERT_TRUE (file ("notes.xyz").replaceWithText ("not audio"));
    ASSERT_TRUE (file ("no_extension").replaceWithText ("not audio"));
    ASSERT_TRUE (file ("text.wav").replaceWithText ("RIFF? no, just text"));
    ASSERT_TRUE (file ("folder.wav").createDirectory());
    ASSERT_TRUE (Wav::write (file ("plain.va_wav"), { Wav::ramp (100) }, 44100.0));

    struct Case { juce::File file; int code; };

    for (const auto& c : { Case { juce::File(), QRVSampleBase::FILE_MISSING },
                           Case { file ("missing.wav"), QRVSampleBase::FILE_MISSING },
                           Case { file ("notes.xyz"), QRVSampleBase::UNKNOWN_EXTENSION },
                           Case { file ("no_extension"), QRVSampleBase::UNKNOWN_EXTENSION },
                           Case { file ("text.wav"), QRVSampleBase::UNREADABLE_WRITABLE },
                           Case { file ("folder.wav"), QRVSampleBase::UNREADABLE_WRITABLE },
                           // Plain WAV data under a scrambled extension: only the maker's format claims it.
                           Case { file ("plain.va_wav"), QRVSampleBase::UNREADABLE_WRITABLE } })
    {
        QRVInMemorySample sample (&mFormats);
        EXPECT_EQ (sample.loadFile (c.file), c.code) << c.file.getFullPathName();
        EXPECT_FALSE (sample.isLoaded());
        EXPECT_EQ (sample.getReader(), nullptr);
        EXPECT_EQ (sample.getLength(), 0);
        EXPECT_EQ (sample.getLeftReadPointer(), nullptr);
    }

}

TEST_F (InMemorySample, UnreadableReadOnlyFileGivesItsOwnCode)
{
    if (qrvIsRunningAsRoot())
        GTEST_SKIP() << "root can write to a read-only file";

    ASSERT_TRUE (file ("text.wav").replaceWithText ("RIFF? no, just text"));
    ASSERT_TRUE (file ("text.wav").setReadOnly (true));
    QRVInMemorySample sample (&mFormats);
    EXPECT_EQ (sample.loadFile (file ("text.wav")), QRVSampleBase::UNREADABLE_READ_ONLY);
    EXPECT_FALSE (sample.isLoaded());
}

TEST_F (InMemorySample, FailedLoadClearsLoadedButKeepsTheEarlierData)
{
    const auto good = writeSineFile ("good.wav", 500, 48000.0);
    ASSERT_TRUE (file ("text.wav").replaceWithText ("not audio"));

    QRVInMemorySample sample (&mFormats);
    ASSERT_EQ (sample.loadFile (good), QRVSampleBase::LOADED);
    const float* left = sample.getLeftReadPointer();
    const auto leftData = channelOf (left, 500);

    // Codes 2 and 3 change nothing but the loaded state.
    EXPECT_EQ (sample.loadFile (file ("missing.wav")), QRVSampleBase::FILE_MISSING);
    EXPECT_FALSE (sample.isLoaded());
    EXPECT_EQ (sample.getFile(), good);
    EXPECT_NE (sample.getReader(), nullptr);
    EXPECT_EQ (sample.getSampleRate(), 48000.0f);
    EXPECT_EQ (sample.getLength(), 500);
    EXPECT_EQ (sample.getLeftReadPointer(), left);
    EXPECT_EQ (channelOf (left, 500), leftData);

    // An unreadable file is stored and drops the reader; the data stays in memory, unused.
    EXPECT_EQ (sample.loadFile (file ("text.wav")), QRVSampleBase::UNREADABLE_WRITABLE);
    EXPECT_EQ (sample.getFile(), file ("text.wav"));
    EXPECT_EQ (sample.getReader(), nullptr);
    EXPECT_EQ (sample.getLength(), 500);

    // Resampling an unloaded sample does nothing.
    sample.resampleInternal (96000.0f);
    EXPECT_EQ (sample.getSampleRate(), 48000.0f);
    EXPECT_EQ (sample.getLength(), 500);

    EXPECT_EQ (sample.loadFile (good), QRVSampleBase::LOADED);
    EXPECT_TRUE (sample.isLoaded());
}

// A rate of 0, a negative or non-finite one, or one that a float cannot hold would be divided by
// when resampling: such a file is unreadable. So are lengths beyond 32 bits and zero channels.
TEST_F (InMemorySample, RefusesLayoutsThatCannotBeDividedByOrHeld)
{
    ASSERT_TRUE (file ("header.fixed").replaceWithText ("whatever"));

    struct Case { double rate; juce::int64 length; unsigned int channels; };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    for (const auto& c : { Case { 0.0, 10, 1 }, Case { -44100.0, 10, 1 }, Case { nan, 10, 1 }, Case { inf, 10, 1 },
                           Case { -inf, 10, 1 }, Case { 1.0e300, 10, 1 }, Case { 1.0e-300, 10, 1 },
                           Case { 44100.0, juce::int64 (1) << 31, 1 }, Case { 44100.0, -1, 1 }, Case { 44100.0, 10, 0 } })
    {
        QRVGlobalFormatManager formats;
        formats.registerFormat (new FixedLayoutFormat (c.rate, c.length, c.channels), false);

        QRVInMemorySample sample (&formats);
        EXPECT_EQ (sample.loadFile (file ("header.fixed")), QRVSampleBase::UNREADABLE_WRITABLE)
            << "rate " << c.rate << ", length " << c.length << ", channels " << c.channels;
        EXPECT_FALSE (sample.isLoaded());
        EXPECT_EQ (sample.getReader(), nullptr);
    }

    // A real WAV file whose header says 0 Hz.
    const auto zeroRate = file ("zero_rate.wav");
    ASSERT_TRUE (Wav::write (zeroRate, { Wav::ramp (100) }, 44100.0));
    juce::MemoryBlock data;
    ASSERT_TRUE (zeroRate.loadFileAsData (data));
    // The rate is the 32-bit field 4 bytes into the "fmt " chunk's body.
    auto* bytes = static_cast<char*> (data.getData());
    const auto fmt = std::search (bytes, bytes + data.getSize(), "fmt ", "fmt " + 4);
    ASSERT_LT (fmt + 12, bytes + data.getSize());
    ASSERT_EQ (juce::ByteOrder::littleEndianInt (fmt + 12), 44100u);
    std::fill (fmt + 12, fmt + 16, 0);
    ASSERT_TRUE (zeroRate.replaceWithData (data.getData(), data.getSize()));

    QRVInMemorySample sample (&mFormats);
    EXPECT_EQ (sample.loadFile (zeroRate), QRVSampleBase::UNREADABLE_WRITABLE);
}

TEST_F (InMemorySample, ChannelLayoutsAndTheirData)
{
    const auto left = Wav::ramp (300), right = Wav::ramp (300, -0.5f), third = Wav::ramp (300, 0.5f);

    struct Case { const char* name; Wav::Channels channels; int expectedRight; };

    for (const auto& c : { Case { "mono.wav", { left }, 0 },
                           Case { "stereo.wav", { left, right }, 1 },
                           Case { "three.wav", { left, right, third }, 0 } })
    {
        ASSERT_TRUE (Wav::write (file (c.name), c.channels, 22050.0));

        QRVInMemorySample sample (&mFormats);
        ASSERT_EQ (sample.loadFile (file (c.name)), QRVSampleBase::LOADED) << c.name;
        EXPECT_TRUE (sample.isLoaded());
        EXPECT_EQ (sample.getNumChannels(), (int) c.channels.size());
        EXPECT_EQ (sample.getLength(), 300);
        EXPECT_EQ (sample.getSampleRate(), 22050.0f);
        EXPECT_EQ (channelOf (sample.getLeftReadPointer(), 300), left) << c.name;
        EXPECT_EQ (channelOf (sample.getRightReadPointer(), 300), c.channels[(size_t) c.expectedRight]) << c.name;
    }

    // Integer files come out as floats in -1..1.
    const std::vector<float> values { 0.0f, 0.5f, -0.5f, 0.999f, -1.0f };
    ASSERT_TRUE (Wav::write (file ("pcm16.wav"), { values }, 44100.0, 16));
    QRVInMemorySample pcm (&mFormats);
    ASSERT_EQ (pcm.loadFile (file ("pcm16.wav")), QRVSampleBase::LOADED);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (pcm.getLeftReadPointer()[i], values[i], 1.0 / 32768.0) << "sample " << i;

    // An empty file loads with no frames.
    ASSERT_TRUE (Wav::write (file ("empty.wav"), { {} }, 44100.0));
    QRVInMemorySample empty (&mFormats);
    EXPECT_EQ (empty.loadFile (file ("empty.wav")), QRVSampleBase::LOADED);
    EXPECT_EQ (empty.getLength(), 0);
    empty.resampleInternal (48000.0f);
    EXPECT_EQ (empty.getSampleRate(), 44100.0f);
    EXPECT_EQ (empty.getLength(), 0);
}

TEST_F (InMemorySample, ScrambledFilesLoadThroughTheMakersFormats)
{
    const auto left = Wav::ramp (400), right = Wav::ramp (400, -0.25f);

    for (const char* name : { "scrambled.va_wav", "scrambled.va_table" })
    {
        ASSERT_TRUE (Wav::writeScrambled (file (name), { left, right }, 48000.0));

        ASSERT_FALSE (file (name).loadFileAsString().startsWith ("RIFF")) << "the file is stored scrambled";

        QRVInMemorySample sample (&mFormats);
        ASSERT_EQ (sample.loadFile (file (name)), QRVSampleBase::LOADED) << name;
        EXPECT_EQ (channelOf (sample.getLeftReadPointer(), 400), left);
        EXPECT_EQ (channelOf (sample.getRightReadPointer(), 400), right);
    }
}

//==============================================================================
namespace
{
    void putLittle (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    }

    /** A 16-bit PCM WAV file made by hand, whose header states `statedDataBytes` of audio while
        it holds `frames` (interleaved, `channels` per frame). With `rf64` the count is the 64-bit
        one of a "ds64" chunk, as RF64 files carry it. */
    juce::MemoryBlock handMadeWav (int channels, const std::vector<juce::int16>& frames, juce::uint64 statedDataBytes, bool rf64)
    {
        juce::MemoryOutputStream out;
        out.write (rf64 ? "RF64" : "RIFF", 4);
        putLittle (out, 0xffffffffu, 4);
        out.write ("WAVE", 4);
        if (rf64)
        {
            out.write ("ds64", 4);
            putLittle (out, 28, 4);
            putLittle (out, statedDataBytes + 100, 8); // the RIFF size
            putLittle (out, statedDataBytes, 8);       // the data size
            putLittle (out, 0, 8);                     // the frame count (unread)
            putLittle (out, 0, 4);                     // no table
        }
        out.write ("fmt ", 4);
        putLittle (out, 16, 4);
        putLittle (out, 1, 2); // PCM
        putLittle (out, (juce::uint64) channels, 2);
        putLittle (out, 44100, 4);
        putLittle (out, 44100u * 2u * (juce::uint64) channels, 4);
        putLittle (out, 2u * (juce::uint64) channels, 2);
        putLittle (out, 16, 2);
        out.write ("data", 4);
        putLittle (out, rf64 ? 0xffffffffu : statedDataBytes, 4);
        for (const auto value : frames)
            putLittle (out, (juce::uint16) value, 2);
        return out.getMemoryBlock();
    }

    /** The same as an AIFF file: the frame count of "COMM" and the length of "SSND" stated. */
    juce::MemoryBlock handMadeAiff (int channels, const std::vector<juce::int16>& frames, juce::uint32 statedFrames)
    {
        const auto putBig = [] (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
        {
            for (int i = bytes; --i >= 0;)
                out.writeByte ((char) ((value >> (8 * i)) & 0xff));
        };

        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        putBig (out, 0x7fffffff, 4);
        out.write ("AIFF", 4);
        out.write ("COMM", 4);
        putBig (out, 18, 4);
        putBig (out, (juce::uint64) channels, 2);
        putBig (out, statedFrames, 4);
        putBig (out, 16, 2);
        const juce::uint8 rate44100[] { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 }; // 80-bit extended
        out.write (rate44100, sizeof (rate44100));
        out.write ("SSND", 4);
        putBig (out, 8 + (juce::uint64) statedFrames * 2u * (juce::uint64) channels, 4);
        putBig (out, 0, 4); // offset
        putBig (out, 0, 4); // block size
        for (const auto value : frames)
            putBig (out, (juce::uint16) value, 2);
        return out.getMemoryBlock();
    }
}

// A header may state any length: a WAV's data size is a 32-bit count (RF64's 64-bit), an AIFF's
// frame count another, and JUCE's readers take it without comparing it with the file. A file of a
// few hundred bytes that states millions of frames loads only the frames its bytes can hold
// (with no more silence after them than its header's bytes would make), and one that states
// 2880 channels of 2^31 - 1 frames neither throws nor allocates them.
TEST_F (InMemorySample, AHeaderThatStatesMoreThanTheFileHoldsLoadsOnlyWhatTheFileHolds)
{
    std::vector<juce::int16> hundredFrames;
    for (int i = 0; i < 100; ++i)
        hundredFrames.push_back ((juce::int16) (300 * (i + 1)));

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int channels;
        bool scrambled;
    };

    const juce::uint64 tenMillionFrames = 10'000'000u * 2u;
    const juce::uint64 maximalFrames = (juce::uint64) std::numeric_limits<int>::max();

    std::vector<Case> cases;
    cases.push_back ({ "mono.wav", handMadeWav (1, hundredFrames, tenMillionFrames, false), 1, false });
    cases.push_back ({ "mono_full_count.wav", handMadeWav (1, hundredFrames, 0xfffffffeu, false), 1, false });
    cases.push_back ({ "stereo.wav", handMadeWav (2, hundredFrames, 2 * tenMillionFrames, false), 2, false });
    cases.push_back ({ "mono_rf64.wav", handMadeWav (1, hundredFrames, maximalFrames * 2u, true), 1, false });
    cases.push_back ({ "wide_rf64.wav", handMadeWav (2880, hundredFrames, maximalFrames * 2u * 2880u, true), 2880, false });
    cases.push_back ({ "scrambled.va_wav", handMadeWav (1, hundredFrames, tenMillionFrames, false), 1, true });
    cases.push_back ({ "mono.aiff", handMadeAiff (1, hundredFrames, 10'000'000u), 1, false });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.scrambled)
            QRVCipherStreamInput::applyCipher (c.bytes.getData(), c.bytes.getSize());
        ASSERT_TRUE (file (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        QRVInMemorySample sample (&mFormats);
        int result = -1;
        EXPECT_NO_THROW (result = sample.loadFile (file (c.name)));
        ASSERT_EQ (result, QRVSampleBase::LOADED);
        EXPECT_EQ (sample.getNumChannels(), c.channels);

        // The frames held, and at most as many more as the header's bytes would make.
        const int framesHeld = 100 / c.channels;
        const int frameBytes = 2 * c.channels;
        EXPECT_GE (sample.getLength(), framesHeld);
        EXPECT_LE (sample.getLength(), (int) c.bytes.getSize() / frameBytes);
        EXPECT_EQ (sample.getReader()->lengthInSamples, (juce::int64) sample.getLength());

        for (int i = 0; i < sample.getLength(); ++i)
        {
            const float expected = i < framesHeld ? (float) hundredFrames[(size_t) (i * c.channels)] / 32768.0f : 0.0f;
            ASSERT_EQ (sample.getLeftReadPointer()[i], expected) << "frame " << i;
        }
    }
}

// A WAV's or an AIFF's metadata chunks state their own lengths too, and JUCE's readers allocate
// them and walk their entries (cue points, sample loops, labels, markers, comments) as far as the
// length or count says. A chunk that states more than the file holds, at its end as a cut-off
// download leaves it, is read only as far as the file goes: a list of labels past the end held
// the load for ever, a chunk of cue points or loops stating 2^31 - 1 bytes had the reader make
// hundreds of millions of metadata entries from zeros (many gigabytes), an AIFF's instrument chunk
// had the reader allocate its stated length (up to 4 GB) and use the allocation even when it had
// failed, and its markers and comments were made up from nothing to the count stated. The sample
// loads with its frames, also where the address space may grow by no more than 512 MiB, and its
// metadata holds what the file holds.
TEST_F (InMemorySample, AMetadataChunkThatStatesMoreThanTheFileHoldsIsReadOnlyAsFarAsTheFileGoes)
{
    std::vector<juce::int16> fiftyFrames;
    for (int i = 0; i < 50; ++i)
        fiftyFrames.push_back ((juce::int16) (-200 * (i + 1)));

    const auto chunk = [] (const char* type, juce::uint32 statedLength, std::initializer_list<juce::uint32> words)
    {
        juce::MemoryOutputStream out;
        out.write (type, 4);
        putLittle (out, statedLength, 4);
        for (const auto word : words)
            putLittle (out, word, 4);
        return out.getMemoryBlock();
    };

    // An AIFF chunk: its length big-endian, its body byte by byte.
    const auto aiffChunk = [] (const char* type, juce::uint32 statedLength, std::initializer_list<juce::uint8> body)
    {
        juce::MemoryOutputStream out;
        out.write (type, 4);
        out.writeIntBigEndian ((int) statedLength);
        for (const auto byte : body)
            out.writeByte ((char) byte);
        return out.getMemoryBlock();
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock tail;
        const char* absentKey;
        bool aiff = false;
        std::pair<const char*, const char*> keptValue {}; // what the file holds, read
    };

    const juce::uint32 all = 0x7fffffff;
    std::vector<Case> cases;
    // "LIST" of type "adtl", ending with the file.
    cases.push_back ({ "labels.wav", chunk ("LIST", 0x100, { 0x6c746461 }), "CueLabel0Identifier" });
    cases.push_back ({ "labels_odd.wav", chunk ("LIST", 13, { 0x6c746461 }), "CueLabel0Identifier" });
    // One cue point (24 bytes) in a chunk that states 2^31 - 1 bytes and as many cues.
    cases.push_back ({ "cues.wav", chunk ("cue ", all, { all, 1, 2, 0x61746164, 0, 0, 7 }), "Cue1Identifier" });
    // One sample loop (24 bytes after a 36-byte head) in a chunk stating as much.
    cases.push_back ({ "loops.wav", chunk ("smpl", all, { 0, 0, 22676, 60, 0, 0, 0, all, 0, 1, 0, 0, 40, 0, 1 }), "Loop1Type" });
    cases.push_back ({ "broadcast.wav", chunk ("bext", 0xffffffff, { 0x20656e4f }), nullptr });
    // An instrument chunk's 20 bytes (notes, velocities, gain, two loops) in one stating 4 GB, or 2 GB.
    const std::initializer_list<juce::uint8> instrument { 60, 0, 0, 127, 1, 127, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0 };
    cases.push_back ({ "instrument.aiff", aiffChunk ("INST", 0xffffffff, instrument), nullptr, true, { "Loop0EndIdentifier", "2" } });
    cases.push_back ({ "instrument_2g.aiff", aiffChunk ("INST", all, instrument), nullptr, true, { "MidiUnityNote", "60" } });
    // One marker (identifier 1 at frame 7, named "one") of 65535 stated, in a chunk stating 2^31 - 1 bytes.
    cases.push_back ({ "markers.aiff", aiffChunk ("MARK", all, { 0xff, 0xff, 0, 1, 0, 0, 0, 7, 3, 'o', 'n', 'e' }),
                       "Cue1Identifier", true, { "NumCuePoints", "1" } });
    // One comment ("note", on marker 1) of 65535 stated.
    cases.push_back ({ "comments.aiff", aiffChunk ("COMT", all, { 0xff, 0xff, 0, 0, 0, 9, 0, 1, 0, 4, 'n', 'o', 't', 'e' }),
                       "CueNote1Text", true, { "NumCueNotes", "1" } });
    // A category chunk of one tag ("Drums") whose next step lands a byte before the chunk's end:
    // the three characters of a tag were checked there, two of them past it (what a sanitizer sees).
    std::vector<juce::uint8> category (4 + 51, 0);
    std::copy_n ("Drums", 5, category.begin() + 4);
    category.back() = 'B';
    juce::MemoryOutputStream categoryChunk;
    categoryChunk.write ("cate", 4);
    categoryChunk.writeIntBigEndian ((int) category.size());
    categoryChunk.write (category.data(), category.size());
    cases.push_back ({ "category.aiff", categoryChunk.getMemoryBlock(), nullptr, true });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = c.aiff ? handMadeAiff (1, fiftyFrames, (juce::uint32) fiftyFrames.size())
                            : handMadeWav (1, fiftyFrames, fiftyFrames.size() * 2, false);
        bytes.append (c.tail.getData(), c.tail.getSize());
        ASSERT_TRUE (file (c.name).replaceWithData (bytes.getData(), bytes.getSize()));

        const QRVDeadlockGuard guard (std::string ("loading ") + c.name);

        // An allocation of the stated length fails where memory is short: the load makes none.
        const int limitedLoad = qrvRunInChildProcess ([&]
        {
            if (! qrvLimitAddressSpaceGrowth (512L << 20))
                return 2;
            QRVInMemorySample sample (&mFormats);
            return sample.loadFile (file (c.name)) == QRVSampleBase::LOADED && sample.getLength() == 50 ? 0 : 1;
        });
        EXPECT_EQ (limitedLoad, 0) << "0 loaded, 1 failed, 2 no limit set, -1 died";

        QRVInMemorySample sample (&mFormats);
        int result = -1;
        EXPECT_NO_THROW (result = sample.loadFile (file (c.name)));
        ASSERT_EQ (result, QRVSampleBase::LOADED);
        ASSERT_EQ (sample.getLength(), 50);
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ (sample.getLeftReadPointer()[i], (float) fiftyFrames[(size_t) i] / 32768.0f) << "frame " << i;

        // Its first entries only: a description of them all takes time quadratic in their count.
        const auto& metadata = sample.getReader()->metadataValues;
        juce::String firstEntries;
        for (int i = 0; i < std::min (metadata.size(), 40); ++i)
            firstEntries << metadata.getAllKeys()[i] << " = " << metadata.getAllValues()[i] << "; ";

        if (c.absentKey != nullptr)
        {
            EXPECT_FALSE (metadata.containsKey (c.absentKey)) << firstEntries;
        }
        EXPECT_LT (metadata.size(), 40) << firstEntries;
        if (c.keptValue.first != nullptr)
        {
            EXPECT_EQ (metadata[c.keptValue.first], c.keptValue.second) << firstEntries;
        }
    }
}

// An AIFF whose markers, comments and instrument lie within their chunks, before the sound data as
// JUCE's own writer places them, loads its exact frames and every value written.
TEST_F (InMemorySample, AnAiffWithMetadataWithinItsChunksLoadsItAll)
{
    juce::StringPairArray written;
    for (const auto& [key, value] : { std::pair { "NumCuePoints", "2" }, { "NumCueLabels", "2" },
                                      { "Cue0Identifier", "1" }, { "Cue0Offset", "10" },
                                      { "Cue1Identifier", "2" }, { "Cue1Offset", "30" },
                                      { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "attack" },
                                      { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "release" },
                                      { "NumCueNotes", "1" }, { "CueNote0TimeStamp", "5" },
                                      { "CueNote0Identifier", "1" }, { "CueNote0Text", "a note" },
                                      { "MidiUnityNote", "64" }, { "LowNote", "10" }, { "HighNote", "100" },
                                      { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" } })
        written.set (key, value);

    // 16-bit values, which a float holds exactly.
    juce::AudioBuffer<float> frames (1, 50);
    for (int i = 0; i < 50; ++i)
        frames.setSample (0, i, (float) (150 * (i - 25)) / 32768.0f);

    const auto aiff = file ("metadata.aiff");
    {
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (aiff.createOutputStream().release(), 44100.0, 1, 16, written, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (frames, 0, 50));
    }

    QRVInMemorySample sample (&mFormats);
    ASSERT_EQ (sample.loadFile (aiff), QRVSampleBase::LOADED);
    ASSERT_EQ (sample.getLength(), 50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ (sample.getLeftReadPointer()[i], frames.getSample (0, i)) << "frame " << i;

    const auto& metadata = sample.getReader()->metadataValues;
    for (const auto& key : written.getAllKeys())
        EXPECT_EQ (metadata[key], written[key]) << key << " in " << metadata.getDescription();
    EXPECT_EQ (metadata["HighVelocity"], "127"); // the writer's default
}

// JUCE's WAV and AIFF readers read through a block of 5760 bytes, a whole number of frames at a
// time: a frame larger than that made no progress, and the read went round for ever. One flipped
// bit in a channel count (1 to 2049, say) makes such a frame, and so does a byte rate that a WAV
// with more than 64 bits per sample takes its frame size from: the file is refused instead. A
// frame that fits the block reads as before.
TEST_F (InMemorySample, AFrameLargerThanTheReadersBlockIsRefusedRatherThanReadForEver)
{
    struct Case { const char* name; int channels; bool aiff; int code; };

    for (const auto& c : { Case { "widest.wav", 2880, false, QRVSampleBase::LOADED },
                           Case { "wider.wav", 2881, false, QRVSampleBase::UNREADABLE_WRITABLE },
                           Case { "flipped.wav", 2049 * 2, false, QRVSampleBase::UNREADABLE_WRITABLE },
                           Case { "byte_rate.wav", 2881, false, QRVSampleBase::UNREADABLE_WRITABLE },
                           Case { "widest.aiff", 2880, true, QRVSampleBase::LOADED },
                           Case { "wider.aiff", 2881, true, QRVSampleBase::UNREADABLE_WRITABLE } })
    {
        SCOPED_TRACE (c.name);
        // Two frames: each channel's value is its index, the second frame's negated.
        std::vector<juce::int16> frames;
        for (int frame = 0; frame < 2; ++frame)
            for (int channel = 0; channel < c.channels; ++channel)
                frames.push_back ((juce::int16) (frame == 0 ? channel + 1 : -(channel + 1)));

        auto bytes = c.aiff ? handMadeAiff (c.channels, frames, 2)
                            : handMadeWav (c.channels, frames, frames.size() * 2, false);

        // Bits per sample past 64 give the frame's size by the byte rate: 5761 bytes here, and
        // 15 bits per sample of the 2881 channels (which alone would take 5401 bytes).
        if (juce::String (c.name) == "byte_rate.wav")
        {
            auto* header = static_cast<juce::uint8*> (bytes.getData());
            const juce::uint32 byteRate = 44100u * 5761u;
            for (int i = 0; i < 4; ++i)
                header[28 + i] = (juce::uint8) (byteRate >> (8 * i));
            header[34] = 65;
            header[35] = 0;
        }

        ASSERT_TRUE (file (c.name).replaceWithData (bytes.getData(), bytes.getSize()));

        const QRVDeadlockGuard guard (std::string ("loading ") + c.name);
        QRVInMemorySample sample (&mFormats);
        ASSERT_EQ (sample.loadFile (file (c.name)), c.code);
        if (c.code == QRVSampleBase::LOADED)
        {
            ASSERT_EQ (sample.getLength(), 2);
            EXPECT_EQ (sample.getLeftReadPointer()[0], 1.0f / 32768.0f);
            EXPECT_EQ (sample.getLeftReadPointer()[1], -1.0f / 32768.0f);
        }
    }
}

// Where no file size bounds what a format decodes (compressed data may hold any number of frames
// per byte), the data a sample would decode into memory is bounded instead: a header that states
// more is refused, the file unreadable, and nothing of that size is allocated.
TEST_F (InMemorySample, ALayoutWhoseDataWouldPassTheBoundIsRefusedUnallocated)
{
    ASSERT_TRUE (file ("header.fixed").replaceWithText ("whatever"));

    struct Case { juce::int64 length; unsigned int channels; int code; };

    const auto bound = (juce::int64) QRVInMemorySample::maximumDecodedBytes;
    for (const auto& c : { Case { 1 << 20, 2, QRVSampleBase::LOADED },
                           Case { bound / 4 / 2 + 1, 2, QRVSampleBase::UNREADABLE_WRITABLE },
                           Case { bound / 4 + 1, 1, QRVSampleBase::UNREADABLE_WRITABLE },
                           Case { 2'000'000, 255, QRVSampleBase::UNREADABLE_WRITABLE },
                           Case { std::numeric_limits<int>::max(), 65535, QRVSampleBase::UNREADABLE_WRITABLE } })
    {
        QRVGlobalFormatManager formats;
        formats.registerFormat (new FixedLayoutFormat (44100.0, c.length, c.channels), false);

        QRVInMemorySample sample (&formats);
        int result = -1;
        EXPECT_NO_THROW (result = sample.loadFile (file ("header.fixed")));
        EXPECT_EQ (result, c.code) << "length " << c.length << ", channels " << c.channels;
        EXPECT_EQ (sample.isLoaded(), c.code == QRVSampleBase::LOADED);
    }
}

//==============================================================================
TEST_F (InMemorySample, FrameCountsAfterResampling)
{
    struct Case { int length; double fileRate; float target; int expected; };

    // Exact counts are ceil (length × target ÷ file rate).
    for (const auto& c : { Case { 44100, 44100.0, 48000.0f, 48000 }, Case { 44100, 44100.0, 22050.0f, 22050 },
                           Case { 48000, 48000.0, 44100.0f, 44100 }, Case { 441000, 44100.0, 48000.0f, 480000 },
                           Case { 1000, 44100.0, 48000.0f, 1089 }, Case { 44100, 48000.0, 44100.0f, 40517 },
                           Case { 1, 44100.0, 48000.0f, 2 } })
    {
        const auto name = "rate_" + juce::String (c.length) + "_" + juce::String ((int) c.fileRate) + ".wav";
        ASSERT_TRUE (Wav::write (file (name), { Wav::ramp (c.length, -0.5f) }, c.fileRate));

        QRVInMemorySample sample (&mFormats);
        ASSERT_EQ (sample.loadFile (file (name)), QRVSampleBase::LOADED);
        sample.resampleInternal (c.target);

        EXPECT_EQ (sample.getSampleRate(), c.target) << name;
        EXPECT_EQ (sample.getLength(), c.expected) << name << " to " << c.target;
        EXPECT_EQ (sample.getFileLength(), c.length);
        EXPECT_EQ (sample.getFileSampleRate(), (float) c.fileRate);
    }
}

// A 10-second stereo sine, far longer than one resampler block, keeps frequency, amplitude and
// phase: every interior output sample lies on the analytic sine at the new rate.
TEST_F (InMemorySample, ResamplingKeepsALongSineOnItsAnalyticCurve)
{
    const int length = 441000;
    QRVInMemorySample sample (&mFormats);
    ASSERT_EQ (sample.loadFile (writeSineFile ("long.wav", length, 44100.0)), QRVSampleBase::LOADED);

    sample.resampleInternal (48000.0f);
    ASSERT_EQ (sample.getLength(), 480000);

    const auto expectedLeft = Wav::sine (480000, 1000.0, 48000.0);
    const auto expectedRight = Wav::sine (480000, 1000.0, 48000.0, juce::MathConstants<double>::halfPi);

    // The file starts and ends abruptly; the filters ring there and nowhere else.
    double worst = 0.0;
    for (int n = 2000; n < 478000; ++n)
    {
        worst = std::max (worst, (double) std::abs (sample.getLeftReadPointer()[n] - expectedLeft[(size_t) n]));
        worst = std::max (worst, (double) std::abs (sample.getRightReadPointer()[n] - expectedRight[(size_t) n]));
    }
    EXPECT_LT (worst, 1.0e-5);
}

TEST_F (InMemorySample, ResamplingThatCannotOrNeedNotHappenChangesNothing)
{
    QRVInMemorySample sample (&mFormats);
    ASSERT_EQ (sample.loadFile (writeSineFile ("sine.wav", 4410, 44100.0)), QRVSampleBase::LOADED);
    const float* left = sample.getLeftReadPointer();
    const auto data = channelOf (left, 4410);

    for (const float target : { 44100.0f, 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity() })
    {
        sample.resampleInternal (target);
        EXPECT_EQ (sample.getSampleRate(), 44100.0f) << target;
        EXPECT_EQ (sample.getLength(), 4410) << target;
        EXPECT_EQ (sample.getLeftReadPointer(), left) << target;
    }
    EXPECT_EQ (channelOf (left, 4410), data);

    // A rate so low that the converted length would not fit 32 bits.
    ASSERT_TRUE (file ("slow.fixed").replaceWithText ("whatever"));
    QRVGlobalFormatManager formats;
    formats.registerFormat (new FixedLayoutFormat (1.0e-5, 10, 1), false);
    QRVInMemorySample slow (&formats);
    ASSERT_EQ (slow.loadFile (file ("slow.fixed")), QRVSampleBase::LOADED);
    slow.resampleInternal (48000.0f);
    EXPECT_EQ (slow.getLength(), 10);
    EXPECT_EQ (slow.getSampleRate(), 1.0e-5f);
}

// Every conversion starts from the file's data: going through another rate first gives the same
// result as converting directly, and returning to the file's rate gives the file's data back.
TEST_F (InMemorySample, RateChangesConvertFromTheFileData)
{
    const auto sineFile = writeSineFile ("sine.wav", 20000, 44100.0);

    QRVInMemorySample direct (&mFormats);
    ASSERT_EQ (direct.loadFile (sineFile), QRVSampleBase::LOADED);
    const auto original = channelOf (direct.getLeftReadPointer(), 20000);
    direct.resampleInternal (48000.0f);

    QRVInMemorySample roundabout (&mFormats);
    ASSERT_EQ (roundabout.loadFile (sineFile), QRVSampleBase::LOADED);
    roundabout.resampleInternal (96000.0f);
    roundabout.resampleInternal (22050.0f);
    roundabout.resampleInternal (48000.0f);

    ASSERT_EQ (roundabout.getLength(), direct.getLength());
    EXPECT_EQ (channelOf (roundabout.getLeftReadPointer(), direct.getLength()),
               channelOf (direct.getLeftReadPointer(), direct.getLength()));
    EXPECT_EQ (channelOf (roundabout.getRightReadPointer(), direct.getLength()),
               channelOf (direct.getRightReadPointer(), direct.getLength()));

    roundabout.resampleInternal (44100.0f);
    EXPECT_EQ (roundabout.getLength(), 20000);
    EXPECT_EQ (channelOf (roundabout.getLeftReadPointer(), 20000), original);

    // A later load sets the rate back to the file's own.
    direct.resampleInternal (48000.0f);
    ASSERT_EQ (direct.loadFile (sineFile), QRVSampleBase::LOADED);
    EXPECT_EQ (direct.getSampleRate(), 44100.0f);
    EXPECT_EQ (direct.getLength(), 20000);
    EXPECT_EQ (channelOf (direct.getLeftReadPointer(), 20000), original);
}

} // namespace
} // namespace QRVInMemorySampleTest
