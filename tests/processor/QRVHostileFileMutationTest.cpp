#include "processor/TiravoAudioProcessor.h"

#include "core/helpers/QRVXmlHelpers.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/presets/QRVDiskPresetTags.h"
#include "core/presets/QRVPresetActions.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/dsp/samples/QRVCipherStreamInput.h"
#include "engine/dsp/samples/QRVInMemorySample.h"
#include "engine/node/QRVTiravoNode.h"
#include "engine/samples/QRVGlobalFormatManager.h"
#include "processor/QRVPluginStateChunk.h"

#include "support/QRVByteMutator.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <functional>
#include <iostream>

namespace QRVHostileFileMutationTest
{
namespace
{

// Mutants of valid stored files, made by the real code, through the real reader of each: the
// host's state (setStateInformation on a prepared instance without an editor), a preset (its tags
// and its load), a sub-preset (its load into the node), the machine-wide settings (reloaded, and
// read by a new instance) and a scrambled sample (loaded and resampled). Nothing may crash, hang
// or leak; a refused file changes nothing; what a mutant leaves is saved and restored to the same,
// with every parameter in its range and the sound finite.
//
// Disabled: run by hand, best in the ASan build, for as long as you like, one reader per process:
//   TIRAVO_MUTATION_SECONDS=300 TIRAVO_MUTATION_SEED=7 build-asan/tests/tiravo_processor_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*HostileFileMutation.HostStates'
// The mutant being read lies in the working folder as <reader>.last-mutant, for a crash to leave.
// TIRAVO_MUTATION_MP3=<an MP3 file> mutates that file for the sample reader instead of the WAV files.

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int effectNodeID = 3;
const juce::String group { "Tiravo" };

double secondsToRun()
{
    const char* text = std::getenv ("TIRAVO_MUTATION_SECONDS");
    return text != nullptr ? juce::jmax (1.0, std::atof (text)) : 10.0;
}

juce::int64 seedOfRun()
{
    const char* text = std::getenv ("TIRAVO_MUTATION_SEED");
    return text != nullptr ? (juce::int64) std::atoll (text) : 1;
}

/** Feeds mutants of the seeds to `read` (which sets whether the reader took the mutant) until the
    time is up, then tells how many of each kind ran and how many were taken. */
void runMutants (const juce::String& reader, const std::vector<juce::MemoryBlock>& seeds,
                 const std::function<void (const juce::MemoryBlock& mutant, int index, bool& taken)>& read)
{
    juce::Random random (seedOfRun());
    QRVByteMutator mutator (random, seeds);
    const auto lastMutant = juce::File::getCurrentWorkingDirectory().getChildFile (reader + ".last-mutant");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (secondsToRun());

    int index = 0, taken = 0;
    for (; std::chrono::steady_clock::now() < deadline && ! ::testing::Test::HasFailure(); ++index)
    {
        const auto mutant = mutator.mutate (seeds[(size_t) random.nextInt ((int) seeds.size())]);
        lastMutant.replaceWithData (mutant.getData(), mutant.getSize());
        SCOPED_TRACE ("mutant " + std::to_string (index) + " of seed " + std::to_string (seedOfRun()));
        bool wasTaken = false;
        read (mutant, index, wasTaken);
        taken += wasTaken ? 1 : 0;
    }

    std::cout << "[ mutation ] " << reader << ": " << index << " mutants in " << secondsToRun() << " s, " << taken << " taken;";
    for (int kind = 0; kind < QRVByteMutator::numKinds; ++kind)
        std::cout << " " << QRVByteMutator::nameOf ((QRVByteMutator::Kind) kind) << " " << mutator.countOf ((QRVByteMutator::Kind) kind);
    std::cout << std::endl;

    if (! ::testing::Test::HasFailure())
        lastMutant.deleteFile();
}

//==============================================================================
QRVTiravoNode& nodeOf (TiravoAudioProcessor& processor)
{
    return dynamic_cast<QRVTiravoNode&> (*processor.getAudioGraphManagerInterface()->getNodeProcessor (effectNodeID));
}

juce::MemoryBlock saveOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

QRVTiravo_DSPPath makePath (int filterType, int routing, float q, int numPoints)
{
    QRVTiravo_DSPPath path;
    path.filterType = filterType;
    path.routing = routing;
    path.q = q;
    for (int j = 0; j < numPoints; ++j)
        path.points.add ({ 0.1f + 0.1f * (float) j, 0.3f + 0.05f * (float) j, 0.05f * (float) j, 0.5f });
    return path;
}

/** Instances as a user leaves them: paths, locks, a sub-preset's name, parameters and settings. */
std::vector<std::function<void (TiravoAudioProcessor&)>> instanceRecipes()
{
    return {
        [] (TiravoAudioProcessor&) {},
        [] (TiravoAudioProcessor& p)
        {
            nodeOf (p).setDSPPaths ({ makePath (4, 1, 1.2f, 2), makePath (5, 4, 0.7f, 1), makePath (2, 5, 0.5f, 5) }, QRVTiravo::Scale36dB, 1);
            auto tree = nodeOf (p).getStateTree();
            tree.setProperty (QRVTiravoNodeInfo::ParallelModePropertyIdentifier, true, nullptr);
            tree.setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, 2, nullptr);
            tree.setProperty ("SubPresetName", "Warm", nullptr);
            p.getSessionInfo()->setPropertyLocked (effectNodeID, QRVTiravoNodeInfo::ParallelModePropertyIdentifier, true);
            p.getSessionInfo()->mSessionValueTree.setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Morph", true, nullptr);
            p.getParameters()[2]->setValueNotifyingHost (0.6f);
            p.getParameters()[3]->setValueNotifyingHost (0.3f);
        },
        [] (TiravoAudioProcessor& p)
        {
            nodeOf (p).setDSPPaths ({ makePath (4, 3, 0.8f, 8) }, QRVTiravo::Scale18dB, -1);
            p.getProcessorSettings()->mSettingsTree.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 1, nullptr);
            p.getProcessorSettings()->mSettingsTree.setProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE, 2, nullptr);
            p.getParameters()[6]->setValueNotifyingHost (0.75f);
        },
    };
}

/** Every parameter a finite value within 0..1, every path point and q finite. */
void expectValuesInRange (TiravoAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << parameter->getName (64) << " " << value;
    }
    for (const auto& path : nodeOf (processor).getDSPPaths())
    {
        ASSERT_TRUE (std::isfinite (path.q));
        for (const auto& point : path.points)
            ASSERT_TRUE (std::isfinite (point.x) && std::isfinite (point.y) && std::isfinite (point.controlX) && std::isfinite (point.controlY));
    }
}

/** A few blocks of a sine through the instance; every sample out must be finite. */
void expectFiniteSound (juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = 0.25f * (float) std::sin (0.04 * (block * blockSize + i));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
        }
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "block " << block << " sample " << i;
    }
}

/** A saved state's document (past its 8-byte header, before its closing 0), to show where two
    saves differ. */
std::string documentOf (const juce::MemoryBlock& chunk)
{
    return chunk.getSize() < 9 ? std::string() : juce::String::fromUTF8 ((const char*) chunk.getData() + 8, (int) chunk.getSize() - 9).toStdString();
}

/** Saved, restored into another instance and saved again, the state is the same. */
void expectStableSave (TiravoAudioProcessor& processor, TiravoAudioProcessor& other)
{
    const auto saved = saveOf (processor);
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto again = saveOf (other);
    ASSERT_EQ (documentOf (again), documentOf (saved));
    ASSERT_EQ (again, saved);
}

/** The session data but whether the session is new, which any load of a sound turns off. */
juce::String locksOf (TiravoAudioProcessor& processor)
{
    auto session = processor.getSessionInfo()->mSessionValueTree.createCopy();
    session.removeProperty ("IS_NEW_SESSION", nullptr);
    return session.toXmlString();
}

/** The bytes as the file's whole content, in a new file renamed over it (as the product saves, and
    so that the settings reader's memory of the last file it parsed never mistakes one for the
    other); unlike File::replaceWithData, no bytes leave an empty file rather than none. */
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (! bytes.isEmpty())
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return;
    }
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.create().wasOk());
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (file.loadFileAsData (data));
    return data;
}

//==============================================================================
TEST (DISABLED_HostileFileMutation, HostStates)
{
    QRVTemporaryDataHome dataHome;
    std::vector<juce::MemoryBlock> seeds;
    for (const auto& recipe : instanceRecipes())
    {
        TiravoAudioProcessor source;
        recipe (source);
        seeds.push_back (saveOf (source));
    }

    TiravoAudioProcessor processor, other;
    processor.prepareToPlay (sampleRate, blockSize);
    other.prepareToPlay (sampleRate, blockSize);

    runMutants ("state", seeds, [&] (const juce::MemoryBlock& bytes, int index, bool& taken)
    {
        // Every other mutant with a sound header, so that the damage reaches the text.
        auto mutant = bytes;
        if (index % 2 == 1 && mutant.getSize() >= 9)
        {
            const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian (0x21324356u),
                                          juce::ByteOrder::swapIfBigEndian ((juce::uint32) mutant.getSize() - 9) };
            std::memcpy (mutant.getData(), header, sizeof (header));
        }

        const auto before = saveOf (processor);
        processor.setStateInformation (mutant.getData(), (int) mutant.getSize());
        const auto after = saveOf (processor);

        juce::String error;
        const auto document = QRVPluginStateChunk::read (mutant.getData(), (int) mutant.getSize(), error);
        if (document == nullptr)
            ASSERT_EQ (after, before) << "a refused state changed the instance: " << error;
        else if (QRVPresetActions::requiresUpdate (QRVPresetActions::getDocumentVersion (juce::ValueTree::fromXml (*document))))
            ASSERT_EQ (after, mutant) << "a state of a newer version is not handed back as it came";
        else
        {
            taken = true;
            expectStableSave (processor, other);
        }

        expectValuesInRange (processor);
        expectFiniteSound (processor);

        if (index % 50 == 49)
            processor.setStateInformation (seeds[0].getData(), (int) seeds[0].getSize());
    });
}

TEST (DISABLED_HostileFileMutation, Presets)
{
    QRVTemporaryDataHome dataHome;
    std::vector<juce::MemoryBlock> seeds;
    for (const auto& recipe : instanceRecipes())
    {
        TiravoAudioProcessor source;
        recipe (source);
        const auto chunk = saveOf (source);
        // A preset file holds the state's document; tags as the preset browser writes them.
        auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        document->getChildByName ("Meta")->setAttribute ("TAGS", "Keys;Bass;Warm");
        const auto text = document->toString();
        seeds.emplace_back (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    TiravoAudioProcessor processor, other;
    processor.prepareToPlay (sampleRate, blockSize);
    other.prepareToPlay (sampleRate, blockSize);
    auto& actions = *processor.getPresetManagerInterface()->getPresetActions();
    const auto file = QRVFolderManager::getPresetsFolder().getChildFile ("User/Mutant.xml");
    file.getParentDirectory().createDirectory();

    runMutants ("preset", seeds, [&] (const juce::MemoryBlock& mutant, int index, bool& taken)
    {
        writeBytes (file, mutant);

        juce::String refusal;
        int piecesLeft = 0;
        for (const auto& tag : QRVDiskPresetTags::readTags (file, &refusal, &piecesLeft))
            ASSERT_TRUE (tag.isNotEmpty() && tag == tag.toUpperCase() && ! tag.contains (";"));

        // The load as the preset browser runs it: the file's document, the file's reference.
        const auto before = saveOf (processor);
        juce::String error;
        if (const auto document = QRVXmlHelpers::parseUntrusted (file, error))
        {
            taken = true;
            actions.setCurrentPresetData (juce::ValueTree::fromXml (*document), false, file, "Mutant", "uid-mutant", "User");
            expectStableSave (processor, other);
        }
        else
        {
            ASSERT_EQ (saveOf (processor), before);
        }

        expectValuesInRange (processor);
        expectFiniteSound (processor);

        if (index % 50 == 49)
            actions.setCurrentPresetData (juce::ValueTree::fromXml (*juce::parseXML (seeds[0].toString())), false, {}, "Seed", "uid", "User");
    });
}

TEST (DISABLED_HostileFileMutation, SubPresets)
{
    QRVTemporaryDataHome dataHome;
    const auto folder = QRVFolderManager::getUserSubPresetsFolder (group);
    folder.createDirectory();

    std::vector<juce::MemoryBlock> seeds;
    for (const auto& recipe : instanceRecipes())
    {
        TiravoAudioProcessor source;
        recipe (source);
        auto& subPresets = *source.getPresetManagerInterface()->getSubPresetActions();
        const auto seedFile = folder.getChildFile ("Seed.xml");
        ASSERT_TRUE (subPresets.writeSubPresetFile (subPresets.getStandardSubPreset (effectNodeID, "Seed"), seedFile));
        seeds.push_back (bytesOf (seedFile));
    }

    TiravoAudioProcessor processor, other;
    processor.prepareToPlay (sampleRate, blockSize);
    other.prepareToPlay (sampleRate, blockSize);
    instanceRecipes()[1] (processor); // locks in place, which a load must keep
    auto& subPresets = *processor.getPresetManagerInterface()->getSubPresetActions();
    const auto load = subPresets.getStandardSubPresetLoadFunction (effectNodeID);
    const auto file = folder.getChildFile ("Mutant.xml");

    runMutants ("sub-preset", seeds, [&] (const juce::MemoryBlock& mutant, int index, bool& taken)
    {
        writeBytes (file, mutant);
        const auto before = saveOf (processor);
        const auto lockedBefore = locksOf (processor);

        taken = subPresets.loadSubPreset (file, load, group, true);
        if (! taken)
        {
            ASSERT_EQ (saveOf (processor), before) << "a refused sub-preset changed the instance";
        }

        ASSERT_EQ (locksOf (processor), lockedBefore) << "a sub-preset changed the locks";
        expectStableSave (processor, other);
        expectValuesInRange (processor);
        expectFiniteSound (processor);

        if (index % 50 == 49)
        {
            writeBytes (file, seeds[1]);
            ASSERT_TRUE (subPresets.loadSubPreset (file, load, group, true));
        }
    });
}

TEST (DISABLED_HostileFileMutation, Settings)
{
    QRVTemporaryDataHome dataHome;
    TiravoAudioProcessor processor;
    auto& settings = *processor.getGlobalInfo();
    settings.setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, 2);
    settings.setSetting (QRVGlobalInfoDefines::TOOLTIP_STATE, false);
    ASSERT_TRUE (settings.saveToDisk());
    const auto file = settings.getGlobalSettingsFile();
    const std::vector<juce::MemoryBlock> seeds { bytesOf (file) };

    runMutants ("settings", seeds, [&] (const juce::MemoryBlock& mutant, int index, bool& taken)
    {
        writeBytes (file, mutant);
        const auto before = settings.getGlobalValueTree().toXmlString();

        juce::String error;
        const auto document = QRVXmlHelpers::parseUntrusted (file, error);
        settings.loadFromDisk();
        taken = document != nullptr && document->getTagName() == "GLOBAL_INFO";
        if (! taken)
        {
            ASSERT_EQ (settings.getGlobalValueTree().toXmlString(), before) << "refused settings changed those in memory";
        }

        const auto interval = settings.getFrameRateIntervalMilliseconds();
        ASSERT_TRUE (std::isfinite (interval) && interval > 0.0) << interval;

        // What was read is written back and read again to the same.
        const auto read = settings.getGlobalValueTree().createCopy();
        ASSERT_TRUE (settings.saveToDisk());
        settings.loadFromDisk();
        ASSERT_TRUE (settings.getGlobalValueTree().isEquivalentTo (read))
            << read.toXmlString() << "\n" << settings.getGlobalValueTree().toXmlString();

        // A new instance starts on them now and then (its start is the slow part).
        if (index % 20 == 0)
        {
            writeBytes (file, mutant);
            TiravoAudioProcessor another;
            another.prepareToPlay (sampleRate, blockSize);
            expectFiniteSound (another);
        }
    });
}

TEST (DISABLED_HostileFileMutation, Samples)
{
    QRVTemporaryDataHome dataHome;
    QRVGlobalFormatManager formats;

    // Files as JUCE's WAV writer makes them, scrambled as the maker's format stores them: mutated
    // as plain WAV, so that the damage lands in the WAV structure, and scrambled again.
    std::vector<juce::MemoryBlock> seeds;
    for (const auto& [channels, bits, rate] : { std::tuple { 1, 16, 44100.0 }, std::tuple { 2, 24, 48000.0 }, std::tuple { 2, 32, 22050.0 } })
    {
        juce::MemoryBlock data;
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (data, false), rate,
                                                                                  (unsigned int) channels, bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> audio (channels, 300);
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < 300; ++i)
                    audio.setSample (channel, i, 0.5f * (float) std::sin (0.1 * i + channel));
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, 300));
        }
        seeds.push_back (data);
    }

    // An MP3 file of your own, when named, takes the WAV files' place (none is made here).
    auto file = dataHome.getRoot().getChildFile ("Mutant.va_wav");
    if (const char* mp3 = std::getenv ("TIRAVO_MUTATION_MP3"))
    {
        seeds = { bytesOf (juce::File (mp3)) };
        file = file.withFileExtension ("va_mp3");
    }

    runMutants ("sample", seeds, [&] (const juce::MemoryBlock& plain, int, bool& taken)
    {
        auto stored = plain;
        QRVCipherStreamInput::applyCipher (stored.getData(), stored.getSize());
        writeBytes (file, stored);

        QRVInMemorySample sample (&formats);
        const auto result = sample.loadFile (file);
        ASSERT_TRUE (result == QRVSampleBase::LOADED || result == QRVSampleBase::UNREADABLE_WRITABLE) << result;
        taken = result == QRVSampleBase::LOADED;
        if (! taken)
            return;

        ASSERT_GT (sample.getNumChannels(), 0);
        ASSERT_TRUE (std::isfinite (sample.getSampleRate()) && sample.getSampleRate() > 0.0f);
        const auto fileLength = sample.getFileLength();

        // As the standalone's test sample player: converted to the device's rate.
        sample.resampleInternal ((float) sampleRate);
        const auto expected = std::ceil ((double) fileLength * sampleRate / (double) sample.getFileSampleRate());
        if (fileLength > 0 && expected <= (double) std::numeric_limits<int>::max())
        {
            ASSERT_EQ (sample.getLength(), (int) expected);
            // Every frame that playback reads is there: ASan sees a read past the data.
            int finiteFrames = 0;
            for (int i = 0; i < sample.getLength(); ++i)
                finiteFrames += std::isfinite (sample.getLeftReadPointer()[i] + sample.getRightReadPointer()[i]) ? 1 : 0;
            ASSERT_LE (finiteFrames, sample.getLength());
        }
    });
}

} // namespace
} // namespace QRVHostileFileMutationTest
