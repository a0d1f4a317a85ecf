/*
 * Damages copies of a state either as an XML tree or as raw bytes, and leaves the caller's
 * original as it was. The tree path draws a few edits, and each edit picks its target in the tree
 * as the previous edits left it. The byte path applies one kind of damage to the block. Both draw
 * from the caller's random generator, which is held by reference, so a result depends on that
 * generator's state and on the input's shape. An edit that finds no suitable target does nothing,
 * so a copy can come back equal to the original.
 */
#include "support/QRVStateMutator.h"

#include <cstring>


std::unique_ptr<juce::XmlElement> QRVStateMutator::mutate (const juce::XmlElement& original)
{
    auto document = std::make_unique<juce::XmlElement> (original);
    // nextInt (n) gives 0 to n - 1, so this is 1 to 4 edits.
    const int changes = 1 + mRandom.nextInt (4);

    for (int i = 0; i < changes; ++i)
    {
        // Three of the twelve draws go to _badValue and one to each other edit, so a bad value
        // comes up a quarter of the time.
        switch (mRandom.nextInt (12))
        {
            case 0: case 1: case 2: _badValue (*document); break;
            case 3:  _removeAttribute (*document); break;
            case 4:  _removeElement (*document); break;
            case 5:  _duplicateElement (*document); break;
            case 6:  _renameElement (*document); break;
            case 7:  _addUnknownAttributes (*document); break;
            case 8:  _addUnknownChildren (*document); break;
            case 9:  _tooManyPathsOrPoints (*document); break;
            case 10: _otherVersion (*document); break;
            default: _brokenConnection (*document); break;
        }
    }

    return document;
}

// Needs a chunk of at least 10 bytes: the false length overwrites bytes 4 to 7, and the last case
// calls nextInt (size - 9), whose bound must be positive.
juce::MemoryBlock QRVStateMutator::mutateBytes (const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock mutant (chunk);
    auto* bytes = static_cast<juce::uint8*> (mutant.getData());
    const int size = (int) mutant.getSize();

    switch (mRandom.nextInt (5))
    {
        case 0:
            // The decrement in the condition makes the body run exactly as often as the number
            // drawn, 1 to 8 times. Two flips may hit the same bit and cancel out.
            for (int flips = 1 + mRandom.nextInt (8); --flips >= 0;)
                bytes[mRandom.nextInt (size)] ^= (juce::uint8) (1 << mRandom.nextInt (8));
            break;
        case 1:
            // The new size is 0 to size - 1, so at least one byte is cut and the block may end up
            // empty.
            mutant.setSize ((size_t) mRandom.nextInt (size));
            break;
        case 2:
            for (int i = 0, n = 1 + mRandom.nextInt (64); i < n; ++i)
            {
                const auto junk = (juce::uint8) mRandom.nextInt (256);
                // Positions are drawn from the original size, so they stay valid while the block
                // grows. The insertion may move the block's storage, so the bytes pointer must not
                // be used after it.
                mutant.insert (&junk, 1, (size_t) mRandom.nextInt (size));
            }
            break;
        case 3:
        {
            // Stored little-endian on any machine. The draw covers the full 32 bits, so the length
            // can be far larger than the chunk.
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) mRandom.nextInt());
            std::memcpy (bytes + 4, &length, sizeof (length));
            break;
        }
        default:
            // Puts a zero byte inside the content, sparing the first 8 bytes and the last one: for
            // size 100 the index is 8 + (0 to 90), so 8 to 98.
            bytes[8 + mRandom.nextInt (size - 9)] = 0;
            break;
    }

    return mutant;
}

// Lists the tree breadth first, with the root at index 0. The pointers belong to the tree and
// dangle once an edit deletes their element, so each edit collects them anew.
std::vector<juce::XmlElement*> QRVStateMutator::_elements (juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> all { &root };
    // Goes by index and reads the size again each time, because the body appends to the vector it
    // walks; push_back would invalidate iterators.
    for (size_t i = 0; i < all.size(); ++i)
        for (auto* child : all[i]->getChildIterator())
            all.push_back (child);
    return all;
}

// The list holds at least the root, so nextInt gets a positive bound. The root itself can be
// drawn, and callers have to allow for that.
juce::XmlElement& QRVStateMutator::_anyElement (juce::XmlElement& root)
{
    const auto all = _elements (root);
    return *all[(size_t) mRandom.nextInt ((int) all.size())];
}

juce::String QRVStateMutator::_badText()
{
    static const juce::StringArray values {
        "", "nan", "-nan", "inf", "-inf", "1e30", "-1e30", "3.4e38", "1e309", "99999999999", "-99999999999",
        "-1", "0", "1", "2", "7", "65", "4096", "-0.5", "1.5", "abc", "0x10", "  12  ", "1,5", "true", "NaN dB",
        "AudioOut7", "ERROR", "QRVTiravoNode_Main", "AudioInputNode", "4097", "2.0.0", "1.4", "..", "\xc3\xa9"
    };
    // One draw in 20 gives a run of 1 to 100000 characters instead of a listed value.
    if (mRandom.nextInt (20) == 0)
        return juce::String::repeatedString ("x", 1 + mRandom.nextInt (100000));
    return values[mRandom.nextInt (values.size())];
}

juce::String QRVStateMutator::_knownAttributeName()
{
    static const juce::StringArray names {
        "unmapped_value", "mapped_value", "NUM_GROUPS", "CURRENT_Y_SCALE", "NUM_POINTS", "FILTER_TYPE", "FILTER_ROUTING",
        "FILTER_WITH_GAIN_Q", "POINT_X_NORM_0", "POINT_Y_NORM_0", "CONTROL_POINT_X_NORM_1", "POINT_Y_NORM_3",
        "OversamplingFactor", "InternalBlockSize", "SourceNode", "SourceChannel", "DestinationNode", "DestinationChannel",
        "ParallelMode", "SoloFilterDifference", "AdaptiveQMode", "InputSendMode", "LimitingOption", "Bypassed",
        "SubPresetName", "VERSION", "PRODUCT_ID", "UUID", "GLOBAL_BPM_SCALAR", "SESSION_ID", "IS_NEW_SESSION",
        "BROWSER_SORT_TYPE", "preset_file_path", "preset_file_name", "MorphModAmount0"
    };
    return names[mRandom.nextInt (names.size())];
}

void QRVStateMutator::_badValue (juce::XmlElement& root)
{
    auto& element = _anyElement (root);
    // The count is checked first because nextInt needs a positive bound. A known name is often one
    // this element lacks, so the edit then adds an attribute in an unexpected place rather than
    // changing one.
    const auto name = element.getNumAttributes() > 0 && mRandom.nextBool()
                          ? element.getAttributeName (mRandom.nextInt (element.getNumAttributes()))
                          : _knownAttributeName();
    element.setAttribute (name, _badText());
}

void QRVStateMutator::_removeAttribute (juce::XmlElement& root)
{
    auto& element = _anyElement (root);
    if (element.getNumAttributes() > 0)
        element.removeAttribute (element.getAttributeName (mRandom.nextInt (element.getNumAttributes())));
}

// Draws a parent and deletes one of its children with the whole subtree, so the root is never
// removed. A childless draw changes nothing.
void QRVStateMutator::_removeElement (juce::XmlElement& root)
{
    auto& element = _anyElement (root);
    if (element.getNumChildElements() > 0)
        element.removeChildElement (element.getChildElement (mRandom.nextInt (element.getNumChildElements())), true);
}

void QRVStateMutator::_duplicateElement (juce::XmlElement& root)
{
    auto& element = _anyElement (root);
    // The deep copy is appended to the same parent, which takes ownership. It comes after the
    // original, so a lookup by name still finds the original first.
    if (element.getNumChildElements() > 0)
        element.addChildElement (new juce::XmlElement (*element.getChildElement (mRandom.nextInt (element.getNumChildElements()))));
}

void QRVStateMutator::_renameElement (juce::XmlElement& root)
{
    static const juce::StringArray tags {
        "Meta", "App_State", "Parameters", "Node_Properties", "Connections", "Connection", "Global_Properties",
        "SessionInfo", "session_preset_meta", "QRVTiravoNode_Main", "TIRAVO", "POINT_GROUP_0", "POINT_GROUP_9",
        "LOCKED_PROPS_3", "Junk", "sessioninfo", "QRVTiravoNode_Main_Morph"
    };
    auto& element = _anyElement (root);
    // The root keeps its tag; drawing it leaves the document unchanged.
    if (&element != &root)
        element.setTagName (tags[mRandom.nextInt (tags.size())]);
}

void QRVStateMutator::_addUnknownAttributes (juce::XmlElement& root)
{
    auto& element = _anyElement (root);
    // The inner draw picks the bound: 1 to 500 attributes one time in ten, otherwise 1 to 20. A
    // second run on the same element sets the same names again, so it adds only those beyond the
    // first run's count.
    for (int i = 0, n = 1 + mRandom.nextInt (mRandom.nextInt (10) == 0 ? 500 : 20); i < n; ++i)
        element.setAttribute ("unknown_" + juce::String (i), i);
}

void QRVStateMutator::_addUnknownChildren (juce::XmlElement& root)
{
    auto* element = &_anyElement (root);
    // Mostly within the depth a document may have, sometimes beyond it.
    const int depth = 1 + mRandom.nextInt (mRandom.nextInt (8) == 0 ? 40 : 8);
    // Each new element becomes the parent of the next, giving a chain and not siblings: depth 3
    // nests Unknown2 in Unknown1 in Unknown0.
    for (int level = 0; level < depth; ++level)
        element = element->createNewChildElement ("Unknown" + juce::String (level));
}

void QRVStateMutator::_tooManyPathsOrPoints (juce::XmlElement& root)
{
    for (auto* element : _elements (root))
    {
        if (element->getTagName() != "TIRAVO")
            continue;

        const int paths = mRandom.nextInt (100);
        // Half the time the count matches the groups added below; otherwise it is any int,
        // negative ones included.
        element->setAttribute ("NUM_GROUPS", mRandom.nextBool() ? paths : mRandom.nextInt());
        for (int i = 0; i < paths; ++i)
        {
            // Existing groups stay, so a document that already has POINT_GROUP_0 ends up with two
            // children of that name.
            auto* group = element->createNewChildElement ("POINT_GROUP_" + juce::String (i));
            const int points = mRandom.nextInt (mRandom.nextInt (20) == 0 ? 200 : 8);
            group->setAttribute ("NUM_POINTS", points);
            // Gives -1 to 12; the routing below gives 0 to 6.
            group->setAttribute ("FILTER_TYPE", mRandom.nextInt (14) - 1);
            group->setAttribute ("FILTER_ROUTING", mRandom.nextInt (7));
            group->setAttribute ("FILTER_WITH_GAIN_Q", mRandom.nextFloat() * 20.0);
            for (int j = 0; j < points; ++j)
            {
                // Runs from -0.2 to 1.2, so some points fall outside the 0 to 1 range on either
                // side.
                group->setAttribute ("POINT_X_NORM_" + juce::String (j), mRandom.nextFloat() * 1.4 - 0.2);
                group->setAttribute ("POINT_Y_NORM_" + juce::String (j), mRandom.nextFloat() * 1.4 - 0.2);
                group->setAttribute ("CONTROL_POINT_X_NORM_" + juce::String (j), mRandom.nextFloat());
                group->setAttribute ("CONTROL_POINT_Y_NORM_" + juce::String (j), mRandom.nextFloat());
            }
        }
        // Only the first TIRAVO in breadth-first order is changed.
        return;
    }
}

void QRVStateMutator::_otherVersion (juce::XmlElement& root)
{
    static const juce::StringArray versions { "2.0.0", "1.9.9", "0.1.0", "abc", "", "99999999999.0.0", "1.4", "3", "1.4.0.1" };
    // Looks only at the root's direct children; without a Meta there, nothing changes.
    if (auto* meta = root.getChildByName ("Meta"))
        meta->setAttribute ("VERSION", versions[mRandom.nextInt (versions.size())]);
}

void QRVStateMutator::_brokenConnection (juce::XmlElement& root)
{
    static const juce::StringArray names { "AudioInputNode", "MidiInputNode", "QRVTiravoNode_Main", "AudioOutputNode",
                                           "MidiOutputNode", "ERROR", "", "Nothing" };
    static const juce::StringArray channels { "0", "1", "2", "4096", "-1", "AudioIn0", "AudioIn1", "AudioOut0",
                                              "AudioOut1", "MidiChannelIndex", "", "x" };
    for (auto* element : _elements (root))
    {
        if (element->getTagName() != "Connections")
            continue;

        // A new Connection gets just one of the two channel attributes, and a DestinationNode only
        // half the time, so it is always incomplete. A reused child keeps the attributes that are
        // not overwritten.
        auto* connection = element->getNumChildElements() > 0 && mRandom.nextBool()
                               ? element->getChildElement (mRandom.nextInt (element->getNumChildElements()))
                               : element->createNewChildElement ("Connection");
        connection->setAttribute ("SourceNode", names[mRandom.nextInt (names.size())]);
        connection->setAttribute (mRandom.nextBool() ? "SourceChannel" : "DestinationChannel", channels[mRandom.nextInt (channels.size())]);
        if (mRandom.nextBool())
            connection->setAttribute ("DestinationNode", names[mRandom.nextInt (names.size())]);
        return;
    }
}
