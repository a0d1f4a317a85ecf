/*
 * Turns a host's state block into an XML document in stages, each relying on the ones before:
 * size, header, encoding, parsing, then root tag and product id. The first stage that fails fills
 * the error text and returns null, so the caller, who owns the result, gets a whole document or a
 * reason.
 */
#include "processor/QRVPluginStateChunk.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVXmlHelpers.h"
#include "platform/QRVJuceTextHelpers.h"

#include <limits>

namespace
{
    const juce::String metaTag { "Meta" };
    const juce::String productIdAttribute { "PRODUCT_ID" };

    juce::String productRootName()
    {
        // An XML tag name cannot hold spaces: a product called "Two Words" has the root
        // "TwoWords".
        return QRVVersion::PRODUCT_NAME.removeCharacters (" ");
    }
}

std::unique_ptr<juce::XmlElement> QRVPluginStateChunk::read (const void* data, int sizeInBytes, juce::String& error)
{
    // Comes before any read of the block: the header reads below need all eight bytes, and one
    // more leaves room for text.
    if (data == nullptr || sizeInBytes < headerBytes + 1)
    {
        error = "the state is " + juce::String (juce::jmax (0, sizeInBytes)) + " bytes long, too short to hold a document";
        return nullptr;
    }

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
    {
        error = "the state does not start with the plug-in state's magic number";
        return nullptr;
    }

    // The stored value is unsigned; in 64 bits 0x80000000 stays positive and fails the upper
    // bound, which also keeps the later cast to int in range.
    const auto storedLength = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0 || storedLength > std::numeric_limits<juce::int32>::max())
    {
        error = "the state's text length is " + juce::String (storedLength);
        return nullptr;
    }

    // In a block of 108 bytes, a stored length of 500 is cut to 100, while one of 60 leaves the
    // last 40 bytes unread.
    const auto textLength = (size_t) juce::jmin (storedLength, (juce::int64) sizeInBytes - headerBytes);
    const auto* textBytes = reinterpret_cast<const char*> (bytes + headerBytes);

    // A truncated multi-byte sequence would let JUCE's text handling read past the data, and an
    // overlong one write past its copies.
    if (! QRVJuceTextHelpers::isValidUtf8 (textBytes, textLength))
    {
        error = "the state's text is not valid UTF-8";
        return nullptr;
    }

    const auto text = juce::String::fromUTF8 (textBytes, (int) textLength);

    juce::String parseError;
    auto document = QRVXmlHelpers::parseUntrusted (text, parseError);
    if (document == nullptr)
    {
        error = "the state's text is refused: " + parseError;
        return nullptr;
    }

    if (document->getTagName() != productRootName())
    {
        error = "the state's document belongs to \"" + document->getTagName() + "\", not to " + productRootName();
        return nullptr;
    }

    if (const auto* meta = findChildIgnoringCase (*document, metaTag))
    {
        // A document without this attribute, or without the element at all, is accepted.
        if (meta->hasAttribute (productIdAttribute) && meta->getStringAttribute (productIdAttribute) != QRVVersion::PRODUCT_ID)
        {
            error = "the state is of the product \"" + meta->getStringAttribute (productIdAttribute) + "\"";
            return nullptr;
        }
    }

    return document;
}

// The result points into the parent's tree and is valid only as long as that child exists.
const juce::XmlElement* QRVPluginStateChunk::findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            return child;

    return nullptr;
}
