/*
 * Builds a JUCE element tree from XML text with Expat under fixed limits, and strips from a tree
 * the characters XML cannot carry. A file is read and decoded first, then takes the same path as a
 * text, which checks size and UTF-8 before a parser is made. Expat's callbacks reach the builder
 * through the user-data pointer; it keeps the open elements and their collected children on two
 * parallel stacks. Its first refusal stops the parser and becomes the error text.
 */
#include "core/helpers/QRVXmlHelpers.h"

#include "platform/QRVFileAccessHelpers.h"
#include "platform/QRVJuceTextHelpers.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
    /** Builds JUCE's element tree from Expat's events, one level at a time on the heap, and stops
        the parser at the first thing the document may not hold. */
    class TreeBuilder
    {
    public:
        // Gives the parser this object's address, so the builder must stay in place until parsing
        // ends. The parser is borrowed, not owned.
        explicit TreeBuilder (XML_Parser parser) : mParser (parser)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, &TreeBuilder::_startElement, &TreeBuilder::_endElement);
            XML_SetCharacterDataHandler (parser, &TreeBuilder::_characters);
            XML_SetCdataSectionHandler (parser, &TreeBuilder::_startCdata, &TreeBuilder::_endCdata);
            XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::_startDoctype);
            XML_SetEntityDeclHandler (parser, &TreeBuilder::_entityDeclaration);
            XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        }

        /** Parses the whole text; the document element, or null with the reason. */
        std::unique_ptr<juce::XmlElement> parse (const char* bytes, std::size_t size, juce::String& error)
        {
            // The text goes in as one final chunk, so a document cut short is an error. The status
            // alone does not show success: _end stops the parser after the document element, which
            // Expat reports as an error too, so the finished root is tested first.
            const auto status = XML_Parse (mParser, bytes, (int) size, XML_TRUE);

            // The document element has ended: what follows it is not read, as JUCE's parser does.
            if (mRoot != nullptr && mOpen.empty() && mRefusal.isEmpty())
                return std::move (mRoot);

            // A refusal also makes Expat report an error, so it is tested first to keep its own
            // reason.
            if (mRefusal.isNotEmpty())
                error = mRefusal;
            else if (status != XML_STATUS_OK)
                error = "it is not well-formed XML (" + juce::String (XML_ErrorString (XML_GetErrorCode (mParser)))
                        + " at line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (mParser)) + ")";
            else
                error = "it holds no document element";
            return nullptr;
        }

    private:
        static TreeBuilder& _of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

        // Keeps only the first reason, because Expat may still deliver some callbacks after a
        // stop. XML_FALSE makes the stop final.
        void _refuse (const juce::String& reason)
        {
            if (mRefusal.isEmpty())
                mRefusal = reason;
            XML_StopParser (mParser, XML_FALSE);
        }

        static juce::String _tooManyItems()
        {
            return "it holds more than " + juce::String (QRVXmlHelpers::maximumElementsAndAttributes) + " elements and attributes";
        }

        /** A run of text between two tags becomes a text element unless it is only whitespace. */
        void _flushText()
        {
            if (! mText.empty() && ! mOpen.empty())
            {
                const auto text = juce::String::fromUTF8 (mText.data(), (int) mText.size());
                if (text.containsNonWhitespaceChars())
                    _addTextChild (text);
            }
            // Cleared even when nothing was added, so that skipped whitespace does not run into
            // the text after the next tag.
            mText.clear();
        }

        /** A text element counts as an element: CDATA sections give one each, however short, so
            that without the count a few megabytes of them build millions of elements. */
        void _addTextChild (const juce::String& text)
        {
            if (++mItems > QRVXmlHelpers::maximumElementsAndAttributes)
                return _refuse (_tooManyItems());

            _addChild (juce::XmlElement::createTextElement (text));
        }

        void _start (const XML_Char* name, const XML_Char** attributes)
        {
            // mOpen holds the new element's ancestors, so with a limit of N an element at level N
            // is accepted and one inside it refused. This also bounds how deep recursive walks of
            // a parsed tree go.
            if ((int) mOpen.size() >= QRVXmlHelpers::maximumElementDepth)
                return _refuse ("its elements nest deeper than " + juce::String (QRVXmlHelpers::maximumElementDepth) + " levels");

            // Counting before the test accepts exactly the maximum and refuses the next item.
            if (++mItems > QRVXmlHelpers::maximumElementsAndAttributes)
                return _refuse (_tooManyItems());

            // Text collected so far precedes this element in the parent, so it must become a child
            // first to keep document order.
            _flushText();
            // Adding that text can itself pass the item limit, and then no element may be built.
            if (mRefusal.isNotEmpty())
                return;

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

            int count = 0;
            // Names and values alternate in one array that ends with a null name, hence the step
            // of two.
            for (auto* attribute = attributes; attribute[0] != nullptr; attribute += 2)
            {
                if (++mItems > QRVXmlHelpers::maximumElementsAndAttributes)
                    return _refuse (_tooManyItems());

                if (++count > QRVXmlHelpers::maximumAttributesPerElement)
                    return _refuse ("an element carries more than " + juce::String (QRVXmlHelpers::maximumAttributesPerElement)
                                    + " attributes");

                // The set lasts for the whole document, so a name used on a thousand elements
                // counts once. Each name becomes a juce::Identifier, whose text JUCE pools
                // process-wide.
                if (mAttributeNames.insert (attribute[0]).second
                    && (int) mAttributeNames.size() > QRVXmlHelpers::maximumAttributeNames)
                    return _refuse ("it names more than " + juce::String (QRVXmlHelpers::maximumAttributeNames) + " different attributes");

                // Expat refuses a name given twice in one element, so each one is new here.
                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attribute[0])), juce::String::fromUTF8 (attribute[1]));
            }

            // The raw pointer is taken before ownership moves to mRoot or to the parent's list;
            // the element itself does not move, so the pointer stays valid.
            auto* added = element.get();
            if (mOpen.empty())
                mRoot = std::move (element);
            else
                _addChild (element.release());
            // Both stacks grow only after _addChild, which needs the parent's list still on top.
            mOpen.push_back (added);
            mChildren.emplace_back();
        }

        void _end()
        {
            // A refused start pushes nothing, yet Expat may still report the end of an empty
            // element after the stop.
            if (mOpen.empty())
                return;

            _flushText();

            // JUCE's children are a singly linked list: appending walks it, prepending does not.
            auto* element = mOpen.back();
            // Prepending in reverse restores the order: a, b, c go in as c, b, a. Each release
            // hands ownership to the JUCE element.
            auto& children = mChildren.back();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                element->prependChildElement (child->release());

            mChildren.pop_back();
            mOpen.pop_back();

            if (mOpen.empty())
                XML_StopParser (mParser, XML_FALSE);
        }

        /** A child of the innermost open element, given to it in order when that element ends. */
        void _addChild (juce::XmlElement* child)
        {
            // Needs at least one open element, which the callers check, since back() on an empty
            // vector is undefined.
            mChildren.back().emplace_back (child);
        }

        static void XMLCALL _startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            _of (userData)._start (name, attributes);
        }

        static void XMLCALL _endElement (void* userData, const XML_Char*)
        {
            _of (userData)._end();
        }

        static void XMLCALL _characters (void* userData, const XML_Char* text, int length)
        {
            // Expat may split one run of text over several calls, so the pieces are collected here
            // until a tag or section boundary.
            auto& builder = _of (userData);
            (builder.mInCdata ? builder.mCdata : builder.mText).append (text, (std::size_t) length);
        }

        static void XMLCALL _startCdata (void* userData)
        {
            auto& builder = _of (userData);
            builder._flushText();
            builder.mInCdata = true;
            builder.mCdata.clear();
        }

        /** A CDATA section is a text element of its own, whatever it holds. */
        static void XMLCALL _endCdata (void* userData)
        {
            auto& builder = _of (userData);
            builder.mInCdata = false;
            if (! builder.mOpen.empty() && builder.mRefusal.isEmpty())
                builder._addTextChild (juce::String::fromUTF8 (builder.mCdata.data(), (int) builder.mCdata.size()));
            builder.mCdata.clear();
        }

        static void XMLCALL _startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            _of (userData)._refuse ("it declares a document type");
        }

        static void XMLCALL _entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                                const XML_Char*, const XML_Char*, const XML_Char*)
        {
            _of (userData)._refuse ("it declares an entity");
        }

        XML_Parser mParser;
        std::unique_ptr<juce::XmlElement> mRoot;
        // Borrowed pointers, outermost first: mRoot owns the first, and the parent's list in
        // mChildren owns each of the others.
        std::vector<juce::XmlElement*> mOpen;
        // One list per open element, in step with mOpen. Children not yet handed over are freed
        // with it when parsing fails.
        std::vector<std::vector<std::unique_ptr<juce::XmlElement>>> mChildren;
        std::unordered_set<std::string> mAttributeNames;
        std::string mText, mCdata;
        bool mInCdata = false;
        // Elements, text elements and attributes of the whole document together: an element with
        // one attribute and one text counts as three.
        int mItems = 0;
        juce::String mRefusal;
    };

    struct ParserDeleter
    {
        void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
    };

    juce::String _tooLarge()
    {
        return "it is larger than " + juce::String ((juce::int64) QRVXmlHelpers::maximumDocumentBytes) + " bytes";
    }
}

// The error is written only when null is returned. An empty text passes both checks below and
// fails in the parser.
std::unique_ptr<juce::XmlElement> QRVXmlHelpers::parseUntrusted (const juce::String& text, juce::String& error)
{
    // The bytes as they lie: JUCE's own count re-encodes what it decodes, and stops at an
    // overlong zero.
    const auto* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);

    if (size > maximumDocumentBytes)
    {
        error = _tooLarge();
        return nullptr;
    }

    if (! QRVJuceTextHelpers::isValidUtf8 (bytes, size))
    {
        error = "it is not valid UTF-8";
        return nullptr;
    }

    // The encoding given here overrides any the text declares: the text is UTF-8 by now.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
    {
        error = "no parser could be made";
        return nullptr;
    }

    return TreeBuilder (parser.get()).parse (bytes, size, error);
}

std::unique_ptr<juce::XmlElement> QRVXmlHelpers::parseUntrusted (const juce::File& file, juce::String& error)
{
    juce::String text;
    if (! readUntrustedText (file, text, error))
        return nullptr;

    return parseUntrusted (text, error);
}

bool QRVXmlHelpers::readUntrustedText (const juce::File& file, juce::String& text, juce::String& error)
{
    std::string bytes, readError;
    if (! QRVFileAccessHelpers::readRegularFile (file.getFullPathName().toStdString(), maximumDocumentBytes, bytes, readError))
    {
        error = juce::String (readError);
        return false;
    }

    const auto* data = bytes.data();
    if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data))
    {
        // A UTF-16 character of two bytes can take three in UTF-8, so a file that passed the size
        // limit here can still exceed it when its text is parsed.
        text = juce::String::createStringFromData (data, (int) bytes.size());
        return true;
    }

    // A UTF-8 byte-order mark is skipped so that it does not become the first character of the
    // text.
    std::size_t start = juce::CharPointer_UTF8::isByteOrderMark (data) ? 3 : 0;
    if (! QRVJuceTextHelpers::isValidUtf8 (data + start, bytes.size() - start))
    {
        error = "it is not valid UTF-8";
        return false;
    }

    text = juce::String::fromUTF8 (data + start, (int) (bytes.size() - start));
    return true;
}

namespace
{
    // The characters XML 1.0 allows. Control codes below 0x20 other than tab, line feed and
    // carriage return, the surrogates, 0xFFFE and 0xFFFF fall outside, and even a numeric
    // reference may not name them.
    bool xmlCanCarry (juce::juce_wchar character)
    {
        return character == 0x9 || character == 0xA || character == 0xD
               || (character >= 0x20 && character <= 0xD7FF)
               || (character >= 0xE000 && character <= 0xFFFD)
               || (character >= 0x10000 && character <= 0x10FFFF);
    }

    bool xmlCanCarryAll (const juce::String& text)
    {
        for (auto character = text.getCharPointer(); ! character.isEmpty(); ++character)
            if (! xmlCanCarry (*character))
                return false;

        return true;
    }

    juce::String withoutCharactersXmlCannotCarry (const juce::String& text)
    {
        juce::String kept;
        // Dropping characters only shortens the text, so its present byte count is room enough.
        kept.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto character = text.getCharPointer(); ! character.isEmpty(); ++character)
            if (xmlCanCarry (*character))
                kept += *character;

        return kept;
    }
}

void QRVXmlHelpers::dropCharactersXmlCannotCarry (juce::XmlElement& document)
{
    if (document.isTextElement())
    {
        // Tested first, so that text with nothing to drop is neither copied nor set again.
        if (! xmlCanCarryAll (document.getText()))
            document.setText (withoutCharactersXmlCannotCarry (document.getText()));
        return;
    }

    // Setting an attribute that exists replaces its value in place, so the index and the count
    // stay valid during the loop.
    for (int i = 0; i < document.getNumAttributes(); ++i)
        if (const auto& value = document.getAttributeValue (i); ! xmlCanCarryAll (value))
            document.setAttribute (document.getAttributeName (i), withoutCharactersXmlCannotCarry (value));

    // Written documents are the instance's own trees, a few levels deep.
    for (auto* child : document.getChildIterator())
        dropCharactersXmlCannotCarry (*child);
}
