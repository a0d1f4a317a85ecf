#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** Makes damaged copies of a stored file's bytes with a fixed random sequence, blind to its
    structure but for a few textual hooks (digits, tags, quotes): bits flipped, bytes inserted,
    deleted or repeated, cuts, splices of two valid files, 32-bit length fields made huge, numbers
    made huge or not numbers at all, deep nesting and invalid UTF-8. Counts how often each kind ran.
    One thread at a time. */
class QRVByteMutator
{
public:
    enum Kind
    {
        flipBits,
        insertBytes,
        deleteRange,
        truncate,
        splice,
        repeatRange,
        largeLengthField,
        hugeNumber,
        deepNesting,
        invalidUtf8,
        numKinds
    };

    /** `seeds` are the valid files a splice takes its second half from; not empty. */
    QRVByteMutator (juce::Random& random, std::vector<juce::MemoryBlock> seeds);

    /** One to three changes of a copy of `original`. */
    juce::MemoryBlock mutate (const juce::MemoryBlock& original);

    static const char* nameOf (Kind kind);
    juce::int64 countOf (Kind kind) const { return mCounts[(size_t) kind]; }

private:
    void _apply (Kind kind, juce::MemoryBlock& data);
    size_t _position (const juce::MemoryBlock& data, bool inclusiveEnd = true);
    /** A random place just after one of the given bytes, or anywhere when none is found. */
    size_t _positionAfter (const juce::MemoryBlock& data, const char* anyOf);
    /** The start and length of a random run of digits, or a length of 0 when there is none. */
    std::pair<size_t, size_t> _digitRun (const juce::MemoryBlock& data);

    juce::Random& mRandom;
    std::vector<juce::MemoryBlock> mSeeds;
    std::array<juce::int64, numKinds> mCounts {};
};
