#include "host/QRVHostedPlugin.h"

#include "support/QRVDeadlockGuard.h"
#include "support/QRVImpulseLatency.h"
#include "support/QRVTestEnvironment.h"
#include "host/asserting/QRVShownHostedEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <vector>

namespace QRVRestoreLatencyHostTest
{
namespace
{

// What a VST3 restore tells JUCE's VST3 host, in this executable's JUCE, whose assertions are
// logged in every build type: an assertion of the hosting code fails the test that hit it (JUCE's
// VST3 host asserts when a plug-in calls restartComponent off the host's message thread).

namespace
{
    constexpr double sampleRate = 48000.0;

    /** Fails the running test on every assertion JUCE logs; other messages pass through. */
    class AssertionFailingLogger : public juce::Logger
    {
    private:
        void logMessage (const juce::String& message) override
        {
            if (message.startsWith ("JUCE Assertion failure"))
                ADD_FAILURE() << message << " (on " << (juce::MessageManager::getInstance()->isThisTheMessageThread()
                                                          ? "the host's message thread)" : "another thread)");
            else
                std::cout << message << std::endl;
        }
    };

    class AssertionsFailTests : public ::testing::Environment
    {
    public:
        void SetUp() override    { juce::Logger::setCurrentLogger (&mLogger); }
        void TearDown() override { juce::Logger::setCurrentLogger (nullptr); }

    private:
        AssertionFailingLogger mLogger;
    };

    [[maybe_unused]] auto* const assertionsFailTests = ::testing::AddGlobalTestEnvironment (new AssertionsFailTests);

    /** What a JUCE host hears of the plug-in on its side, and on which thread. */
    struct HostSideRecorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { _heard(); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override   { _heard(); }

        void _heard()
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++offHostThread;
        }

        std::atomic<int> offHostThread { 0 };
    };

    juce::MemoryBlock chunkOf (const juce::XmlElement& document)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (document, chunk);
        return chunk;
    }

    /** The plug-in's state, with the processor two times oversampled (another latency). */
    juce::MemoryBlock oversampledChunk (juce::AudioPluginInstance& plugin)
    {
        auto document = qrvPluginDocumentInHostState (plugin, true);
        if (document == nullptr)
            return {};

        document->getChildByName ("App_State")->getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", 1);
        return chunkOf (*document);
    }

    /** A host that takes a new latency on as some VST3 hosts do: it prepares the plug-in again at
        once, from within the plug-in's call that told it. */
    struct ReactivatingHost : juce::AudioProcessorListener
    {
        ReactivatingHost (int blockSizeIn) : blockSize (blockSizeIn) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor* plugin, const ChangeDetails& details) override
        {
            if (! details.latencyChanged || reactivating)
                return;

            const juce::ScopedValueSetter<bool> inside (reactivating, true);
            plugin->releaseResources();
            plugin->prepareToPlay (sampleRate, blockSize);
            ++reactivations;
        }

        const int blockSize;
        bool reactivating = false;
        int reactivations = 0;
    };
}

// A Linux DAW lends a VST3 its run loop with the editor's frame, and from then on the plug-in's
// message thread is the host's; before that, the plug-in's JUCE runs a message thread of its own.
// Either way, a restored state's new latency reaches the host within its call, on its thread:
// JUCE's host takes a restartComponent at once only there, and asserts on any other thread.
class HostedEditorRestore : public ::testing::TestWithParam<bool>
{
};

TEST_P (HostedEditorRestore, AVst3RestoreThatChangesTheLatencyTellsTheHostTheLatencyItMeasuresWithinTheCall)
{
    const bool editorShown = GetParam();
    QRVTestWindow::prepareWindowSystem();
    constexpr int blockSize = 256;
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    qrvRunMessageLoopUntil ([&plugin] { return plugin->getLatencySamples() > 0; }, 2000);
    const int latencyBefore = plugin->getLatencySamples();
    ASSERT_GT (latencyBefore, 0);
    ASSERT_EQ (latencyBefore, qrvMeasureImpulseLatency (*plugin, blockSize));

    QRVShownHostedEditor shown;
    if (editorShown)
    {
        ASSERT_TRUE (shown.show (*plugin));
    }

    HostSideRecorder recorder;
    plugin->addListener (&recorder);

    // The project's state runs the processor two times oversampled, and has another morph.
    auto document = qrvPluginDocumentInHostState (*plugin, true);
    ASSERT_NE (document, nullptr);
    document->getChildByName ("App_State")->getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", 1);
    juce::XmlElement* morph = nullptr;
    for (auto* section : document->getChildByName ("App_State")->getChildIterator())
        if (auto* parameter = section->getChildByName ("QRVTiravoNode_Main_Morph"))
            morph = parameter;
    ASSERT_NE (morph, nullptr);
    juce::AudioProcessorParameter* hostMorph = nullptr;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (64).containsIgnoreCase ("morph"))
            hostMorph = parameter;
    ASSERT_NE (hostMorph, nullptr);
    const float morphBefore = hostMorph->getValue();
    morph->setAttribute ("mapped_value", morph->getDoubleAttribute ("mapped_value") == 0.5 ? 0.25 : 0.5);

    qrvRestorePluginChunk (*plugin, chunkOf (*document), true);
    const int latencyWithinTheCall = plugin->getLatencySamples();
    const float morphWithinTheCall = hostMorph->getValue();

    // Whatever the plug-in's own message thread would still post to the host comes in meanwhile.
    qrvRunMessageLoopFor (300);
    const int latencyHeard = plugin->getLatencySamples();
    plugin->removeListener (&recorder);
    shown.close();

    // The host has the restored morph from its own call (the wrapper re-reads the parameters when
    // the host hands the state to the controller): none is pushed later from another thread.
    EXPECT_NE (morphWithinTheCall, morphBefore);

    const int latencyAfter = qrvMeasureImpulseLatency (*plugin, blockSize);
    std::cout << "[ numbers  ] " << (editorShown ? "editor shown" : "no editor shown here") << ": latency before " << latencyBefore
              << ", heard within the restore " << latencyWithinTheCall << ", heard after the host's loop ran "
              << latencyHeard << ", measured " << latencyAfter << "; morph " << morphBefore << " -> " << morphWithinTheCall
              << " within the call" << std::endl;
    EXPECT_NE (latencyAfter, latencyBefore);
    EXPECT_EQ (latencyWithinTheCall, latencyAfter);
    EXPECT_EQ (latencyHeard, latencyAfter);
    EXPECT_EQ (recorder.offHostThread.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (RunLoop, HostedEditorRestore, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? std::string ("LentWithTheEditor") : std::string ("NotLent"); });

// Before a run loop is lent, the host hears the new latency once the plug-in has finished the
// restore, so it may take it on by preparing the plug-in again from within that call.
TEST (HostedRestoreBeforeARunLoop, AHostThatPreparesAgainWhenItHearsTheLatencyDoesSoWithinTheRestore)
{
    constexpr int blockSize = 256;
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    const int latencyBefore = plugin->getLatencySamples();
    const auto chunk = oversampledChunk (*plugin);
    ASSERT_FALSE (chunk.isEmpty());

    ReactivatingHost host (blockSize);
    plugin->addListener (&host);
    qrvRestorePluginChunk (*plugin, chunk, true);
    const int latencyWithinTheCall = plugin->getLatencySamples();
    const int reactivationsWithinTheCall = host.reactivations;
    plugin->removeListener (&host);

    const int latencyAfter = qrvMeasureImpulseLatency (*plugin, blockSize);
    std::cout << "[ numbers  ] latency before " << latencyBefore << ", heard within the restore " << latencyWithinTheCall
              << " (prepared again " << reactivationsWithinTheCall << " time(s) there), measured " << latencyAfter << std::endl;
    EXPECT_NE (latencyAfter, latencyBefore);
    EXPECT_EQ (latencyWithinTheCall, latencyAfter);
    EXPECT_EQ (reactivationsWithinTheCall, 1);
}

// Once a run loop is lent, the plug-in tells the host a restored state's new latency at once, from
// within the restore on the host's thread; a host that prepares the plug-in again there finds no
// lock of the plug-in held. (A host that re-prepared from within its own preparation would meet
// its own lock first: JUCE's VST3 host holds one across setActive.)
TEST (HostedEditorRestore, AHostThatPreparesAgainWhenItHearsTheLatencyDoesSoWithinTheRestoreWithTheEditorShown)
{
    QRVTestWindow::prepareWindowSystem();
    constexpr int blockSize = 256;
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    qrvRunMessageLoopUntil ([&plugin] { return plugin->getLatencySamples() > 0; }, 2000);
    const int latencyBefore = plugin->getLatencySamples();
    const auto chunk = oversampledChunk (*plugin);
    ASSERT_FALSE (chunk.isEmpty());

    QRVShownHostedEditor shown;
    ASSERT_TRUE (shown.show (*plugin));

    HostSideRecorder recorder;
    ReactivatingHost host (blockSize);
    plugin->addListener (&recorder);
    plugin->addListener (&host);
    {
        const QRVDeadlockGuard guard ("a restore that changes the latency with the editor shown");
        qrvRestorePluginChunk (*plugin, chunk, true);
    }
    const int latencyWithinTheCall = plugin->getLatencySamples();
    const int reactivationsWithinTheCall = host.reactivations;
    qrvRunMessageLoopFor (300);
    plugin->removeListener (&host);
    plugin->removeListener (&recorder);
    shown.close();

    const int latencyAfter = qrvMeasureImpulseLatency (*plugin, blockSize);
    std::cout << "[ numbers  ] editor shown: latency before " << latencyBefore << ", heard within the restore "
              << latencyWithinTheCall << " (prepared again " << reactivationsWithinTheCall << " time(s) there), measured "
              << latencyAfter << std::endl;
    EXPECT_NE (latencyAfter, latencyBefore);
    EXPECT_EQ (latencyWithinTheCall, latencyAfter);
    EXPECT_EQ (plugin->getLatencySamples(), latencyAfter);
    EXPECT_EQ (reactivationsWithinTheCall, 1);
    EXPECT_EQ (host.reactivations, 1);
    EXPECT_EQ (recorder.offHostThread.load(), 0);
}
} // namespace
} // namespace QRVRestoreLatencyHostTest
