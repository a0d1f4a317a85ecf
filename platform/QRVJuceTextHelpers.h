#pragma once

#include <cstddef>

/** What a juce::String can hold. JUCE copies a string by counting the characters it decodes and
    then moving the bytes as they lie, and it reads an overlong sequence (C0 8A for a line feed,
    C0 80 for a zero) as a character that takes fewer bytes than the sequence: every copy of a
    string that holds one writes past its buffer. juce::CharPointer_UTF8::isValidString lets such
    sequences through, so bytes from outside (a file name, a file, a host's state, an answer from
    the network) are checked here before they become a juce::String.

    Any thread; nothing here keeps state. */
namespace QRVJuceTextHelpers
{
    /** Whether a juce::String can hold these bytes as they are: each character JUCE reads from
        them takes as many bytes as JUCE writes for it, and none reads as zero. Text that is not
        UTF-8 at all (a Latin-1 name) may still pass: JUCE holds it safely, if not legibly. */
    bool isSafeJuceText (const char* bytes, std::size_t size);

    /** Whether the bytes are UTF-8 as JUCE checks it (juce::CharPointer_UTF8::isValidString: no
        sequence cut short, none beyond U+10FFFF) that a juce::String can also hold safely: what a
        reader of stored text accepts as UTF-8. */
    bool isValidUtf8 (const char* bytes, std::size_t size);
}
