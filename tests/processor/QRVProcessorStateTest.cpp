/*
 * Checks the processor's saved state from end to end: a test saves a chunk, parses it, edits the
 * document, packs it again, restores it and compares what the instance then holds or saves. Bytes
 * are the usual yardstick, so attribute order and number formatting count as well. The threading
 * tests call save and restore from threads that play the host, while the test's own thread is the
 * message thread and has to pump its loop for those calls to be served. Where a test lets that
 * loop stand still, it does so to force the fallback to the last state written.
 */
#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVParameters.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "engine/node/QRVTiravoNode.h"
#include "services/issues/QRVIssueBase.h"

#include "support/QRVOnePeakState.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace QRVProcessorStateTest
{
namespace
{

// The state chunk the host stores: its bytes, what a restore applies and what it refuses.

namespace
{
    class ProcessorState : public ::testing::Test
    {
    protected:
        // Takes the processor as an argument so that a second instance can be saved the same way
        // and compared with the fixture's own.
        juce::MemoryBlock save (juce::AudioProcessor& processor)
        {
            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);
            return chunk;
        }

        // Gives a separate tree that the caller owns, or null when the chunk is not in JUCE's
        // binary form. Edits reach an instance only after chunkOf has packed the tree again.
        std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& chunk)
        {
            return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        }

        // The way back from documentOf: magic, text length and closing zero are written anew, so
        // an edit that changes the length of the text still gives a consistent chunk.
        static juce::MemoryBlock chunkOf (const juce::XmlElement& document)
        {
            juce::MemoryBlock chunk;
            juce::AudioProcessor::copyXmlToBinary (document, chunk);
            return chunk;
        }

        /** The effect node's element in a plug-in document. */
        static juce::XmlElement* nodeElementOf (juce::XmlElement& document)
        {
            // The document must hold App_State and Node_Properties. The element belongs to the
            // document, so it may be edited in place but not kept beyond it.
            return document.getChildByName ("App_State")->getChildByName ("Node_Properties")->getChildByName ("QRVTiravoNode_Main");
        }

        // Runs on whichever thread calls it, which is why the threading tests can use it as a
        // host's restore.
        void restore (const juce::MemoryBlock& chunk)
        {
            mProcessor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        // The live tree and not a copy: a property set here is part of the next save.
        juce::ValueTree& session() { return mProcessor.getSessionInfo()->mSessionValueTree; }
        QRVCurrentPresetInfo& currentPreset() { return *mProcessor.getPresetManagerInterface()->getCurrentPresetInfo(); }
        // Node 3 is the effect node, the one saved as QRVTiravoNode_Main. In the wiring, audio
        // runs from node 1 through node 3 to node 4.
        juce::ValueTree& nodeTree() { return mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (3)->getStateTree(); }

        // Declared before the processor, so that it is set up first and outlives the processor.
        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
    };
}

TEST_F (ProcessorState, AFreshInstanceWritesItsDocumentOnOneLineInJucesBinaryForm)
{
    const auto chunk = save (mProcessor);
    ASSERT_GT (chunk.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // Four bytes of magic, four of length and the closing zero are not text, which makes 9: a
    // chunk of 1009 bytes has to state 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    // The text starts after the two four-byte fields, and its length leaves out the closing zero.
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) chunk.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tiravo>")) << text.substring (0, 80);
    EXPECT_TRUE (text.endsWith ("</Tiravo>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto document = documentOf (chunk);
    ASSERT_NE (document, nullptr);
    juce::StringArray children;
    for (auto* child : document->getChildIterator())
        children.add (child->getTagName());
    // The order is checked along with the names, because other tests compare whole chunks byte by
    // byte.
    EXPECT_EQ (children.joinIntoString (","), "Meta,App_State,SessionInfo,session_preset_meta");

    const auto* meta = document->getChildByName ("Meta");
    EXPECT_EQ (meta->getAttributeName (0), "UUID");
    EXPECT_EQ (meta->getStringAttribute ("UUID"), "NA");
    EXPECT_EQ (meta->getStringAttribute ("PRODUCT_ID"), "tiravo");
    EXPECT_EQ (meta->getStringAttribute ("VERSION"), "1.4.0");

    juce::StringArray sections;
    for (auto* child : document->getChildByName ("App_State")->getChildIterator())
        sections.add (child->getTagName());
    EXPECT_EQ (sections.joinIntoString (","),
               "Parameters,Node_Properties,Connections,Processor_Group_States,Processor_Group_Bank_States,Global_Properties");

    const auto* presetMeta = document->getChildByName ("session_preset_meta");
    EXPECT_EQ (presetMeta->getStringAttribute ("preset_file_path"), "");
    EXPECT_EQ (presetMeta->getStringAttribute ("preset_file_name"), "Default");
    EXPECT_EQ (presetMeta->getStringAttribute ("preset_file_pack"), "");
    EXPECT_EQ (presetMeta->getStringAttribute ("preset_file_uid"), "NA");

    // Writing changes nothing: the same bytes again.
    EXPECT_EQ (save (mProcessor), chunk);
}

TEST_F (ProcessorState, ARestoreBringsBackSessionPresetReferenceAndSections)
{
    // The state comes from a second instance, so that what mProcessor shows afterwards has
    // travelled through the chunk.
    TiravoAudioProcessor source;
    source.getSessionInfo()->mSessionValueTree.setProperty ("GLOBAL_BPM_SCALAR", 2.0, nullptr);
    source.getParameters()[3]->setValueNotifyingHost (0.4f);
    source.getAudioGraphManagerInterface()->getNodeProcessor (3)->getStateTree().setProperty ("SubPresetName", "Warm", nullptr);

    auto document = documentOf (save (source));
    auto* presetMeta = document->getChildByName ("session_preset_meta");
    presetMeta->setAttribute ("preset_file_path", "/presets/Bright.xml");
    presetMeta->setAttribute ("preset_file_name", "Bright");
    presetMeta->setAttribute ("preset_file_pack", "Factory");
    presetMeta->setAttribute ("preset_file_uid", "u-42");
    // The uid stands in two places, here and in the preset reference, and the resaved document has
    // to match in both.
    document->getChildByName ("Meta")->setAttribute ("UUID", "u-42");
    restore (chunkOf (*document));

    EXPECT_EQ (session()["SESSION_ID"], source.getSessionInfo()->mSessionValueTree["SESSION_ID"]);
    EXPECT_EQ ((double) session()["GLOBAL_BPM_SCALAR"], 2.0);
    EXPECT_EQ (mProcessor.getSessionInfo()->getGlobalBPMScalar(), 2.0);
    // The parameter is set as a float and saved as a mapped value, so it is compared with a
    // tolerance and not exactly.
    EXPECT_NEAR (mProcessor.getParameters()[3]->getValue(), 0.4f, 1e-6f);
    EXPECT_EQ (nodeTree()["SubPresetName"].toString(), "Warm");
    EXPECT_EQ (currentPreset().mPresetFile.getFullPathName(), "/presets/Bright.xml");
    EXPECT_EQ (currentPreset().mPresetName, "Bright");
    EXPECT_EQ (currentPreset().mPresetPack, "Factory");
    EXPECT_EQ (currentPreset().mPresetUID, "u-42");
    EXPECT_EQ (currentPreset().mPresetVersion, "1.4.0");

    // Saved again, the instance gives back the document it was given; parameters as numbers (a
    // mapped value comes back through its normalised value).
    const auto resaved = documentOf (save (mProcessor));
    // The resaved document has to come first. Its values are looked up in the original's
    // Parameters element, which is removed in the second round; the other way round, there would
    // be nothing left to look them up in.
    for (auto* doc : { resaved.get(), document.get() })
    {
        auto* appState = doc->getChildByName ("App_State");
        auto* parameters = appState->getChildByName ("Parameters");
        for (auto* parameter : parameters->getChildIterator())
            EXPECT_NEAR (parameter->getDoubleAttribute ("unmapped_value"),
                         document->getChildByName ("App_State")->getChildByName ("Parameters")
                             ->getChildByName (parameter->getTagName())->getDoubleAttribute ("unmapped_value"), 1e-7);
        // With the parameters compared as numbers, both sections go, or the strict comparison
        // below would trip over the last digits.
        appState->removeChildElement (parameters, true);
    }
    // The false keeps the order of attributes in the comparison, so a section written in another
    // order fails too.
    EXPECT_TRUE (resaved->isEquivalentTo (document.get(), false))
        << resaved->toString().toStdString() << "\n" << document->toString().toStdString();
}

TEST_F (ProcessorState, ThePresetReferenceTakesItsDefaultsAndTheSessionIsFoundInAnyCase)
{
    // The case with an empty name needs a file that really exists, since the name is then taken
    // from the file, without its extension.
    const auto presetFile = mDataHome.getRoot().getChildFile ("Glass Pad.xml");
    ASSERT_TRUE (presetFile.replaceWithText ("<Tiravo/>"));

    struct Case { const char* name; std::function<void (juce::XmlElement&)> edit; const char* expectedName; const char* expectedPack; const char* expectedUid; };
    // An absent name becomes "Default", and so does one written in capitals, because attribute
    // names are matched exactly. An empty name is looked up through the path instead: the existing
    // file gives "Glass Pad", while /nowhere/x.xml gives nothing and the name stays empty.
    const Case cases[] {
        { "attributes absent", [] (juce::XmlElement& meta) { meta.removeAllAttributes(); }, "Default", "User", "NA" },
        { "name in other case", [] (juce::XmlElement& meta) { meta.removeAttribute ("preset_file_name"); meta.setAttribute ("PRESET_FILE_NAME", "Loud"); }, "Default", "User", "NA" },
        { "empty name, existing file", [&] (juce::XmlElement& meta) { meta.setAttribute ("preset_file_name", ""); meta.setAttribute ("preset_file_path", presetFile.getFullPathName()); }, "Glass Pad", "User", "NA" },
        { "empty name, missing file", [] (juce::XmlElement& meta) { meta.setAttribute ("preset_file_name", ""); meta.setAttribute ("preset_file_path", "/nowhere/x.xml"); }, "", "User", "NA" },
    };

    for (const auto& c : cases)
    {
        // Each case starts from what the previous restore left in the instance, not from a fresh
        // one, so every edit sets or removes the attributes its own result depends on.
        auto document = documentOf (save (mProcessor));
        c.edit (*document->getChildByName ("session_preset_meta"));
        restore (chunkOf (*document));
        EXPECT_EQ (currentPreset().mPresetName, c.expectedName) << c.name;
        EXPECT_EQ (currentPreset().mPresetPack, c.expectedPack) << c.name;
        EXPECT_EQ (currentPreset().mPresetUID, c.expectedUid) << c.name;
    }

    auto document = documentOf (save (mProcessor));
    auto* sessionElement = document->getChildByName ("SessionInfo");
    // Just the tag changes case here; the attribute keeps its exact spelling. Unlike the preset
    // attributes above, the element is found all the same.
    sessionElement->setTagName ("sessioninfo");
    sessionElement->setAttribute ("SESSION_ID", "lower-case-session");
    restore (chunkOf (*document));
    EXPECT_EQ (session()["SESSION_ID"].toString(), "lower-case-session");
}

TEST_F (ProcessorState, BrokenChunksAreIgnoredWithALogLineAndChangeNothing)
{
    // A value that differs from a fresh instance, so that a chunk which reset the node instead of
    // being ignored would show in the saved bytes.
    nodeTree().setProperty ("SubPresetName", "Kept", nullptr);
    const auto before = save (mProcessor);

    juce::MemoryBlock wrongMagic (before), zeroLength (before);
    // Byte 1 lies in the magic, and bytes 4 to 7 hold the length. Everything else stays intact, so
    // each of the two chunks is refused for one reason.
    static_cast<char*> (wrongMagic.getData())[1] = 'x';
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    // Frames any text by hand. chunkOf cannot do this, as it starts from an element, and most of
    // these texts do not parse into one.
    auto textChunk = [] (const char* text)
    {
        juce::MemoryBlock chunk;
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (text));
        out.write (text, std::strlen (text));
        out.writeByte (0);
        return chunk;
    };

    // The faults go from the frame to the content: eight bytes are a header without text, a third
    // of a chunk is shorter than its stated length, and the text that is not UTF-8 stops two bytes
    // into a four-byte character. The last row is a readable document that is turned away for its
    // product.
    const std::pair<const char*, juce::MemoryBlock> broken[] {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (before.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "truncated", juce::MemoryBlock (before.getData(), before.getSize() / 3) },
        { "not XML", textChunk ("this is no document") },
        { "not UTF-8", textChunk ("<Tiravo><Meta PRODUCT_ID=\"tiravo\"/>\xF0\x9F") },
        { "another root", textChunk ("<Strova><Meta PRODUCT_ID=\"tiravo\"/></Strova>") },
        { "another product", textChunk ("<Tiravo><Meta PRODUCT_ID=\"strova\" VERSION=\"1.0.0\"/><App_State/></Tiravo>") },
    };

    for (const auto& [name, chunk] : broken)
    {
        // Made anew for each chunk, so the count of one is that chunk's own line; a capture around
        // the whole loop would already hold two after the second chunk.
        const QRVTestLogCapture log;
        restore (chunk);
        EXPECT_EQ (save (mProcessor), before) << name;
        EXPECT_EQ (log.countLinesContaining ("Ignored a plug-in state"), 1) << name;
    }
}

TEST_F (ProcessorState, AStateNestedDeeperThanAnyStateIsRefusedUnparsedWithALogLine)
{
    nodeTree().setProperty ("SubPresetName", "Kept", nullptr);
    const auto before = save (mProcessor);

    // About 200 KB: 30 000 nested elements in the session data overflow the stack of JUCE's
    // recursive parser; the flat scan refuses the document before it is parsed.
    auto text = documentOf (before)->toString (juce::XmlElement::TextFormat().singleLine());
    // SessionInfo is closed early around the nested elements, and the attributes it had go to an
    // element called Unused that follows it.
    text = text.replace ("<SessionInfo ", "<SessionInfo><deep>" + juce::String::repeatedString ("<n>", 30000)
                                              + juce::String::repeatedString ("</n>", 30000) + "</deep></SessionInfo><Unused ");
    // 30000 pairs of three and four characters are 210000 by themselves. A lower figure means that
    // the tag was not found and nothing was inserted, which would leave the test without its
    // subject.
    ASSERT_GT (text.length(), 200000);

    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    // Framed by hand, since chunkOf needs a parsed element and this text must not go through the
    // parser.
    out.writeInt (0x21324356);
    // The length counts UTF-8 bytes, not characters; the two differ as soon as the text holds
    // anything beyond ASCII.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    // The stream lets the block grow ahead of what is written. Flushing trims it to the real size
    // while the stream is still alive, before the chunk is used.
    out.flush();

    const QRVTestLogCapture log;
    restore (chunk);
    EXPECT_EQ (save (mProcessor), before);
    EXPECT_EQ (log.countLinesContaining ("Ignored a plug-in state from the host: the state's text is refused: its elements nest deeper"), 1);
}

TEST_F (ProcessorState, SavingRestoringAndSavingAgainGivesTheSameBytes)
{
    // A fresh instance (every parameter at its default, 0 dB among them), and one whose host moved
    // every parameter to positions whose mapped values are not exact in single precision.
    TiravoAudioProcessor moved;
    // The fixed seed gives the same positions on every run, so a failure can be repeated.
    juce::Random random (27);
    for (auto* parameter : moved.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    for (auto* source : { static_cast<juce::AudioProcessor*> (&mProcessor), static_cast<juce::AudioProcessor*> (&moved) })
    {
        const auto saved = save (*source);
        // A new instance for each round, so that nothing left over from an earlier state can make
        // the bytes agree.
        TiravoAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        const auto resaved = save (restored);
        EXPECT_EQ (resaved.toString(), saved.toString());
        EXPECT_EQ (resaved, saved);

        // And once more through the restored instance: nothing drifts.
        TiravoAudioProcessor again;
        again.setStateInformation (resaved.getData(), (int) resaved.getSize());
        EXPECT_EQ (save (again), saved);
    }
}

TEST_F (ProcessorState, NamesWithAnyCharactersAreSavedInAFormThatRestoresAndIsSavedAgainByteForByte)
{
    // Names come from what the user types and from file names, which may hold any character; the
    // ones that XML cannot carry are left out of the saved state, the rest come back as they were.
    const auto ch = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
    // The first string is the name as typed and the second what has to come back. They differ in
    // the last three rows: characters 1, 7 and 0x1b, 0xfffe and 0xffff are dropped. Tab, line feed
    // and carriage return stay, as do 0x7f, 0x85 and 0x2028, which XML allows.
    const std::pair<juce::String, juce::String> names[] {
        { "plain", "plain" },
        { " lead and trail ", " lead and trail " },
        { "tab\tline\ncr\rcrlf\r\n", "tab\tline\ncr\rcrlf\r\n" },
        { "quote\"apos'amp&lt<gt>]]>", "quote\"apos'amp&lt<gt>]]>" },
        { juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x98\x83"), juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x98\x83") },
        { ch (0x7f) + "del" + ch (0x85) + "nel" + ch (0x2028) + "ls", ch (0x7f) + "del" + ch (0x85) + "nel" + ch (0x2028) + "ls" },
        { "", "" },
        { ch (1) + "start of heading", "start of heading" },
        { "bell" + ch (7) + ch (0x1b) + "escape", "bellescape" },
        { "non" + ch (0xfffe) + "char" + ch (0xffff), "nonchar" },
    };

    for (const auto& [name, kept] : names)
    {
        SCOPED_TRACE (name.toRawUTF8());
        TiravoAudioProcessor source;
        auto& preset = *source.getPresetManagerInterface()->getCurrentPresetInfo();
        // The same name goes through the node's property and all the preset fields, so each place
        // that writes text into the state is covered.
        source.getAudioGraphManagerInterface()->getNodeProcessor (3)->getStateTree().setProperty ("SubPresetName", name, nullptr);
        preset.mPresetName = name;
        preset.mPresetUID = name;
        preset.mPresetPack = name;
        preset.mPresetFile = juce::File ("/presets/" + name);
        const auto saved = save (source);

        TiravoAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        auto& restoredPreset = *restored.getPresetManagerInterface()->getCurrentPresetInfo();
        EXPECT_EQ (restored.getAudioGraphManagerInterface()->getNodeProcessor (3)->getStateTree()["SubPresetName"].toString(), kept);
        EXPECT_EQ (restoredPreset.mPresetName, kept);
        EXPECT_EQ (restoredPreset.mPresetUID, kept);
        EXPECT_EQ (restoredPreset.mPresetPack, kept);
        // Both sides go through juce::File because it may rewrite a path: for the empty name,
        // "/presets/" loses its closing separator.
        EXPECT_EQ (restoredPreset.mPresetFile.getFullPathName(), juce::File ("/presets/" + kept).getFullPathName());
        // The characters are dropped by the first save, so the second has nothing more to drop and
        // must give the same bytes.
        EXPECT_EQ (save (restored), saved);
    }
}

TEST_F (ProcessorState, AWiringThatLeavesAnOutputChannelWithoutItsSourceIsReplacedAndNotSavedBack)
{
    auto document = documentOf (save (mProcessor));
    auto* connections = document->getChildByName ("App_State")->getChildByName ("Connections");
    // Two channels, each with one connection into the effect and one out of it, make four. The
    // test relies on that count to remove the last one by its index.
    ASSERT_EQ (connections->getNumChildElements(), 4);
    connections->removeChildElement (connections->getChildElement (3), true);

    const QRVTestLogCapture log;
    restore (chunkOf (*document));
    EXPECT_EQ (log.countLinesContaining ("default stereo wiring"), 1);

    const auto resaved = documentOf (save (mProcessor));
    // Four again shows that the replacement is what gets saved, so the damaged wiring does not
    // return with the next load.
    EXPECT_EQ (resaved->getChildByName ("App_State")->getChildByName ("Connections")->getNumChildElements(), 4);

    // Both channels carry their own input through the effect.
    mProcessor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Eight blocks of constant input put the last sample 4095 samples after the start, where the
    // output has settled.
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, 0.5f);
            buffer.setSample (1, i, -0.25f);
        }
        mProcessor.processBlock (buffer, midi);
    }
    // The levels differ in sign and size, so swapped, mixed or silent channels would all miss
    // their value.
    EXPECT_NEAR (buffer.getSample (0, 511), 0.5f, 1.0e-3f);
    EXPECT_NEAR (buffer.getSample (1, 511), -0.25f, 1.0e-3f);
}

TEST_F (ProcessorState, UnknownContentOfTheNodeEqualiserAndSessionIsDroppedWithALogLineAndNotSavedBack)
{
    // What the product writes: one path, a parameter lock, a locked node property.
    session().setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Morph", true, nullptr);
    // This gives node 3 an entry of its own in the session data; its element, LOCKED_PROPS_3, gets
    // an unknown child further down.
    mProcessor.getSessionInfo()->setPropertyLocked (3, "ParallelMode", false);
    auto document = documentOf (save (mProcessor));
    auto* node = document->getChildByName ("App_State")->getChildByName ("Node_Properties")->getChildByName ("QRVTiravoNode_Main");
    auto* tiravo = node->getChildByName ("TIRAVO");
    // The counts have to agree with the elements: one group, named with index 0, holding one point
    // whose attributes end in 0.
    tiravo->setAttribute ("NUM_GROUPS", 1);
    auto* group = tiravo->createNewChildElement ("POINT_GROUP_0");
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, double>> {
             { "NUM_POINTS", 1 }, { "FILTER_TYPE", 4 }, { "FILTER_ROUTING", 3 }, { "FILTER_WITH_GAIN_Q", 0.7 },
             { "POINT_X_NORM_0", 0.5 }, { "POINT_Y_NORM_0", 0.25 }, { "CONTROL_POINT_X_NORM_0", 0 }, { "CONTROL_POINT_Y_NORM_0", 0 } })
        group->setAttribute (name, value);
    restore (chunkOf (*document));
    // Taken from a save after the clean restore and not from the edited document, so that the
    // instance's own way of writing the values is on both sides of the comparison.
    const auto expected = save (mProcessor);

    // What a damaged or hostile state adds: a thousand unknown attributes on each of the node, the
    // equaliser and a path (as many as the reader takes on one element), unknown children
    // everywhere, and a subtree in the session data.
    for (int i = 0; i < 1000; ++i)
    {
        node->setAttribute ("junk" + juce::String (i), i);
        tiravo->setAttribute ("junk" + juce::String (i), i);
        // These look like real point attributes, numbered 100 to 1099. The group states a single
        // point, so they count as unknown like the others.
        group->setAttribute ("POINT_X_NORM_" + juce::String (100 + i), 0.5);
    }
    node->createNewChildElement ("Extra")->createNewChildElement ("Deeper");
    tiravo->createNewChildElement ("NotAGroup");
    group->createNewChildElement ("InsideAGroup");
    auto* sessionElement = document->getChildByName ("SessionInfo");
    sessionElement->setAttribute ("UNKNOWN_KEY", "x");
    auto* subtree = sessionElement->createNewChildElement ("Anything");
    for (int depth = 0; depth < 10; ++depth)
        subtree = subtree->createNewChildElement ("Level" + juce::String (depth));
    // A lock element for a node 99, and below it a child inside the genuine lock element of node
    // 3: the form of the name alone is not enough to be kept.
    sessionElement->createNewChildElement ("LOCKED_PROPS_99");
    sessionElement->getChildByName ("LOCKED_PROPS_3")->createNewChildElement ("Nested");

    const QRVTestLogCapture log;
    restore (chunkOf (*document));
    // Three times 1000 attributes, and the children Extra, NotAGroup and InsideAGroup. Deeper goes
    // with its parent and is not counted by itself.
    EXPECT_EQ (log.countLinesContaining ("Node state: dropped 3000 unknown properties and 3 unknown children"), 1);
    // The property is UNKNOWN_KEY; the children are Anything, LOCKED_PROPS_99 and Nested. The ten
    // levels below Anything are not counted one by one.
    EXPECT_EQ (log.countLinesContaining ("Session data: dropped 1 unknown properties and 3 unknown children"), 1);

    // Saved again, the state is the one the product wrote.
    EXPECT_EQ (save (mProcessor), expected);
    // Dropping the unknown must not take the known with it: the lock and the one path are still
    // there.
    EXPECT_TRUE ((bool) session()["PARAM_LOCK_QRVTiravoNode_Main_Morph"]);
    EXPECT_EQ (dynamic_cast<QRVTiravoNode&> (*mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (3)).getDSPPaths().size(), 1u);
}

TEST_F (ProcessorState, MissingSectionsAreSkippedNotAppliedEmpty)
{
    nodeTree().setProperty ("SubPresetName", "Kept", nullptr);
    session().setProperty ("SESSION_ID", "kept-session", nullptr);
    // Saved after the two values were set. The sections are then cut out of the document, so that
    // a section applied as empty would wipe what the instance holds.
    auto document = documentOf (save (mProcessor));

    auto* appState = document->getChildByName ("App_State");
    appState->removeChildElement (appState->getChildByName ("Connections"), true);
    appState->removeChildElement (appState->getChildByName ("Node_Properties"), true);
    document->removeChildElement (document->getChildByName ("SessionInfo"), true);
    restore (chunkOf (*document));

    auto& graph = *mProcessor.getAudioGraphManagerInterface();
    EXPECT_TRUE (graph.connectionExists (1, 0, 3, 0));
    EXPECT_TRUE (graph.connectionExists (3, 1, 4, 1));
    EXPECT_EQ (nodeTree()["SubPresetName"].toString(), "Kept");
    EXPECT_EQ (session()["SESSION_ID"].toString(), "kept-session");

    // The second round takes away App_State as a whole, which must leave the graph and the node as
    // untouched as its missing parts did.
    document->removeChildElement (document->getChildByName ("App_State"), true);
    restore (chunkOf (*document));
    EXPECT_TRUE (graph.connectionExists (1, 1, 3, 1));
    EXPECT_EQ (nodeTree()["SubPresetName"].toString(), "Kept");
}

TEST_F (ProcessorState, AStateOfANewerMajorVersionRaisesUpdateRequiredChangesNothingAndIsSavedBackUnchanged)
{
    session().setProperty ("SESSION_ID", "kept-session", nullptr);
    nodeTree().setProperty ("SubPresetName", "Kept", nullptr);
    const auto before = save (mProcessor);

    auto document = documentOf (before);
    // The major number decides: 2 is above the instance's own 1, so this state is refused.
    document->getChildByName ("Meta")->setAttribute ("VERSION", "2.0.0");
    // Session, preset and node each get a value of their own, so that a partly applied state would
    // be noticed in any of the three.
    document->getChildByName ("SessionInfo")->setAttribute ("SESSION_ID", "newer-session");
    document->getChildByName ("session_preset_meta")->setAttribute ("preset_file_name", "From the future");
    nodeElementOf (*document)->setAttribute ("SubPresetName", "Newer");
    const auto newer = chunkOf (*document);
    const QRVTestLogCapture log;
    restore (newer);

    EXPECT_EQ (nodeTree()["SubPresetName"].toString(), "Kept");
    EXPECT_EQ (session()["SESSION_ID"].toString(), "kept-session");
    EXPECT_EQ (currentPreset().mPresetName, "Default");
    EXPECT_EQ (log.countLinesContaining ("Refused a plug-in state of version 2.0.0"), 1);
    const auto issues = mProcessor.getActionableIssueManager()->getAllIssues();
    ASSERT_FALSE (issues.empty());
    // The list is read from its end, where the issue raised by this restore is found.
    EXPECT_EQ (issues.back()->getMessageToUser(), "Update required");
    EXPECT_EQ (issues.back()->getSubMessageToUser(), "This preset requires Tiravo v2 or later to load.");

    // The project, saved again in this version, keeps the newer version's state byte for byte,
    // on the message thread and from a host thread alike.
    EXPECT_EQ (save (mProcessor), newer);
    // Asked twice, because handing the refused state back must not use it up: a host may save as
    // often as it likes.
    EXPECT_EQ (save (mProcessor), newer);
    juce::MemoryBlock fromHostThread;
    std::atomic<bool> returned { false };
    std::thread host ([&] { mProcessor.getStateInformation (fromHostThread); returned = true; });
    // A save from another thread is carried out by the message thread, so this loop has to run
    // before the join; joining first would hold up the very thread the save waits for.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&returned] { return returned.load(); }, qrvHangGuardMs));
    host.join();
    EXPECT_EQ (fromHostThread, newer);
    // That line is written when an edit takes the place of the refused state. Here the state is
    // still being handed back, so nothing was lost and nothing is logged.
    EXPECT_EQ (log.countLinesContaining ("was refused"), 0);
}

TEST_F (ProcessorState, AnEditAfterARefusedNewerStateIsSavedAndTheRefusedStateGoesToTheLogOnce)
{
    const auto before = save (mProcessor);
    auto document = documentOf (before);
    document->getChildByName ("Meta")->setAttribute ("VERSION", "3.1.0");
    nodeElementOf (*document)->setAttribute ("SubPresetName", "Only in the newer state");
    const auto newer = chunkOf (*document);
    restore (newer);

    // The user moves a parameter: the save is the instance's own state, which has the move.
    const QRVTestLogCapture log;
    auto* parameter = mProcessor.getParameters()[3];
    const auto untouched = parameter->getValue();
    parameter->setValueNotifyingHost (0.25f);
    const auto edited = save (mProcessor);
    // Three comparisons for one save: it is not the refused chunk, it carries this version's
    // number, and it differs from the state before the refusal because the parameter moved.
    EXPECT_NE (edited, newer);
    EXPECT_EQ (documentOf (edited)->getChildByName ("Meta")->getStringAttribute ("VERSION"), "1.4.0");
    EXPECT_NE (edited, before);
    // The repeated save must give the same bytes. It also puts the counts below to the test, since
    // a second log entry would make them two.
    EXPECT_EQ (save (mProcessor), edited);

    // The refused state is in the log, once, whole.
    EXPECT_EQ (log.countLinesContaining ("Only in the newer state"), 1);
    EXPECT_EQ (log.countLinesContaining ("state of version 3.1.0 was refused"), 1);

    // Moved back, the instance is again as it was at the refusal, and the newer state is handed back.
    parameter->setValueNotifyingHost (untouched);
    EXPECT_EQ (save (mProcessor), newer);
}

TEST_F (ProcessorState, EveryChoiceTheStateKeepsCountsAsAnEditAfterARefusedNewerStateAndWhatTheInstanceRecordsDoesNot)
{
    auto document = documentOf (save (mProcessor));
    document->getChildByName ("Meta")->setAttribute ("VERSION", "2.0.0");
    const auto newer = chunkOf (*document);
    restore (newer);
    // Makes sure of the starting point: without a refused state in hand, the checks below would
    // say nothing about edits.
    ASSERT_EQ (save (mProcessor), newer);

    auto* sessionInfo = mProcessor.getSessionInfo();
    auto& node = dynamic_cast<QRVTiravoNode&> (*mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (3));
    const auto yScaleAtRefusal = node.readYScale();
    // Chooses whichever scale is not the present one, so the edit is a real change whatever the
    // default is.
    const auto otherYScale = yScaleAtRefusal == QRVTiravo::Scale36dB ? QRVTiravo::Scale6dB : QRVTiravo::Scale36dB;
    const juce::String parameterLock = "PARAM_LOCK_" + QRVParameters::StringID[2];

    // Kept by the instance on its own, or asked without a change: the refused state stays.
    sessionInfo->clearNewSessionFlag();
    // Reading a lock must not count as a choice, even if the lookup were to leave something behind
    // in the session data.
    EXPECT_FALSE (sessionInfo->isPropertyLocked (3, "ParallelMode"));
    EXPECT_EQ (save (mProcessor), newer);

    // One way for the user to change the state: how to make it, how to take it back, and where in
    // the saved document it has to turn up.
    struct Choice
    {
        const char* what;
        std::function<void()> make, undo;
        juce::StringArray element; // the tags from the document's root to the element that holds it
        juce::String attribute, savedValue;
    };
    // The Y scale case hands over the node's present paths again, so the scale is the one thing
    // that changes. Its undo needs the scale read before the first choice was made.
    const std::vector<Choice> choices {
        { "parameter lock",
          [&] { session().setProperty (juce::Identifier (parameterLock), true, nullptr); },
          [&] { session().setProperty (juce::Identifier (parameterLock), false, nullptr); },
          { "SessionInfo" }, parameterLock, "1" },
        { "node property lock",
          [&] { sessionInfo->setPropertyLocked (3, "AdaptiveQMode", true); },
          [&] { sessionInfo->setPropertyLocked (3, "AdaptiveQMode", false); },
          { "SessionInfo", "LOCKED_PROPS_3" }, "AdaptiveQMode", "1" },
        { "tempo scale",
          [&] { session().setProperty ("GLOBAL_BPM_SCALAR", 2.0, nullptr); },
          [&] { session().setProperty ("GLOBAL_BPM_SCALAR", 1.0, nullptr); },
          { "SessionInfo" }, "GLOBAL_BPM_SCALAR", "2.0" },
        { "Y scale",
          [&] { node.handOverPaths (node.readPaths().paths, otherYScale, -1); },
          [&] { node.handOverPaths (node.readPaths().paths, yScaleAtRefusal, -1); },
          { "App_State", "Node_Properties", "QRVTiravoNode_Main", "TIRAVO" }, "CURRENT_Y_SCALE", juce::String ((int) otherYScale) },
    };

    for (const auto& choice : choices)
    {
        choice.make();
        const auto saved = documentOf (save (mProcessor));
        ASSERT_NE (saved, nullptr) << choice.what;
        // The refused chunk says 2.0.0, so 1.4.0 shows that the instance wrote its own state and
        // did not hand that chunk back.
        EXPECT_EQ (saved->getChildByName ("Meta")->getStringAttribute ("VERSION"), "1.4.0") << choice.what;
        const juce::XmlElement* holder = saved.get();
        // Goes down one tag at a time and stays null once a tag is missing, so a lost element ends
        // in the assertion below and not in a crash.
        for (const auto& tag : choice.element)
            holder = holder != nullptr ? holder->getChildByName (tag) : nullptr;
        ASSERT_NE (holder, nullptr) << choice.what;
        EXPECT_EQ (holder->getStringAttribute (choice.attribute), choice.savedValue) << choice.what;

        // Taken back, the instance is as it was at the refusal again.
        choice.undo();
        // Each choice is undone before the next one is made. One left in place would count as an
        // edit by itself, and the later cases would pass without their own choice being noticed.
        EXPECT_EQ (save (mProcessor), newer) << choice.what;
    }
}

TEST_F (ProcessorState, ARestoreThatIsAppliedLetsGoOfARefusedNewerStateAndABrokenOneDoesNot)
{
    const auto own = save (mProcessor);
    auto newerDocument = documentOf (own);
    newerDocument->getChildByName ("Meta")->setAttribute ("VERSION", "2.0.0");
    const auto newer = chunkOf (*newerDocument);

    // A broken chunk changes nothing, the refused state included.
    restore (newer);
    // The eight bytes are a header without text, one of the chunks that are ignored as broken.
    restore (juce::MemoryBlock (own.getData(), 8));
    EXPECT_EQ (save (mProcessor), newer);

    // Versions that load: the instance's state is applied and saved in this version's form.
    for (const auto* version : { "1.4.0", "1.9.9", "0.0.1", "10.0", "2.0.0b", "3.0.0.1" })
    {
        // Each version starts with a refused state in hand, since the restore before it let go of
        // the last one.
        restore (newer);
        ASSERT_EQ (save (mProcessor), newer) << version;

        auto document = documentOf (own);
        document->getChildByName ("Meta")->setAttribute ("VERSION", version);
        // The version is part of the name, so the value found after the restore cannot be left
        // over from the round before.
        nodeElementOf (*document)->setAttribute ("SubPresetName", juce::String ("Loaded ") + version);
        const QRVTestLogCapture log;
        restore (chunkOf (*document));

        const auto saved = documentOf (save (mProcessor));
        EXPECT_EQ (saved->getChildByName ("Meta")->getStringAttribute ("VERSION"), "1.4.0") << version;
        EXPECT_EQ (nodeElementOf (*saved)->getStringAttribute ("SubPresetName"), juce::String ("Loaded ") + version);
        // A restore that is applied replaces the refused state on purpose, so it is not logged as
        // lost the way it is after an edit.
        EXPECT_EQ (log.countLinesContaining ("was refused"), 0) << version;
    }
}

TEST_F (ProcessorState, ARestoreFromAnotherThreadWritesTheTreesOnlyWhileItHoldsTheMessageThread)
{
    // Tree listeners are called on the thread that makes the change, so the thread found in the
    // callback is the one writing the tree.
    struct ThreadRecorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            const auto* messageManager = juce::MessageManager::getInstance();
            // True for the message thread itself as well as for a thread that holds its lock. That
            // is why the next line asks separately whether this is the message thread.
            unheld = unheld || ! messageManager->currentThreadHasLockedMessageManager();
            onMessageThread = onMessageThread || messageManager->isThisTheMessageThread();
            ++changes;
        }
        std::atomic<bool> unheld { false }, onMessageThread { false };
        std::atomic<int> changes { 0 };
    } recorder;

    auto document = documentOf (save (mProcessor));
    document->getChildByName ("SessionInfo")->setAttribute ("SESSION_ID", "from-the-host-thread");
    // Added after the first save, so that what the save writes into the trees is not recorded as
    // part of the restore.
    nodeTree().addListener (&recorder);
    session().addListener (&recorder);

    const auto chunk = chunkOf (*document);
    std::atomic<bool> returned { false };
    std::thread host ([&] { restore (chunk); returned = true; });

    // The host's thread restores itself, holding the message thread still meanwhile.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return returned.load(); }, qrvHangGuardMs));
    host.join();

    EXPECT_EQ (session()["SESSION_ID"].toString(), "from-the-host-thread");
    // Without this, a restore that changed nothing would pass the two checks that follow.
    EXPECT_GT (recorder.changes.load(), 0);
    EXPECT_FALSE (recorder.unheld.load());
    // Has to be read before the save below, which writes the trees on the message thread and would
    // set this flag.
    EXPECT_FALSE (recorder.onMessageThread.load());

    // A save from another thread is written on the message thread too, and equals one made here.
    juce::MemoryBlock savedElsewhere;
    // The flag is still true from the restore, so this thread reports back by clearing it, and the
    // loop waits for false.
    std::thread saver ([&] { mProcessor.getStateInformation (savedElsewhere); returned = false; });
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return ! returned.load(); }, qrvHangGuardMs));
    saver.join();
    EXPECT_EQ (savedElsewhere, save (mProcessor));

    // The recorder lives on this stack while the trees belong to the fixture and live on, so it
    // has to be taken off before the test returns.
    nodeTree().removeListener (&recorder);
    session().removeListener (&recorder);
}

//==============================================================================
namespace
{
    /** A listener that holds the message thread for a while inside the first change it hears, as
        a slow restore or save would, and notes whether any change came from another thread. */
    struct SlowListener : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { _heard(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override             { _heard(); }

        void _heard()
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                offMessageThread = true;

            // The exchange lets one change through and no more: if every change slept for 2.6 s, a
            // restore that sets many properties would outlast the test's own limit.
            if (armed.exchange (false))
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (holdMilliseconds));
                // Set after the sleep, so a reader who finds it true knows the slow part is over
                // and not merely begun.
                held = true;
            }
        }

        /** Longer than the host thread's hand-over wait of 2 s. */
        static constexpr int holdMilliseconds = 2600;
        std::atomic<bool> armed { false }, held { false }, offMessageThread { false };
    };
}

TEST_F (ProcessorState, AnInstanceDestroyedOnAnotherThreadDuringASlowRestoreWaitsForIt)
{
    // Declared before the processor, because it stays attached to the processor's tree and has to
    // outlive it.
    SlowListener slow;
    // Held by pointer so that the host's thread can destroy it while the test is still running.
    auto processor = std::make_unique<TiravoAudioProcessor>();
    auto document = documentOf (save (*processor));
    document->getChildByName ("SessionInfo")->setAttribute ("SESSION_ID", "slow-restore");
    const auto chunk = chunkOf (*document);
    processor->getSessionInfo()->mSessionValueTree.addListener (&slow);
    // Armed last, after the save and the registration, so that the pause falls into the restore.
    slow.armed = true;

    // The host restores, slowly, and frees the instance as soon as the restore returns.
    std::atomic<bool> destroyed { false }, heldWhenDestroyed { false };
    std::thread host ([&]
    {
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        processor.reset();
        // Read directly after the destruction: true means the pause inside the restore had ended
        // before the instance was gone.
        heldWhenDestroyed = slow.held.load();
        destroyed = true;
    });

    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return destroyed.load(); }, qrvHangGuardMs));
    host.join();
    EXPECT_TRUE (heldWhenDestroyed.load()) << "the instance went while the message thread restored into it";
    // Gives messages still queued for the destroyed instance the chance to run inside this test,
    // where trouble would be put down to it.
    qrvRunMessageLoopFor (50);
}

TEST_F (ProcessorState, ASaveFromAnotherThreadNeverWritesTheTreesBesideTheMessageThread)
{
    SlowListener slow;
    nodeTree().addListener (&slow);
    // The pause of 2.6 s is longer than the host thread's wait of 2 s. A save that stopped waiting
    // and went ahead by itself would therefore be caught writing from the wrong thread.
    slow.armed = true;

    // The message thread takes up the save and is slow about it: the host's thread waits for
    // that save rather than writing the same trees itself.
    juce::MemoryBlock savedElsewhere;
    std::atomic<bool> returned { false };
    std::thread host ([&] { mProcessor.getStateInformation (savedElsewhere); returned = true; });

    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return returned.load(); }, qrvHangGuardMs));
    host.join();
    // Taken off before the comparison below, which saves once more and would otherwise be heard
    // too.
    nodeTree().removeListener (&slow);

    // Shows that the slow path was really taken; had no change been heard, the check on the thread
    // would prove nothing.
    EXPECT_TRUE (slow.held.load());
    EXPECT_FALSE (slow.offMessageThread.load());
    EXPECT_EQ (savedElsewhere, save (mProcessor));
}

TEST_F (ProcessorState, ASaveFromAnotherThreadThatTheMessageThreadDoesNotTakeUpGetsTheLastStateWritten)
{
    session().setProperty ("SESSION_ID", "last-written", nullptr);
    // This save also leaves the instance with a last written state, the one it falls back to
    // below.
    const auto lastWritten = save (mProcessor);
    session().setProperty ("SESSION_ID", "changed-since", nullptr);

    // The message thread dispatches nothing for longer than the wait: no tree is touched off it,
    // and the host gets the last state this instance wrote, logged.
    const QRVTestLogCapture log;
    juce::MemoryBlock savedElsewhere;
    std::thread host ([&] { mProcessor.getStateInformation (savedElsewhere); });
    // Joining without pumping is the point: this is the message thread, and while it waits here
    // the request cannot be served. With a running loop the host would get "changed-since".
    host.join();

    EXPECT_EQ (savedElsewhere, lastWritten);
    EXPECT_EQ (log.countLinesContaining ("did not take up the plug-in state"), 1);
    // The request may still be queued; it gets its turn here, while the processor still exists.
    qrvRunMessageLoopFor (50);
}

TEST_F (ProcessorState, ASaveFromAnotherThreadThatTheMessageThreadDoesNotTakeUpBeforeAnyStateWasWrittenGetsNothing)
{
    // A fresh instance, nothing saved or restored yet, and a host whose block still holds an
    // earlier state: the message thread dispatches nothing for longer than the wait.
    const QRVTestLogCapture log;
    // Sixteen bytes of old content, so that a size of 0 afterwards shows the block was emptied and
    // not just left alone.
    juce::MemoryBlock savedElsewhere (16, true);
    std::thread host ([&] { mProcessor.getStateInformation (savedElsewhere); });
    host.join();

    EXPECT_EQ (savedElsewhere.getSize(), 0u);
    EXPECT_EQ (log.countLinesContaining ("did not take up the plug-in state"), 1);
    EXPECT_EQ (log.countLinesContaining ("(0 bytes)"), 1);
    qrvRunMessageLoopFor (50);
}

TEST_F (ProcessorState, SavesFromTwoOtherThreadsAtOnceBothReturnWithTheLastStateWritten)
{
    session().setProperty ("SESSION_ID", "last-written", nullptr);
    const auto lastWritten = save (mProcessor);
    session().setProperty ("SESSION_ID", "changed-since", nullptr);

    // Two host threads ask at once, and the message thread dispatches nothing for longer than
    // their wait: both asked before either could be served, and neither may wait for ever.
    const QRVTestLogCapture log;
    // The event is there because a thread's join has no time limit, while waiting for the event
    // has one.
    struct Saver
    {
        juce::MemoryBlock state;
        juce::WaitableEvent returned;
        std::thread thread;
    };
    Saver savers[2];
    for (auto& saver : savers)
        saver.thread = std::thread ([this, &saver] { mProcessor.getStateInformation (saver.state); saver.returned.signal(); });

    for (auto& saver : savers)
    {
        // Waits without dispatching messages, so neither request can be served and both have to
        // run out of time on their own.
        const bool returned = saver.returned.wait (qrvHangGuardMs);
        EXPECT_TRUE (returned) << "a host thread that asked for the state waits for ever";
        if (returned)
            saver.thread.join();
        else
            saver.thread.detach();   // it waits on a request of its own and touches nothing else
    }

    for (const auto& saver : savers)
        EXPECT_EQ (saver.state, lastWritten);
    // One line for each thread: both gave up on their own, and neither was answered through the
    // other.
    EXPECT_EQ (log.countLinesContaining ("did not take up the plug-in state"), 2);
    qrvRunMessageLoopFor (50);
}

//==============================================================================
namespace
{
    /** A state of its own: the session's id, one parameter and the equaliser's one peak differ from
        those of any other `n`. */
    juce::MemoryBlock distinctState (int n)
    {
        TiravoAudioProcessor source;
        source.getSessionInfo()->mSessionValueTree.setProperty ("SESSION_ID", "state-" + juce::String (n), nullptr);
        // With n = 1 the parameter is 0.1 and the peak 3 dB at 200 Hz; with n = 2 they are 0.2 and
        // 6 dB at 400 Hz. Above 10 the parameter would leave its range of 0 to 1.
        source.getParameters()[3]->setValueNotifyingHost (0.1f * (float) n);
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        qrvPutOnePeakInState (*document, 200.0 * n, 3.0 * n);
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        return chunk;
    }

    /** What an instance saves once it has restored the state, on the message thread. */
    juce::MemoryBlock savedAfterRestoring (const juce::MemoryBlock& state)
    {
        // The edited chunk need not look the way an instance writes the same state, so what to
        // expect is taken from a round trip through a fresh one.
        TiravoAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock chunk;
        restored.getStateInformation (chunk);
        return chunk;
    }
}

TEST_F (ProcessorState, ASaveFromAnotherThreadDuringAHostThreadsRestoreGetsTheStateBeforeItWhole)
{
    // Serves twice: as the state to expect, and as the last written state that the save falls back
    // to when the message thread does not answer.
    const auto before = save (mProcessor);
    const auto incoming = distinctState (1);

    // The restore holds the message thread and stays in the middle of its work until the other
    // thread's save has returned: that save is never served by the message thread meanwhile.
    juce::WaitableEvent saveReturned;
    // Stops the restore at the first property it sets. A change made by the message thread passes
    // through, since holding that thread here would stop the loop the test depends on.
    struct Stall : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread() && armed.exchange (false))
                released = release->wait (qrvHangGuardMs);
        }
        juce::WaitableEvent* release = nullptr;
        std::atomic<bool> armed { true }, released { false };
    } stall;
    stall.release = &saveReturned;
    session().addListener (&stall);

    std::atomic<bool> restored { false };
    juce::MemoryBlock savedMeanwhile;
    std::thread host ([&] { restore (incoming); restored = true; });
    std::thread saver ([&]
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) qrvHangGuardMs;
        // The save may start only once the restore has reached its stopping point. The time limit
        // ends the spinning if the restore never gets there.
        while (stall.armed.load() && juce::Time::getMillisecondCounter() < giveUp)
            std::this_thread::yield();
        mProcessor.getStateInformation (savedMeanwhile);
        saveReturned.signal();
    });

    // The loop has to run for the restoring thread to get hold of the message thread at all.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return restored.load(); }, qrvHangGuardMs));
    host.join();
    saver.join();
    session().removeListener (&stall);

    EXPECT_TRUE (stall.released.load());
    EXPECT_EQ (savedMeanwhile, before);
    // The stop in the middle must not cost the restore anything: the result equals that of an
    // instance which restored the same chunk undisturbed.
    EXPECT_EQ (save (mProcessor), savedAfterRestoring (incoming)) << "the restore itself went on whole";
}

TEST_F (ProcessorState, TwoRestoresFromTwoHostThreadsAtOnceEndInOneOfThemWhole)
{
    const juce::MemoryBlock states[] { distinctState (1), distinctState (2) };
    // Either order is allowed, so both results are prepared. A mixture, such as the id of one
    // state with the peak of the other, matches neither.
    const juce::MemoryBlock expected[] { savedAfterRestoring (states[0]), savedAfterRestoring (states[1]) };
    // If the two were equal, the last check could not tell a whole state from a mixed one.
    ASSERT_NE (expected[0], expected[1]);

    // Each holds the message thread while it restores; whichever comes second replaces the
    // first whole.
    TiravoAudioProcessor target;
    std::atomic<int> ready { 0 }, done { 0 };
    std::vector<std::thread> hosts;
    for (const auto& state : states)
        hosts.emplace_back ([&]
        {
            // A small barrier: each thread counts itself in and spins until both are there, so the
            // two restores start as close together as possible.
            for (++ready; ready.load() < 2;)
                std::this_thread::yield();
            target.setStateInformation (state.getData(), (int) state.getSize());
            ++done;
        });

    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return done.load() == 2; }, qrvHangGuardMs));
    for (auto& host : hosts)
        host.join();
    qrvRunMessageLoopFor (20);

    juce::MemoryBlock saved;
    target.getStateInformation (saved);
    EXPECT_TRUE (saved == expected[0] || saved == expected[1]);
}

// Restores from the message thread and from a host thread, one of them with the processor's
// oversampling (which prepares the instance again), and a host's saves, all while a real audio
// thread plays: each save is one of the two states whole, and ThreadSanitizer sees no race.
class ProcessorStateTsan : public ProcessorState {};

TEST_F (ProcessorStateTsan, RestoresFromTwoThreadsAndSavesWhileBlocksRunAreEachOneStateWhole)
{
    // Prepared before the audio thread starts, with 64 samples to the block.
    mProcessor.prepareToPlay (48000.0, 64);
    auto first = documentOf (save (mProcessor));
    auto second = documentOf (save (mProcessor));
    ASSERT_TRUE (qrvPutOnePeakInState (*first, 1000.0, 9.0));
    ASSERT_TRUE (qrvPutOnePeakInState (*second, 2500.0, -6.0));
    // Set in the second state alone, so going back and forth between the two changes the
    // oversampling and prepares the instance again each time.
    second->getChildByName ("App_State")->getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", 1);
    const auto firstChunk = chunkOf (*first), secondChunk = chunkOf (*second);

    // Each state as the instance writes it; a save that the message thread does not take up in
    // time gets the chunk last restored. The session data is left out: the usage analytics mark
    // the session as going on once audio has run.
    const auto withoutSession = [this] (const juce::MemoryBlock& chunk)
    {
        auto document = documentOf (chunk);
        // A chunk that cannot be read becomes an empty text, which is not among the whole states
        // and is therefore counted as a bad save.
        if (document == nullptr)
            return juce::String();
        document->deleteAllChildElementsWithTagName ("SessionInfo");
        return document->toString (juce::XmlElement::TextFormat().singleLine());
    };
    restore (firstChunk);
    const auto firstSaved = withoutSession (save (mProcessor));
    restore (secondChunk);
    const auto secondSaved = withoutSession (save (mProcessor));
    ASSERT_NE (firstSaved, secondSaved);
    // Four texts for two states: each in the form the instance saves and in the form of the chunk
    // it was restored from, because a save may return either.
    const juce::StringArray wholeStates { firstSaved, secondSaved, withoutSession (firstChunk), withoutSession (secondChunk) };

    QRVTestAudioThread audio (mProcessor);
    // Waits for some blocks first, so that the restores below meet an audio thread that is already
    // playing.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return audio.mBlocks > 10; }));

    std::atomic<bool> stop { false }, hostDone { false };
    // Plain integers are enough: the host's thread alone writes them, and they are read after it
    // has been joined.
    int wholeSaves = 0, otherSaves = 0;
    std::thread host ([&]
    {
        for (int i = 0; ! stop; ++i)
        {
            // Even rounds restore the second state and odd rounds save, while the message thread
            // keeps restoring the first. A save can thus fall before, between or after restores of
            // either state.
            if (i % 2 == 0)
            {
                mProcessor.setStateInformation (secondChunk.getData(), (int) secondChunk.getSize());
                continue;
            }

            juce::MemoryBlock chunk;
            mProcessor.getStateInformation (chunk);
            (wholeStates.contains (withoutSession (chunk)) ? wholeSaves : otherSaves) += 1;
        }
        hostDone = true;
    });

    for (int i = 0; i < 30; ++i)
    {
        restore (firstChunk);
        // Two more blocks have to pass before the next restore, so audio runs between them.
        // Pumping meanwhile also lets the host's thread get its calls served.
        const int target = audio.mBlocks + 2;
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return audio.mBlocks >= target; }));
    }

    stop = true;
    // The host's thread may be inside a call that needs the message thread when it is told to
    // stop, so the loop runs on until it has finished, and the join comes after that.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return hostDone.load(); }, qrvHangGuardMs));
    host.join();
    // At least one save must have been checked, or the count of zero below would mean nothing.
    EXPECT_GT (wholeSaves, 0);
    EXPECT_EQ (otherSaves, 0);
}

} // namespace
} // namespace QRVProcessorStateTest
