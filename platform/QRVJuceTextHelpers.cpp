#include "platform/QRVJuceTextHelpers.h"

#include <juce_core/juce_core.h>

#include <cstdint>

bool QRVJuceTextHelpers::isSafeJuceText (const char* bytes, std::size_t size)
{
    const auto* byte = reinterpret_cast<const unsigned char*> (bytes);
    const auto* const end = byte + size;

    // Decodes as juce::CharPointer_UTF8::getAndAdvance does, with the end of the bytes read as the
    // zero that ends a juce::String (JUCE stops a sequence at the first byte that does not continue
    // it), so nothing past `end` is read.
    while (byte < end)
    {
        const auto* const start = byte;
        std::uint32_t character = *byte++;

        if (character >= 0x80)
        {
            std::uint32_t mask = 0x7f, bit = 0x40;
            int numExtraBytes = 0;

            while ((character & bit) != 0 && bit > 0x8)
            {
                mask >>= 1;
                bit >>= 1;
                ++numExtraBytes;
            }

            character &= mask;

            for (int i = 0; i < numExtraBytes && byte < end && (*byte & 0xc0) == 0x80; ++i)
                character = (character << 6) | (*byte++ & 0x3f);
        }

        if (character == 0
            || (std::size_t) (byte - start) != juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) character))
            return false;
    }

    return true;
}

bool QRVJuceTextHelpers::isValidUtf8 (const char* bytes, std::size_t size)
{
    return juce::CharPointer_UTF8::isValidString (bytes, (int) size) && isSafeJuceText (bytes, size);
}
