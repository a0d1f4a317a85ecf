/*
 * Finds and instantiates the built plug-in through JUCE's hosting, then reads or swaps the
 * plug-in's own chunk inside the state that hosting keeps. Creating an instance looks up a
 * description first and builds from it on the message thread; for LV2, the steps that read files
 * hold one process-wide mutex. The state functions share one route: take the host state, cut out
 * or replace its base64 text, then decode it or hand it back. Their isVst3 flag has to match the
 * instance's format, since it picks XML or Turtle handling.
 */
#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
    // The hosted plug-ins see an empty home: no installed copy in ~/.lv2 or ~/.vst3 can stand in for
    // the one built here, and nothing the plug-in writes reaches the user's folders.
    class HostEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { mDataHome = std::make_unique<QRVTemporaryDataHome>(); }
        void TearDown() override { mDataHome.reset(); }

    private:
        std::unique_ptr<QRVTemporaryDataHome> mDataHome;
    };

    // Registered while statics are initialised, so it is in place before the tests run; GoogleTest
    // owns the object and deletes it.
    [[maybe_unused]] auto* const hostEnvironment = ::testing::AddGlobalTestEnvironment (new HostEnvironment);

    /** Held while JUCE's LV2 hosting reads plug-in files. Its lilv names each file's blank nodes
        from one static buffer shared by every lilv world of the process, so two host threads
        reading files at once overran it; a lilv host reads them one at a time. */
    std::unique_lock<std::mutex> _lockLilvReadsIfLv2 (const juce::String& formatName)
    {
        // Not recursive: a thread still holding the returned lock must not call _makeFormat for
        // LV2, which takes the mutex again.
        static std::mutex lilvReads;
        return formatName == "LV2" ? std::unique_lock<std::mutex> (lilvReads) : std::unique_lock<std::mutex>();
    }

    std::unique_ptr<juce::AudioPluginFormat> _makeFormat (const juce::String& name)
    {
        if (name == "VST3")
            return std::make_unique<juce::VST3PluginFormat>();

        const auto lilvReads = _lockLilvReadsIfLv2 (name);
        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        const auto bundleFolder = juce::File (TIRAVO_LV2_BUNDLE).getParentDirectory();
        // An LV2 is asked for by URI, not by path, so the folder holding its bundle is searched
        // first to make that URI known.
        lv2->searchPathsForPlugins (juce::FileSearchPath (bundleFolder.getFullPathName()), false, false);
        return lv2;
    }
}

QRVHostedPluginFormat qrvVst3Format()
{
    return { "VST3", TIRAVO_VST3_BUNDLE };
}

QRVHostedPluginFormat qrvLv2Format()
{
    return { "LV2", TIRAVO_LV2_URI };
}

bool qrvFindPluginDescription (const QRVHostedPluginFormat& format, juce::PluginDescription& result)
{
    auto pluginFormat = _makeFormat (format.formatName);
    juce::OwnedArray<juce::PluginDescription> found;
    {
        // Taken only now because _makeFormat has locked and released the same mutex itself.
        const auto lilvReads = _lockLilvReadsIfLv2 (format.formatName);
        pluginFormat->findAllTypesForFile (found, format.identifier);
    }
    if (found.isEmpty())
    {
        ADD_FAILURE() << format.formatName << " plug-in not found at " << format.identifier;
        return false;
    }
    // The array owns its descriptions, so the first is copied out; on failure `result` stays as
    // the caller gave it.
    result = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> qrvCreateHostedPlugin (const QRVHostedPluginFormat& format,
                                                                   double sampleRate, int blockSize)
{
    juce::PluginDescription description;
    if (! qrvFindPluginDescription (format, description))
        return nullptr;

    auto pluginFormat = _makeFormat (format.formatName);
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    // JUCE's hosting makes an instance on the message thread (a host thread waits for it there);
    // the lilv reads that go with it are made under the lock there, which no holder waits on the
    // message thread with.
    const auto create = [&]
    {
        // Locked here and not before the hand-over: a host thread holding the mutex while it waits
        // would block a message thread that wants the same mutex, and neither could go on.
        const auto lilvReads = _lockLilvReadsIfLv2 (format.formatName);
        instance = pluginFormat->createInstanceFromDescription (description, sampleRate, blockSize, error);
    };
    // The references `create` captures stay valid on the other thread because the call returns
    // after it has run; a host thread therefore needs the message loop to be running.
    auto* messageManager = juce::MessageManager::getInstance();
    if (messageManager->isThisTheMessageThread())
        create();
    else
        messageManager->callFunctionOnMessageThread ([] (void* f) -> void*
                                                     {
                                                         (*static_cast<decltype (create)*> (f))();
                                                         return nullptr;
                                                     }, (void*) &create);
    if (instance == nullptr)
        ADD_FAILURE() << format.formatName << " instance failed: " << error;
    return instance;
}

//==============================================================================
namespace
{
    // Ends with the literal's opening quote, so the text right after it is the chunk:
    // `:StateString> "3.abc" .` gives `3.abc`.
    const juce::String lv2StateMarker { ":StateString> \"" };

    juce::String _encodedChunk (const juce::MemoryBlock& hostState, bool isVst3)
    {
        if (isVst3)
        {
            const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
            return xml != nullptr ? xml->getChildElementAllSubText ("IComponent", {}) : juce::String();
        }

        // Base64 holds no quote, so the next one closes the literal. Without the marker the first
        // cut is empty, and so is the result.
        return hostState.toString().fromFirstOccurrenceOf (lv2StateMarker, false, false)
                                   .upToFirstOccurrenceOf ("\"", false, false);
    }
}

juce::MemoryBlock qrvPluginChunkInHostState (const juce::MemoryBlock& hostState, bool isVst3)
{
    juce::MemoryBlock chunk;
    // An empty or malformed text fails to decode; the reset makes an empty block the answer for
    // both.
    if (! chunk.fromBase64Encoding (_encodedChunk (hostState, isVst3)))
        chunk.reset();
    return chunk;
}

juce::MemoryBlock qrvWithPluginChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk, bool isVst3)
{
    const auto encoded = chunk.toBase64Encoding();
    juce::MemoryBlock result;

    if (isVst3)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (xml == nullptr)
            return result;

        // Only this child is touched, so the rest of the host's XML survives. Without it the state
        // is written back unchanged.
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            // addTextElement appends, so old text left in place would be read back joined to the
            // new.
            component->deleteAllTextElements();
            component->addTextElement (encoded);
        }
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    const auto text = hostState.toString();
    const auto before = text.upToFirstOccurrenceOf (lv2StateMarker, true, false);
    // The marker is left out of the first cut because it holds a quote itself; the next quote is
    // then the closing one. `:StateString> "3.abc" .` with `2.de` becomes `:StateString> "2.de"
    // .`.
    const auto after = text.fromFirstOccurrenceOf (lv2StateMarker, false, false).fromFirstOccurrenceOf ("\"", true, false);
    const auto replaced = before + encoded + after;
    // The extra byte is the terminating zero, which the UTF-8 count leaves out.
    result.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() + 1);
    return result;
}

void qrvRestorePluginChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk, bool isVst3)
{
    juce::MemoryBlock hostState;
    // Starts from the instance's present state, so everything around the chunk goes back as it
    // was.
    plugin.getStateInformation (hostState);
    const auto replaced = qrvWithPluginChunk (hostState, chunk, isVst3);
    plugin.setStateInformation (replaced.getData(), (int) replaced.getSize());
}

std::unique_ptr<juce::XmlElement> qrvPluginDocumentInHostState (juce::AudioPluginInstance& plugin, bool isVst3)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto chunk = qrvPluginChunkInHostState (hostState, isVst3);
    // The chunk is itself JUCE's binary XML; an empty one yields null here, so a missing chunk
    // needs no check of its own.
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

bool qrvProcessUntil (juce::AudioPluginInstance& plugin, int blockSize, const std::function<bool()>& predicate, int timeoutMs)
{
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // Asked before the clock, so a condition that already holds returns true without a block
    // played, even with a timeout of 0.
    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        // processBlock leaves its output in the same buffer, which would otherwise be the next
        // block's input.
        buffer.clear();
        plugin.processBlock (buffer, midi);
        juce::Thread::sleep (2);
    }

    return true;
}

juce::AudioProcessorParameter* qrvFindHostedParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // The match is exact and the first one wins; names are cut to 64 characters, so a longer
    // `name` finds nothing. The parameter belongs to the plug-in and goes with it.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}
