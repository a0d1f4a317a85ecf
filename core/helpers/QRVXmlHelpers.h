#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parsing XML that comes from outside the instance: the plug-in state a host hands back, preset
    and sub-preset files, the machine-wide settings file.

    juce::XmlDocument parses recursively, one stack frame chain per level of nesting: a document
    of some ten thousand nested elements overflows the thread's stack before the parser can fail.
    So a flat scan measures the nesting first, and a document nested deeper than any the product
    writes is refused without being parsed.

    Any thread; nothing here keeps state. */
namespace QRVXmlHelpers
{
    /** The deepest nesting accepted. The product's deepest document, the plug-in state, nests six
        levels (root, "App_State", "Node_Properties", the node, "TIRAVO", a path); the limit leaves
        room for that to grow while staying far below what the parser's recursion survives. */
    inline constexpr int maximumElementDepth = 16;

    /** How deep the elements of an XML text nest, found without parsing: tags are counted, while
        comments, CDATA sections, processing instructions, declarations and quoted attribute values
        are skipped. The scan stops as soon as the depth passes `limit` and returns limit + 1. A
        malformed text gives whatever depth its tags reach; the parser judges it afterwards. */
    int getElementDepth (const juce::String& text, int limit = maximumElementDepth);

    /** The document element of the text, or null with the reason in `error`: a text that is not
        valid UTF-8, one nested deeper than maximumElementDepth, or one that does not parse as XML. */
    std::unique_ptr<juce::XmlElement> parseUntrusted (const juce::String& text, juce::String& error);

    /** The same for a file's content; a file that cannot be read gives null and says so. */
    std::unique_ptr<juce::XmlElement> parseUntrusted (const juce::File& file, juce::String& error);
}
