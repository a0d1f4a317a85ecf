#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The checks a plug-in state from a host must pass before anything is applied. The state is
    JUCE's binary XML (juce::AudioProcessor::copyXmlToBinary writes it: the magic 0x21324356
    little-endian, the text length little-endian, the UTF-8 text on one line with the standard
    header, a zero byte); unlike getXmlFromBinary, the reader says why it refuses a chunk. */
class QRVPluginStateChunk
{
public:
    static constexpr juce::uint32 magicNumber = 0x21324356;
    static constexpr int headerBytes = 8;

    /** The document of a chunk, or null with the reason in `error`: a block shorter than 9 bytes,
        another magic number, a length of 0, text that is not valid UTF-8, text nested deeper than
        any state (refused before it is parsed, QRVXmlHelpers::parseUntrusted), text that is not
        XML, a root other than the product's name, or a "Meta" whose "PRODUCT_ID" names another
        product. A stored length beyond the data is cut to the data. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, juce::String& error);

    /** The first child element whose tag equals the name ignoring case; null when there is none. */
    static const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName);
};
