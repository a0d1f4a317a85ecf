#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Makes damaged copies of a plug-in state with a fixed random sequence, as a host, a damaged
    file or a hand edit would hand them back: values that are not numbers, too large, negative or
    text in any attribute; attributes and elements removed, doubled or renamed; unknown attributes
    and children in their thousands; deep nesting; too many paths and points; other versions;
    broken wiring; and, for the chunk's bytes, flips, cuts, junk and a false length. Any thread,
    one at a time. */
class QRVStateMutator
{
public:
    explicit QRVStateMutator (juce::Random& random) : mRandom (random) {}

    /** One to four structure-aware changes of a copy of the document. */
    std::unique_ptr<juce::XmlElement> mutate (const juce::XmlElement& original);

    /** Changes of the chunk's bytes: flips, cuts, junk, a false length. */
    juce::MemoryBlock mutateBytes (const juce::MemoryBlock& chunk);

private:
    std::vector<juce::XmlElement*> _elements (juce::XmlElement& root);
    juce::XmlElement& _anyElement (juce::XmlElement& root);
    juce::String _badText();
    juce::String _knownAttributeName();

    void _badValue (juce::XmlElement& root);
    void _removeAttribute (juce::XmlElement& root);
    void _removeElement (juce::XmlElement& root);
    void _duplicateElement (juce::XmlElement& root);
    void _renameElement (juce::XmlElement& root);
    void _addUnknownAttributes (juce::XmlElement& root);
    void _addUnknownChildren (juce::XmlElement& root);
    void _tooManyPathsOrPoints (juce::XmlElement& root);
    void _otherVersion (juce::XmlElement& root);
    void _brokenConnection (juce::XmlElement& root);

    juce::Random& mRandom;
};
