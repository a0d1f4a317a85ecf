/*
 * Produces damaged variants of valid input by applying random changes to a copy of it. mutate
 * draws one to three kinds and hands each to _apply, which edits the block in place, so later
 * changes work on the result of earlier ones. The position helpers choose where to cut or insert,
 * some by looking for markers or numbers in the text. The choices all come from mRandom, so the
 * order of draws is part of what makes a run repeatable. The seeds serve only as donors for
 * splices.
 */
#include "support/QRVByteMutator.h"

#include <cstring>

QRVByteMutator::QRVByteMutator (juce::Random& random, std::vector<juce::MemoryBlock> seeds)
    : mRandom (random), mSeeds (std::move (seeds))
{
    // Checks the member, since the parameter has been moved from. Splicing draws an index below
    // the seed count and so needs at least one seed.
    jassert (! mSeeds.empty());
}

juce::MemoryBlock QRVByteMutator::mutate (const juce::MemoryBlock& original)
{
    juce::MemoryBlock data (original);
    // nextInt (3) gives 0 to 2, so the loop runs one to three times. A kind may be drawn more than
    // once.
    for (int changes = 1 + mRandom.nextInt (3); --changes >= 0;)
        _apply ((Kind) mRandom.nextInt ((int) numKinds), data);
    return data;
}

const char* QRVByteMutator::nameOf (Kind kind)
{
    // Indexed by the kind's value, so the order must follow the enum; numKinds has no entry.
    static const char* const names[] { "bit flips", "inserted bytes", "deleted ranges", "truncations", "splices",
                                       "repeated ranges", "large length fields", "huge or non-numbers", "deep nesting",
                                       "invalid UTF-8" };
    return names[(size_t) kind];
}

size_t QRVByteMutator::_position (const juce::MemoryBlock& data, bool inclusiveEnd)
{
    // For 10 bytes the result is 0 to 9, or 0 to 10 with inclusiveEnd, where 10 means appending.
    // Empty data gives 0 either way, which is no readable index.
    const auto size = (int) data.getSize() + (inclusiveEnd ? 1 : 0);
    return size <= 0 ? 0 : (size_t) mRandom.nextInt (size);
}

size_t QRVByteMutator::_positionAfter (const juce::MemoryBlock& data, const char* anyOf)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    std::vector<size_t> places;
    // The zero test is needed because strchr also matches the terminator of anyOf. Places lie just
    // behind the match, so one may equal the data size.
    for (size_t i = 0; i < data.getSize(); ++i)
        if (bytes[i] != 0 && std::strchr (anyOf, bytes[i]) != nullptr)
            places.push_back (i + 1);
    return places.empty() ? _position (data) : places[(size_t) mRandom.nextInt ((int) places.size())];
}

std::pair<size_t, size_t> QRVByteMutator::_digitRun (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < data.getSize();)
    {
        // In "x-1.5 y" the run is { 1, 4 }. An exponent letter splits a number in two, and a lone
        // dot or minus counts as a run.
        size_t end = i;
        while (end < data.getSize() && (juce::CharacterFunctions::isDigit (bytes[end]) || bytes[end] == '.' || bytes[end] == '-'))
            ++end;
        if (end > i)
            runs.push_back ({ i, end - i });
        i = end + 1;
    }
    // The { 0, 0 } pair makes hugeNumber remove nothing and insert at the front.
    return runs.empty() ? std::pair<size_t, size_t> { 0, 0 } : runs[(size_t) mRandom.nextInt ((int) runs.size())];
}

void QRVByteMutator::_apply (Kind kind, juce::MemoryBlock& data)
{
    // Counts the attempt, even when the data is too short for the change to have an effect.
    ++mCounts[(size_t) kind];
    const auto size = data.getSize();

    switch (kind)
    {
        case flipBits:
            // One to eight flips; the size test comes before any index is drawn, so empty data is
            // left alone. Two flips of the same bit cancel out.
            for (int i = 1 + mRandom.nextInt (8); size > 0 && --i >= 0;)
                static_cast<juce::uint8*> (data.getData())[_position (data, false)] ^= (juce::uint8) (1 << mRandom.nextInt (8));
            break;

        case insertBytes:
        {
            juce::MemoryBlock junk ((size_t) 1 + (size_t) mRandom.nextInt (64));
            for (size_t i = 0; i < junk.getSize(); ++i)
                junk[i] = (char) mRandom.nextInt (256);
            data.insert (junk.getData(), junk.getSize(), _position (data));
            break;
        }

        case deleteRange:
        {
            const auto start = _position (data);
            // The length stays within what is left: 10 bytes with start 7 allow 0 to 3. A start at
            // the very end removes nothing.
            data.removeSection (start, (size_t) mRandom.nextInt (1 + (int) juce::jmin ((size_t) 4096, size - start)));
            break;
        }

        case truncate:
            data.setSize (_position (data));
            break;

        case splice:
        {
            // The first part of this file, the rest of another valid one from anywhere.
            const auto& other = mSeeds[(size_t) mRandom.nextInt ((int) mSeeds.size())];
            const auto from = _position (other);
            data.setSize (_position (data));
            data.append (static_cast<const char*> (other.getData()) + from, other.getSize() - from);
            break;
        }

        case repeatRange:
        {
            const auto start = _position (data);
            const auto length = (size_t) mRandom.nextInt (1 + (int) juce::jmin ((size_t) 512, size - start));
            // Copied out first, because inserting into data can move the memory that the range
            // came from.
            const juce::MemoryBlock range (static_cast<const char*> (data.getData()) + start, length);
            // Half the time up to 4 copies, otherwise up to 2000, so with 512 bytes a range adds
            // at most 1,024,000 bytes.
            for (int copies = 1 + mRandom.nextInt (mRandom.nextBool() ? 4 : 2000); --copies >= 0;)
                data.insert (range.getData(), range.getSize(), start);
            break;
        }

        case largeLengthField:
        {
            // Headers and chunk sizes: the bytes after a 4-byte tag or at a 4-byte boundary.
            static const juce::uint32 values[] { 0x7fffffffu, 0xffffffffu, 0x80000000u, 0x7ffffff0u, 0x40000000u, 0u, 1u };
            // Stores the value in little-endian byte order on any host.
            const auto value = juce::ByteOrder::swapIfBigEndian (values[mRandom.nextInt ((int) std::size (values))]);
            if (size >= 4)
            {
                // With 10 bytes the draw gives 0, 4 or 8, and 8 is pulled back to 6 so that four
                // bytes still fit.
                const auto at = juce::jmin ((size_t) (mRandom.nextInt ((int) size / 4 + 1) * 4), size - 4);
                std::memcpy (static_cast<char*> (data.getData()) + at, &value, 4);
            }
            break;
        }

        case hugeNumber:
        {
            static const char* const numbers[] { "1e309", "-1e309", "nan", "NaN", "inf", "-inf", "Infinity", "1e38",
                                                 "-3.4e38", "99999999999999999999999", "-2147483649", "2147483648",
                                                 "1e-320", "0x7fffffff", "-0", "", "1.#QNAN", "4294967295" };
            const auto [start, length] = _digitRun (data);
            const char* number = numbers[mRandom.nextInt ((int) std::size (numbers))];
            // Removal precedes insertion at the same start: "gain=0.5" has the run { 5, 3 } and
            // can become "gain=1e309". The empty entry just deletes the number.
            data.removeSection (start, length);
            data.insert (number, std::strlen (number), start);
            break;
        }

        case deepNesting:
        {
            // The shift gives 1000 to 128000 opening tags. Closing tags are optional and their
            // number is drawn separately, so the nesting is often unbalanced.
            juce::String nest = juce::String::repeatedString ("<a>", 1000 << mRandom.nextInt (8));
            if (mRandom.nextBool())
                nest << juce::String::repeatedString ("</a>", 1000 << mRandom.nextInt (8));
            data.insert (nest.toRawUTF8(), nest.getNumBytesAsUTF8(), _positionAfter (data, ">"));
            break;
        }

        case invalidUtf8:
        {
            static const char* const sequences[] { "\xC0\x80", "\xFF", "\xFE\xFF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                                   "\xE2\x82", "\x80", "\xF8\x88\x80\x80\x80", "&#0;", "&#x110000;",
                                                   "&#xD800;", "\xEF\xBB\xBF", "\x01", "&#99999999999;" };
            const char* sequence = sequences[mRandom.nextInt ((int) std::size (sequences))];
            // Lengths come from strlen, so an entry with a zero byte would be cut short. Half the
            // draws aim just behind a quote, where attribute values begin or end.
            data.insert (sequence, std::strlen (sequence), mRandom.nextBool() ? _positionAfter (data, "\"") : _position (data));
            break;
        }

        // mutate draws below numKinds, so this value does not arrive from there.
        case numKinds:
            break;
    }
}
