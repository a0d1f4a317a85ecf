#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/presets/QRVPresetActions.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/QRVPluginStateChunk.h"

#include "support/QRVStateMutator.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace QRVStateFuzzTest
{
namespace
{

// Thousands of damaged plug-in states, made from a handful of valid ones with a fixed seed, through
// the state reader and a prepared instance, as a host would hand them back: bytes flipped, cut or
// added; values that are not numbers, too large, negative or text in every attribute; elements
// removed, doubled, renamed; unknown attributes and children in their thousands; deep nesting;
// too many paths and points; other versions; broken wiring; and a few blobs of junk.
//
// For every mutant:
// - nothing crashes;
// - a chunk the reader refuses, or one of a newer major version, leaves the state as it was, and
//   the next save hands back one of a newer major version unchanged;
// - an accepted one is saved back in a form that restores to the same bytes (save, restore, save);
// - the output of the blocks that follow is finite, and not silent unless the applied state asks
//   for silence (computed here from the applied state: no paths, the gains and the mix).

constexpr int seed = 27;
constexpr int numMutants = 2400;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksPerMutant = 8;

//==============================================================================
/** The effect's node of an instance. */
QRVTiravoNode& nodeOf (TiravoAudioProcessor& processor)
{
    return dynamic_cast<QRVTiravoNode&> (*processor.getAudioGraphManagerInterface()->getNodeProcessor (3));
}

juce::MemoryBlock saveOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

juce::MemoryBlock chunkOf (const juce::XmlElement& document)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (document, chunk);
    return chunk;
}

QRVTiravo_DSPPath makePath (int filterType, int routing, float q, std::initializer_list<QRVTiravo_DSPPath::Point> points)
{
    QRVTiravo_DSPPath path;
    path.filterType = filterType;
    path.routing = routing;
    path.q = q;
    for (const auto& point : points)
        path.points.add (point);
    return path;
}

/** The valid states the mutants start from, as an instance of the product writes them. */
std::vector<juce::MemoryBlock> makeSeeds()
{
    std::vector<std::function<void (TiravoAudioProcessor&)>> recipes {
        [] (TiravoAudioProcessor&) {},
        [] (TiravoAudioProcessor& p)
        {
            nodeOf (p).setDSPPaths ({ makePath (4, 3, 0.7f, { { 0.45f, 0.3f, 0.0f, 0.0f } }) }, QRVTiravo::Scale18dB, -1);
            p.getParameters()[3]->setValueNotifyingHost (0.3f);
            p.getParameters()[7]->setValueNotifyingHost (0.8f);
        },
        [] (TiravoAudioProcessor& p)
        {
            nodeOf (p).setDSPPaths ({ makePath (4, 1, 1.2f, { { 0.3f, 0.2f, 0.0f, 0.0f }, { 0.6f, 0.7f, 0.5f, 0.4f } }),
                                      makePath (5, 4, 0.7f, { { 0.2f, 0.6f, 0.0f, 0.0f } }),
                                      makePath (2, 5, 0.5f, { { 0.1f, 0.5f, 0.0f, 0.0f } }),
                                      makePath (3, 2, 4.0f, { { 0.7f, 0.5f, 0.0f, 0.0f } }) },
                                    QRVTiravo::Scale36dB, 1);
            auto tree = nodeOf (p).getStateTree();
            tree.setProperty (QRVTiravoNodeInfo::ParallelModePropertyIdentifier, true, nullptr);
            tree.setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, 2, nullptr);
            tree.setProperty (QRVTiravoNodeInfo::InputSendModePropertyIdentifier, true, nullptr);
            p.getParameters()[2]->setValueNotifyingHost (0.6f);
        },
        [] (TiravoAudioProcessor& p)
        {
            p.getProcessorSettings()->mSettingsTree.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 1, nullptr);
            p.getProcessorSettings()->mSettingsTree.setProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE, 2, nullptr);
            p.getSessionInfo()->mSessionValueTree.setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Morph", true, nullptr);
            p.getSessionInfo()->setPropertyLocked (3, QRVTiravoNodeInfo::ParallelModePropertyIdentifier, true);
            nodeOf (p).getStateTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, true, nullptr);
            nodeOf (p).setDSPPaths ({ makePath (6, 3, 0.9f, { { 0.5f, 0.4f, 0.0f, 0.0f } }) }, QRVTiravo::Scale6dB, 0);
        },
        [] (TiravoAudioProcessor& p)
        {
            QRVTiravo_DSPPath path = makePath (4, 3, 0.8f, {});
            for (int j = 0; j < 8; ++j)
                path.points.add ({ 0.1f * (float) j, 0.3f + 0.04f * (float) j, 0.05f * (float) j, 0.5f });
            nodeOf (p).setDSPPaths ({ path }, QRVTiravo::Scale18dB, -1);
            p.getParameters()[3]->setValueNotifyingHost (0.7f);
            p.getParameters()[5]->setValueNotifyingHost (0.3f);
            p.getParameters()[6]->setValueNotifyingHost (0.75f);
        },
    };

    std::vector<juce::MemoryBlock> seeds;
    for (const auto& recipe : recipes)
    {
        TiravoAudioProcessor source;
        recipe (source);
        seeds.push_back (saveOf (source));
    }
    return seeds;
}

//==============================================================================
/** The gain of the signal that a state applies to a constant signal when it holds no path (what
    the output level must be near): the mix of the dry and the wet path, each with its gains, a
    gain at or below -48 dB counting as silence. */
double expectedGainWithoutPaths (TiravoAudioProcessor& processor)
{
    const auto gainOf = [] (float decibels) { return decibels <= -48.0f ? 0.0 : std::pow (10.0, decibels / 20.0); };
    auto* parameters = processor.getParameterManagerInterface();
    const double input = gainOf (parameters->getParameterForID (0)->getMappedValue());
    const double output = gainOf (parameters->getParameterForID (1)->getMappedValue());
    const double wet = parameters->getParameterForID (2)->getMappedValue();
    const bool inputSend = nodeOf (processor).getLivePropertyCache().isInputSendMode();

    return (1.0 - wet) * (inputSend ? 1.0 : input) + wet * input * output;
}

/** Runs blocks of a low sine; returns whether every sample was finite, and the level of the last block. */
std::pair<bool, double> listen (juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bool finite = true;
    double level = 0.0;

    for (int block = 0; block < blocksPerMutant; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 300.0 * (block * blockSize + i) / sampleRate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
        }

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                finite = finite && std::isfinite (buffer.getSample (channel, i));
    }

    level = buffer.getRMSLevel (0, 0, blockSize);
    return { finite, level };
}

bool isUnreadable (const juce::MemoryBlock& chunk)
{
    juce::String error;
    return QRVPluginStateChunk::read (chunk.getData(), (int) chunk.getSize(), error) == nullptr;
}

bool isOfANewerMajorVersion (const juce::MemoryBlock& chunk)
{
    juce::String error;
    const auto document = QRVPluginStateChunk::read (chunk.getData(), (int) chunk.getSize(), error);
    return document != nullptr
           && QRVPresetActions::requiresUpdate (QRVPresetActions::getDocumentVersion (juce::ValueTree::fromXml (*document)));
}

//==============================================================================
TEST (StateFuzz, DamagedStatesNeverCrashRefusedOnesChangeNothingAndTheSoundStaysFiniteAndPresent)
{
    QRVTemporaryDataHome dataHome;
    const auto seeds = makeSeeds();

    TiravoAudioProcessor processor, restored;
    processor.prepareToPlay (sampleRate, blockSize);
    restored.prepareToPlay (sampleRate, blockSize);

    juce::Random random (seed);
    QRVStateMutator mutator (random);
    int refused = 0, accepted = 0, checkedForSound = 0;

    // A few that no structure-aware change makes: a 10 MB blob behind a valid header, an entity
    // expansion, text that is no document at all.
    std::vector<juce::MemoryBlock> specials;
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt (10 * 1024 * 1024);
        for (int i = 0; i < 10 * 1024 * 1024 / 4; ++i)
            out.writeInt (random.nextInt());
        out.writeByte (0);
        out.flush();
        specials.push_back (blob);

        juce::String bomb ("<?xml version=\"1.0\"?><!DOCTYPE Tiravo [<!ENTITY a \"aaaaaaaaaaaaaaaa\">");
        for (char e = 'b'; e <= 'j'; ++e)
            bomb << "<!ENTITY " << juce::String::charToString (e) << " \"" << juce::String::repeatedString ("&" + juce::String::charToString (e - 1) + ";", 8) << "\">";
        bomb << "]><Tiravo><Meta PRODUCT_ID=\"tiravo\" VERSION=\"1.4.0\" UUID=\"&j;\"/><App_State/></Tiravo>";
        specials.push_back (chunkOf (*juce::parseXML ("<x/>")));
        juce::MemoryBlock bombChunk;
        juce::MemoryOutputStream bombOut (bombChunk, false);
        bombOut.writeInt (0x21324356);
        bombOut.writeInt ((int) bomb.getNumBytesAsUTF8());
        bombOut.write (bomb.toRawUTF8(), bomb.getNumBytesAsUTF8());
        bombOut.writeByte (0);
        bombOut.flush();
        specials.push_back (bombChunk);
    }

    for (int i = 0; i < numMutants + (int) specials.size(); ++i)
    {
        juce::MemoryBlock mutant;
        if (i < (int) specials.size())
        {
            mutant = specials[(size_t) i];
        }
        else
        {
            const auto& origin = seeds[(size_t) random.nextInt ((int) seeds.size())];
            if (random.nextInt (4) == 0)
                mutant = mutator.mutateBytes (origin);
            else
                mutant = chunkOf (*mutator.mutate (*juce::AudioProcessor::getXmlFromBinary (origin.getData(), (int) origin.getSize())));
        }

        SCOPED_TRACE ("mutant " + std::to_string (i));
        const auto before = saveOf (processor);
        processor.setStateInformation (mutant.getData(), (int) mutant.getSize());
        const auto after = saveOf (processor);

        if (isUnreadable (mutant))
        {
            ++refused;
            ASSERT_EQ (after, before) << "a refused state changed the instance\n" << before.toString() << "\n" << after.toString() << "\n" << mutant.toString().substring (0, 3000);
        }
        else if (isOfANewerMajorVersion (mutant))
        {
            // Refused, and kept for the host's next save while nothing changes.
            ++refused;
            ASSERT_EQ (after, mutant) << "a refused state of a newer version was not saved back\n" << after.toString() << "\n" << mutant.toString().substring (0, 3000);
        }
        else
        {
            ++accepted;
            restored.setStateInformation (after.getData(), (int) after.getSize());
            const auto again = saveOf (restored);
            ASSERT_EQ (again, after) << "saved, restored and saved again, the state differs\n"
                                   << juce::AudioProcessor::getXmlFromBinary (after.getData(), (int) after.getSize())->toString (juce::XmlElement::TextFormat().singleLine())
                                   << "\n" << juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize())->toString (juce::XmlElement::TextFormat().singleLine());
        }

        const auto [finite, level] = listen (processor);
        ASSERT_TRUE (finite);

        const double gain = expectedGainWithoutPaths (processor);
        if (nodeOf (processor).getDSPPaths().empty() && gain > 0.01)
        {
            ++checkedForSound;
            // A 0.25 sine: its level times the gain, within what fades and smoothing leave.
            ASSERT_GT (level, 0.25 / std::sqrt (2.0) * gain * 0.5) << "silent where the state asks for sound";
        }

        // Back to a valid state now and then, so that later mutants meet a sound instance.
        if (i % 50 == 49)
            processor.setStateInformation (seeds[0].getData(), (int) seeds[0].getSize());
    }

    std::cout << "[ fuzz     ] " << numMutants + specials.size() << " mutants: " << refused << " refused, " << accepted
              << " accepted (" << checkedForSound << " checked for sound)" << std::endl;
    EXPECT_GT (refused, numMutants / 10);
    EXPECT_GT (accepted, numMutants / 2);
    EXPECT_GT (checkedForSound, numMutants / 10);
}

} // namespace
} // namespace QRVStateFuzzTest
