#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** Reading XML that comes from outside the instance: the plug-in state a host hands back, preset
    and sub-preset files, the machine-wide settings file; and keeping what the instance writes of
    them readable.

    juce::XmlDocument parses recursively (one chain of stack frames per level of nesting, and per
    entity it expands from a document type), so no stored text reaches it. Expat reads the text
    instead: it keeps its open elements on the heap, not the stack, and the handlers here build the
    juce::XmlElement tree as JUCE's parser would (whitespace-only text dropped, CDATA sections as
    text elements, nothing read past the document element). While it reads, a document is refused
    as soon as it
    - declares a document type (so no entity beyond XML's five and character references is ever
      expanded: no entity bombs, no recursion through entities, no external files),
    - nests deeper than maximumElementDepth (the tree JUCE builds, copies and frees is recursive),
    - names more distinct attributes than maximumAttributeNames, gives one element more than
      maximumAttributesPerElement, or holds more than maximumElementsAndAttributes in all, a text
      or CDATA section counting as the element JUCE makes of it (JUCE keeps attribute names in a
      process-wide sorted pool and a tree's properties in lists searched from the front, and
      whoever applies a tree walks it: without these bounds a few megabytes of elements or
      attributes take seconds to minutes to turn into a tree and apply);
    and a text or file larger than maximumDocumentBytes is refused unread. Files are read only
    when they are regular (QRVFileAccessHelpers::readRegularFile), so a device, a pipe or a folder
    at a stored file's path is refused at once.

    Any thread; nothing here keeps state. */
namespace QRVXmlHelpers
{
    /** The deepest nesting accepted. The product's deepest document, the plug-in state, nests six
        levels (root, "App_State", "Node_Properties", the node, "TIRAVO", a path); the limit leaves
        room for that to grow while keeping every recursive walk over the tree shallow. */
    inline constexpr int maximumElementDepth = 16;

    /** The largest stored document read: some 25 times the largest state the product writes
        (about 610 kB: every path with every point, every parameter moved and locked). */
    inline constexpr std::size_t maximumDocumentBytes = 16 * 1024 * 1024;

    /** How many differently named attributes one document may use; the product's largest state
        uses about 300. */
    inline constexpr int maximumAttributeNames = 4096;

    /** How many attributes one element may carry; the product's widest element carries 260. */
    inline constexpr int maximumAttributesPerElement = 1024;

    /** How many elements and attributes one document may hold in all; the product's largest state
        holds about 17 000. Within this, the heaviest text a reader accepts turns into a tree, and
        is applied, in well under a second. */
    inline constexpr int maximumElementsAndAttributes = 250000;

    /** The document element of the text, or null with the reason in `error` (a few words that
        follow "refused: "): a text that is not valid UTF-8, is too large, is not well-formed XML,
        declares a document type, or passes one of the limits above. */
    std::unique_ptr<juce::XmlElement> parseUntrusted (const juce::String& text, juce::String& error);

    /** The same for a file's content (readUntrustedText, then the above). */
    std::unique_ptr<juce::XmlElement> parseUntrusted (const juce::File& file, juce::String& error);

    /** A stored file's text: only a regular file of at most maximumDocumentBytes is read, a byte
        order mark is followed (UTF-8 or UTF-16) and dropped, and UTF-8 text must be valid. On
        refusal `text` is left as it was and `error` says why. */
    bool readUntrustedText (const juce::File& file, juce::String& text, juce::String& error);

    /** Leaves out of every attribute value and text of the tree the characters that XML 1.0
        cannot carry: the controls other than tab, line feed and carriage return, surrogates,
        U+FFFE and U+FFFF. JUCE writes them as character references, which no reader accepts, so a
        single one in a name would make the whole written document unreadable. For a document
        about to be stored. */
    void dropCharactersXmlCannotCarry (juce::XmlElement& document);
}
