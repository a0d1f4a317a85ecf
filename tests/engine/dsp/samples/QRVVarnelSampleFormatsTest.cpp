// The maker's scrambled sample formats: the unscrambling stream, the two formats as an audio
// format manager sees them, and real files in a temporary folder read back against the plain data.

#include "engine/dsp/samples/QRVCipherStreamInput.h"
#include "engine/dsp/samples/QRVVarnelFormatHelpers.h"
#include "engine/dsp/samples/QRVVarnelMP3Format.h"
#include "engine/dsp/samples/QRVVarnelWavFormat.h"
#include "support/QRVTestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <random>
#include <vector>

namespace QRVVarnelSampleFormatsTest
{
namespace
{

namespace
{
    /** A memory stream that records its deletion, to follow who owns it. */
    class TrackedStream : public juce::MemoryInputStream
    {
    public:
        TrackedStream (const juce::MemoryBlock& data, bool& deleted)
            : juce::MemoryInputStream (data, true), mDeleted (deleted)
        {
            mDeleted = false;
        }

        ~TrackedStream() override { mDeleted = true; }

    private:
        bool& mDeleted;
    };

    /** A stream whose every read fails. */
    class FailingStream : public juce::InputStream
    {
    public:
        juce::int64 getTotalLength() override { return 100; }
        bool isExhausted() override { return false; }
        int read (void*, int) override { return -1; }
        juce::int64 getPosition() override { return 0; }
        bool setPosition (juce::int64) override { return true; }
    };

    /** A decoder that accepts any stream and reports the sample rate it was given, as a damaged
        header could; its reader owns the stream like every juce::AudioFormatReader. */
    class FixedRateFormat : public juce::AudioFormat
    {
    public:
        explicit FixedRateFormat (double rate) : juce::AudioFormat ("Fixed rate", ".fixed"), mRate (rate) {}

        juce::Array<int> getPossibleSampleRates() override { return {}; }
        juce::Array<int> getPossibleBitDepths() override { return {}; }
        bool canDoStereo() override { return false; }
        bool canDoMono() override { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool) override
        {
            struct Reader : juce::AudioFormatReader
            {
                Reader (juce::InputStream* in, double rate) : juce::AudioFormatReader (in, "Fixed rate")
                {
                    sampleRate = rate;
                    numChannels = 1;
                    lengthInSamples = 10;
                    bitsPerSample = 16;
                }

                bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
            };

            return new Reader (stream, mRate);
        }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override
        {
            return nullptr;
        }

    private:
        double mRate;
    };

    juce::MemoryBlock scrambled (juce::MemoryBlock data)
    {
        QRVCipherStreamInput::applyCipher (data.getData(), data.getSize());
        return data;
    }

    juce::MemoryBlock randomBytes (size_t size, unsigned int seed)
    {
        std::mt19937 rng (seed);
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) (rng() & 0xff);

        return block;
    }

    /** A WAV file in memory: a few tones that differ per channel. */
    juce::MemoryBlock makeWav (int channels, double sampleRate, int bitsPerSample, int frames)
    {
        juce::AudioBuffer<float> buffer (channels, frames);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (ch, i, (float) (0.4 * std::sin (0.013 * (ch + 1) * i) + 0.2 * std::sin (0.0007 * i * i / (ch + 1.0))));

        juce::MemoryBlock block;
        auto* stream = new juce::MemoryOutputStream (block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, sampleRate, (unsigned int) channels,
                                                                              bitsPerSample, {}, 0));
        EXPECT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        writer.reset();
        return block;
    }

    //==========================================================================
    /** Writes an MPEG-1 Layer III stream by hand: mono, 48 kHz, 32 kbit/s, frames of 96 bytes
        without bit reservoir. Each granule codes a single pair of spectral lines with Huffman
        table 1 and a gain that changes from granule to granule, so that the decoded audio is a
        sequence of low tones of varying level. */
    class Layer3Writer
    {
    public:
        static juce::MemoryBlock makeStream (int frameCount)
        {
            juce::MemoryBlock stream;

            for (int frame = 0; frame < frameCount; ++frame)
            {
                Layer3Writer writer;
                writer.writeFrame (frame);
                stream.append (writer.mBytes.data(), writer.mBytes.size());
            }

            return stream;
        }

        /** Joint stereo with intensity stereo, 48 kHz, 320 kbit/s: every granule of both channels
            holds ones in all 576 lines (the count1 region, table B, whose code for four ones is
            "0000", each followed by four sign bits "0000": all zero bytes). The right channel's
            values thus reach the granule's last band, which leaves intensity stereo no band to
            work on. */
        static juce::MemoryBlock makeIntensityStereoStream (int frameCount)
        {
            juce::MemoryBlock stream;

            for (int frame = 0; frame < frameCount; ++frame)
            {
                Layer3Writer writer (960); // 144 · 320000 / 48000
                // Header: sync, MPEG-1, Layer III, no CRC, 320 kbit/s, 48 kHz, joint stereo, intensity on.
                writer.put (0x7ff, 11);
                writer.put (3, 2);
                writer.put (1, 2);
                writer.put (1, 1);
                writer.put (14, 4);
                writer.put (1, 2);
                writer.put (0, 2);
                writer.put (1, 2);
                writer.put (1, 2);
                writer.put (0, 4);

                writer.put (0, 9); // main data starts here
                writer.put (0, 3);
                writer.put (0, 8); // no scale factors shared

                for (int granuleAndChannel = 0; granuleAndChannel < 4; ++granuleAndChannel)
                {
                    writer.put (576 / 4 * 8, 12); // part2_3_length: 144 quadruples, no scale factor bits
                    writer.put (0, 9);            // big_values: none
                    writer.put (210, 8);          // global_gain
                    writer.put (0, 4);            // scalefac_compress: slen 0 / 0
                    writer.put (0, 1);            // long blocks
                    writer.put (0, 15);           // table_select
                    writer.put (0, 4);            // region0_count
                    writer.put (0, 3);            // region1_count
                    writer.put (0, 1);            // preflag
                    writer.put (0, 1);            // scalefac_scale
                    writer.put (1, 1);            // count1table_select: table B
                }

                EXPECT_EQ (writer.mBit, (4 + 32) * 8);
                stream.append (writer.mBytes.data(), writer.mBytes.size());
            }

            return stream;
        }

    private:
        static constexpr int FrameBytes = 96; // 144 · 32000 / 48000

        explicit Layer3Writer (int frameBytes = FrameBytes) : mBytes ((size_t) frameBytes, 0) {}

        std::vector<juce::uint8> mBytes;
        int mBit = 0;

        void put (unsigned int value, int bits)
        {
            for (int b = bits - 1; b >= 0; --b, ++mBit)
                if ((value >> b) & 1u)
                    mBytes[(size_t) (mBit / 8)] |= (juce::uint8) (0x80 >> (mBit % 8));
        }

        struct Granule
        {
            unsigned int code;   // Huffman code of the pair (table 1) followed by its sign bits
            int codeBits;
            int gain;
        };

        static Granule granuleFor (int index)
        {
            // (1, 0): "01" + sign; (1, 1): "000" + two signs.
            const bool both = index % 3 == 1;
            const bool negative = index % 4 == 2;
            const int gain = 170 + (index * 7) % 24;

            if (both)
                return { (0u << 2) | (negative ? 3u : 1u), 5, gain };

            return { (1u << 1) | (negative ? 1u : 0u), 3, gain };
        }

        void writeFrame (int frame)
        {
            // Header: sync, MPEG-1, Layer III, no CRC, 32 kbit/s, 48 kHz, no padding, mono.
            put (0x7ff, 11);
            put (3, 2);
            put (1, 2);
            put (1, 1);
            put (1, 4);
            put (1, 2);
            put (0, 1);
            put (0, 1);
            put (3, 2);
            put (0, 2);
            put (0, 4);

            const Granule granules[2] = { granuleFor (2 * frame), granuleFor (2 * frame + 1) };

            // Side information: main data starts here, no scale factors shared.
            put (0, 9);
            put (0, 5);
            put (0, 4);

            for (const Granule& g : granules)
            {
                put ((unsigned int) g.codeBits, 12); // part2_3_length: no scale factor bits
                put (1, 9);                           // big_values: one pair
                put ((unsigned int) g.gain, 8);       // global_gain
                put (0, 4);                           // scalefac_compress: slen 0 / 0
                put (0, 1);                           // long blocks
                put (1, 5);                           // table_select: table 1, then unused
                put (0, 5);
                put (0, 5);
                put (0, 4);                           // region0_count
                put (0, 3);                           // region1_count
                put (0, 1);                           // preflag
                put (0, 1);                           // scalefac_scale
                put (0, 1);                           // count1table_select
            }

            EXPECT_EQ (mBit, (4 + 17) * 8);

            for (const Granule& g : granules)
                put (g.code, g.codeBits);
        }
    };

    //==========================================================================
    /** The formats the manager container registers, in its order (CoreAudio exists on macOS only). */
    void registerFormats (juce::AudioFormatManager& manager)
    {
        manager.registerFormat (new juce::WavAudioFormat(), true);
        manager.registerFormat (new juce::AiffAudioFormat(), false);
        manager.registerFormat (new juce::FlacAudioFormat(), false);
        manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
        manager.registerFormat (new juce::MP3AudioFormat(), false);
        manager.registerFormat (new QRVVarnelWavFormat(), false);
        manager.registerFormat (new QRVVarnelMP3Format(), false);
    }

    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> buffer ((int) reader.numChannels, (int) reader.lengthInSamples);
        EXPECT_TRUE (reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true));
        return buffer;
    }

    bool buffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    std::unique_ptr<juce::AudioFormatReader> readerForPlain (juce::AudioFormat& format, const juce::MemoryBlock& data)
    {
        return std::unique_ptr<juce::AudioFormatReader> (
            format.createReaderFor (new juce::MemoryInputStream (data, true), true));
    }
}

//==============================================================================
TEST (QRVCipherStreamInput, UnscramblesWholeReadsAndKeepsLengthsAndPositions)
{
    const juce::MemoryBlock plain = randomBytes (1000, 1);
    const juce::MemoryBlock stored = scrambled (plain);
    EXPECT_NE (plain, stored);

    QRVCipherStreamInput stream (new juce::MemoryInputStream (stored, true), true);
    EXPECT_EQ (stream.getTotalLength(), (juce::int64) stored.getSize());

    juce::MemoryBlock read (1000);
    EXPECT_EQ (stream.read (read.getData(), 1000), 1000);
    EXPECT_EQ (read, plain);
    EXPECT_EQ (stream.getPosition(), 1000);
    EXPECT_TRUE (stream.isExhausted());
}

TEST (QRVCipherStreamInput, PiecewiseReadsWithSeeksMatchOneWholeRead)
{
    const juce::MemoryBlock plain = randomBytes (997, 2);
    const juce::MemoryBlock stored = scrambled (plain);
    std::mt19937 rng (3);

    for (const int piece : { 1, 7, 8, 31, 32, 33 })
    {
        QRVCipherStreamInput stream (new juce::MemoryInputStream (stored, true), true);

        // Pieces read in a shuffled order, each after a seek to its start.
        std::vector<int> starts;

        for (int start = 0; start < 997; start += piece)
            starts.push_back (start);

        std::shuffle (starts.begin(), starts.end(), rng);
        juce::MemoryBlock assembled (997, true);

        for (const int start : starts)
        {
            ASSERT_TRUE (stream.setPosition (start));
            const int wanted = std::min (piece, 997 - start);
            ASSERT_EQ (stream.read (static_cast<char*> (assembled.getData()) + start, wanted), wanted);
            ASSERT_EQ (stream.getPosition(), start + wanted);
        }

        EXPECT_EQ (assembled, plain) << "pieces of " << piece;
    }
}

TEST (QRVCipherStreamInput, ReadsOfNothingOrFailedReadsLeaveTheDestinationAlone)
{
    const juce::MemoryBlock stored = scrambled (randomBytes (16, 4));
    char destination[16];
    std::memset (destination, 0x55, sizeof (destination));

    QRVCipherStreamInput atEnd (new juce::MemoryInputStream (stored, true), true);
    atEnd.setPosition (16);
    EXPECT_EQ (atEnd.read (destination, 16), 0);

    QRVCipherStreamInput failing (new FailingStream(), true);
    EXPECT_EQ (failing.read (destination, 16), -1);

    for (const char c : destination)
        ASSERT_EQ (c, 0x55);
}

TEST (QRVCipherStreamInput, DeletesItsSourceOnlyWhenAskedTo)
{
    const juce::MemoryBlock data (8, true);
    bool deleted = false;

    auto* kept = new TrackedStream (data, deleted);
    std::make_unique<QRVCipherStreamInput> (kept, false).reset();
    EXPECT_FALSE (deleted);
    delete kept;
    EXPECT_TRUE (deleted);

    std::make_unique<QRVCipherStreamInput> (new TrackedStream (data, deleted), true).reset();
    EXPECT_TRUE (deleted);
}

//==============================================================================
TEST (QRVVarnelFormats, AnswerAsReadOnlyFormatsOfTheirExtensions)
{
    QRVVarnelWavFormat wav;
    QRVVarnelMP3Format mp3;

    EXPECT_EQ (wav.getFormatName(), "Varnel Audio Wav");
    EXPECT_EQ (wav.getFileExtensions(), juce::StringArray ({ ".va_wav", ".va_table" }));
    EXPECT_EQ (wav.getPossibleSampleRates(),
               juce::Array<int> ({ 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000,
                                   352800, 384000 }));
    EXPECT_EQ (wav.getPossibleBitDepths(), juce::Array<int> ({ 8, 16, 24, 32 }));

    EXPECT_EQ (mp3.getFormatName(), "Varnel Audio Mp3");
    EXPECT_EQ (mp3.getFileExtensions(), juce::StringArray ({ ".va_mp3" }));
    EXPECT_TRUE (mp3.getPossibleSampleRates().isEmpty());
    EXPECT_TRUE (mp3.getPossibleBitDepths().isEmpty());

    for (juce::AudioFormat* format : { (juce::AudioFormat*) &wav, (juce::AudioFormat*) &mp3 })
    {
        EXPECT_TRUE (format->canDoStereo());
        EXPECT_TRUE (format->canDoMono());
        EXPECT_FALSE (format->isCompressed());

        juce::MemoryOutputStream out;
        EXPECT_EQ (format->createWriterFor (&out, 44100.0, 2, 16, {}, 0), nullptr);
    }

    EXPECT_TRUE (wav.canHandleFile (juce::File ("/tmp/loop.va_table")));
    EXPECT_TRUE (wav.canHandleFile (juce::File ("/tmp/loop.VA_WAV")));
    EXPECT_FALSE (wav.canHandleFile (juce::File ("/tmp/loop.wav")));
    EXPECT_TRUE (mp3.canHandleFile (juce::File ("/tmp/loop.va_mp3")));
}

TEST (QRVVarnelFormats, ScrambledWavFilesReadBackTheSamplesOfThePlainFile)
{
    QRVTemporaryDataHome home;
    juce::AudioFormatManager manager;
    registerFormats (manager);
    juce::WavAudioFormat plainWav;

    struct Case { int channels; double rate; int bits; const char* extension; };

    for (const Case c : { Case { 2, 44100.0, 24, ".va_table" }, Case { 1, 48000.0, 16, ".va_wav" },
                          Case { 2, 96000.0, 32, ".va_wav" }, Case { 3, 22050.0, 8, ".va_table" } })
    {
        const juce::MemoryBlock wavData = makeWav (c.channels, c.rate, c.bits, 5000);
        const juce::File file = home.getRoot().getChildFile (juce::String ("sample") + juce::String (c.bits) + c.extension);
        ASSERT_TRUE (file.replaceWithData (scrambled (wavData).getData(), wavData.getSize()));

        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << file.getFileName();
        EXPECT_EQ (reader->getFormatName(), "WAV file"); // decoded by the standard WAV reader
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ ((int) reader->numChannels, c.channels);
        EXPECT_EQ (reader->lengthInSamples, 5000);

        auto plainReader = readerForPlain (plainWav, wavData);
        const juce::AudioBuffer<float> expected = readAll (*plainReader);
        const juce::AudioBuffer<float> whole = readAll (*reader);
        EXPECT_TRUE (buffersEqual (whole, expected)) << file.getFileName();

        // Reads of any pieces, in any order, give the same samples.
        juce::AudioBuffer<float> pieces (c.channels, 5000);
        std::mt19937 rng (c.bits);

        for (int start = 4999; start >= 0;)
        {
            const int length = 1 + (int) (rng() % 700);
            const int from = std::max (0, start - length + 1);
            ASSERT_TRUE (reader->read (&pieces, from, start - from + 1, from, true, true));
            start = from - 1;
        }

        EXPECT_TRUE (buffersEqual (pieces, expected)) << file.getFileName();
    }
}

TEST (QRVVarnelFormats, PlainOrDamagedDataUnderTheExtensionsIsRefused)
{
    QRVTemporaryDataHome home;
    juce::AudioFormatManager manager;
    registerFormats (manager);

    const juce::MemoryBlock wavData = makeWav (1, 44100.0, 16, 1000);
    const juce::File plainNamedScrambled = home.getRoot().getChildFile ("plain.va_wav");
    ASSERT_TRUE (plainNamedScrambled.replaceWithData (wavData.getData(), wavData.getSize()));
    EXPECT_EQ (manager.createReaderFor (plainNamedScrambled), nullptr);

    const juce::File noise = home.getRoot().getChildFile ("noise.va_mp3");
    const juce::MemoryBlock bytes = randomBytes (4000, 9);
    ASSERT_TRUE (noise.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (manager.createReaderFor (noise), nullptr);
}

TEST (QRVVarnelFormats, ZeroSampleRateIsRefusedAndOwnershipFollowsTheFlag)
{
    QRVVarnelWavFormat format;

    // A valid WAV whose header rate is patched to 0: the rate follows the "fmt " chunk's id and
    // size (8 bytes), format tag and channel count (4 bytes).
    juce::MemoryBlock wavData = makeWav (1, 44100.0, 16, 1000);
    const char* bytes = static_cast<const char*> (wavData.getData());
    const char fmtId[] = { 'f', 'm', 't', ' ' };
    const auto fmtChunk = (int) (std::search (bytes, bytes + wavData.getSize(), fmtId, fmtId + 4) - bytes);
    ASSERT_LT (fmtChunk, (int) wavData.getSize());
    const int rateOffset = fmtChunk + 12;
    ASSERT_EQ (juce::ByteOrder::littleEndianInt (static_cast<char*> (wavData.getData()) + rateOffset), 44100u);
    std::memset (static_cast<char*> (wavData.getData()) + rateOffset, 0, 4);
    const juce::MemoryBlock stored = scrambled (wavData);

    bool deleted = false;
    EXPECT_EQ (format.createReaderFor (new TrackedStream (stored, deleted), true), nullptr);
    EXPECT_TRUE (deleted);

    auto* keptSource = new TrackedStream (stored, deleted);
    EXPECT_EQ (format.createReaderFor (keptSource, false), nullptr);
    EXPECT_FALSE (deleted);
    delete keptSource;

    // A good file with the flag false: the reader leaves the source to its owner.
    const juce::MemoryBlock good = scrambled (makeWav (1, 44100.0, 16, 1000));
    auto* source = new TrackedStream (good, deleted);
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (source, false));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    reader.reset();
    EXPECT_FALSE (deleted);
    delete source;
}

TEST (QRVVarnelFormats, ReadersWithoutAUsableSampleRateAreRefused)
{
    // Whatever the decoder reports, a reader whose rate is 0, negative or not finite never
    // reaches a caller that would divide by it.
    const juce::MemoryBlock data (64, true);

    for (const double rate : { 0.0, -48000.0, std::nan (""), HUGE_VAL })
    {
        FixedRateFormat decoder (rate);
        bool deleted = false;

        EXPECT_EQ (QRVVarnelFormatHelpers::createUnscrambledReader (decoder, "Test", new TrackedStream (data, deleted), true),
                   nullptr) << rate;
        EXPECT_TRUE (deleted) << rate;

        auto* kept = new TrackedStream (data, deleted);
        EXPECT_EQ (QRVVarnelFormatHelpers::createUnscrambledReader (decoder, "Test", kept, false), nullptr) << rate;
        EXPECT_FALSE (deleted) << rate;
        delete kept;
    }

    FixedRateFormat usable (44100.0);
    bool deleted = false;
    std::unique_ptr<juce::AudioFormatReader> reader (
        QRVVarnelFormatHelpers::createUnscrambledReader (usable, "Test", new TrackedStream (data, deleted), true));
    ASSERT_NE (reader, nullptr);
    reader.reset();
    EXPECT_TRUE (deleted);
}

TEST (QRVVarnelFormats, ScrambledMp3ReadsBackTheSamplesOfThePlainStream)
{
    QRVTemporaryDataHome home;
    juce::AudioFormatManager manager;
    registerFormats (manager);

    const juce::MemoryBlock mp3Data = Layer3Writer::makeStream (40);
    const juce::File file = home.getRoot().getChildFile ("tones.va_mp3");
    ASSERT_TRUE (file.replaceWithData (scrambled (mp3Data).getData(), mp3Data.getSize()));

    juce::MP3AudioFormat plainMp3;
    auto plainReader = readerForPlain (plainMp3, mp3Data);
    ASSERT_NE (plainReader, nullptr);
    EXPECT_EQ (plainReader->sampleRate, 48000.0);
    EXPECT_EQ (plainReader->numChannels, 1u);

    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, plainReader->lengthInSamples);

    const juce::AudioBuffer<float> expected = readAll (*plainReader);
    const juce::AudioBuffer<float> decoded = readAll (*reader);

    // The fixture decodes to sound, not silence, and both paths decode it identically.
    EXPECT_GT (expected.getRMSLevel (0, 0, expected.getNumSamples()), 1e-3f);
    EXPECT_TRUE (buffersEqual (decoded, expected));
}

TEST (QRVVarnelFormats, Mp3WhoseRightChannelFillsTheGranuleIsDecodedWithinIt)
{
    // Intensity stereo starts at the band after the right channel's last value: here there is
    // none, and JUCE's decoder wrote past the granule's lines (the ASan build stops there).
    QRVTemporaryDataHome home;
    const juce::MemoryBlock mp3Data = Layer3Writer::makeIntensityStereoStream (8);
    const juce::File file = home.getRoot().getChildFile ("filled.va_mp3");
    ASSERT_TRUE (file.replaceWithData (scrambled (mp3Data).getData(), mp3Data.getSize()));

    QRVVarnelMP3Format format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);

    juce::AudioBuffer<float> decoded (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < decoded.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (decoded.getSample (channel, i)));
}

} // namespace
} // namespace QRVVarnelSampleFormatsTest
