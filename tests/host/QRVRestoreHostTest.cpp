#include "host/QRVHostedPlugin.h"
#include "host/QRVHostedToneThread.h"

#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVTestWindow.h"

#include "support/QRVOnePeakState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

namespace QRVRestoreHostTest
{
namespace
{

// A restore in JUCE's hosting of the built plug-in holds before the host's next block, offline and
// in real time; and what it tells a VST3 host (a new latency) reaches the host within its call, on
// its own thread.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr double filterFrequency = 1000.0;
    constexpr double filterGainDb = 9.0;
    constexpr float inputAmplitude = 0.25f;

    bool isVst3 (const juce::String& formatName) { return formatName == "VST3"; }
    QRVHostedPluginFormat formatNamed (const juce::String& formatName) { return isVst3 (formatName) ? qrvVst3Format() : qrvLv2Format(); }

    /** Hands the plug-in its own host state with `chunk` as the plug-in's chunk, as a host
        restoring a project does. */
    void restoreChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk, bool vst3)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto replaced = qrvWithPluginChunk (hostState, chunk, vst3);
        plugin.setStateInformation (replaced.getData(), (int) replaced.getSize());
    }

    juce::MemoryBlock chunkOf (const juce::XmlElement& document)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (document, chunk);
        return chunk;
    }

    /** The plug-in's state with a peak path at 1 kHz, +9 dB, and session data of a few megabytes. */
    juce::MemoryBlock largeChunkWithPeakPath (juce::AudioPluginInstance& plugin, bool vst3)
    {
        auto document = qrvPluginDocumentInHostState (plugin, vst3);
        if (document == nullptr)
            return {};

        qrvPutOnePeakInState (*document, filterFrequency, filterGainDb);

        document->getChildByName ("SessionInfo")->setAttribute ("NOTES", juce::String::repeatedString ("0123456789abcdef", 1 << 17));
        return chunkOf (*document);
    }

    /** Blocks of a 1 kHz sine through the plug-in, back to back from sample `start` of the sine;
        returns the left output. */
    std::vector<float> render (juce::AudioPluginInstance& plugin, juce::int64 start, int numBlocks, int blockSize)
    {
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < numBlocks; ++block)
        {
            buffer.clear();
            for (int i = 0; i < blockSize; ++i)
            {
                const auto n = start + (juce::int64) (block * blockSize + i);
                const auto x = inputAmplitude * (float) std::sin (2.0 * pi * filterFrequency * (double) n / sampleRate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            plugin.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return output;
    }

    /** The gain in dB of the 1 kHz sine in samples [from, to) of the signal, by a least-squares fit. */
    double gainDb (const std::vector<float>& signal, size_t from, size_t to)
    {
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
        for (size_t n = from; n < to; ++n)
        {
            const double s = std::sin (2.0 * pi * filterFrequency * (double) n / sampleRate);
            const double c = std::cos (2.0 * pi * filterFrequency * (double) n / sampleRate);
            ss += s * s; cc += c * c; sc += s * c;
            ys += signal[n] * s; yc += signal[n] * c;
        }
        const double det = ss * cc - sc * sc;
        return 20.0 * std::log10 (std::hypot ((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det) / inputAmplitude);
    }

    class HostedRestore : public ::testing::TestWithParam<const char*>
    {
    protected:
        bool vst3() const { return isVst3 (GetParam()); }
    };
}

//==============================================================================
TEST_P (HostedRestore, AnOfflineRenderRightAfterALargeRestoreHasTheRestoredFiltersInItsFirstBlock)
{
    constexpr int blockSize = 512;
    auto plugin = qrvCreateHostedPlugin (formatNamed (GetParam()), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);

    // An export: the old state renders, the project's state is restored, the render goes on at once.
    const auto before = render (*plugin, 0, 16, blockSize);
    const auto chunk = largeChunkWithPeakPath (*plugin, vst3());
    ASSERT_GT (chunk.getSize(), (size_t) 2000000);
    restoreChunk (*plugin, chunk, vst3());
    const auto after = render (*plugin, 16 * blockSize, 16, blockSize);

    // The first block, past the first 128 samples (the latency and the filter's onset), is the
    // sine at +9 dB; before the restore it passed at 0 dB.
    const double firstBlockDb = gainDb (after, 128, blockSize);
    std::cout << "[ numbers  ] " << GetParam() << " offline: before " << gainDb (before, 4096, before.size())
              << " dB, first block after the restore " << firstBlockDb << " dB, whole render "
              << gainDb (after, 128, after.size()) << " dB" << std::endl;
    EXPECT_NEAR (gainDb (before, 4096, before.size()), 0.0, 0.1);
    EXPECT_NEAR (firstBlockDb, filterGainDb, 0.3);
    EXPECT_NEAR (gainDb (after, 128, after.size()), filterGainDb, 0.1);
}

TEST_P (HostedRestore, InRealTimeTheRestoredFiltersSoundAsSoonAsTheFadeInIsOver)
{
    constexpr int blockSize = 256;
    auto plugin = qrvCreateHostedPlugin (formatNamed (GetParam()), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    const auto chunk = largeChunkWithPeakPath (*plugin, vst3());

    QRVHostedToneThread tone (*plugin, sampleRate, blockSize, filterFrequency);
    const double beforeDb = tone.measureGainDb (4096);

    // Blocks run on the tone's thread while the host restores on its own; measured from the blocks
    // that begin 4096 samples (the latency, the 40 ms fade-in and a margin) after it returned.
    restoreChunk (*plugin, chunk, vst3());
    const double afterDb = tone.measureGainDb (4096);

    std::cout << "[ numbers  ] " << GetParam() << " real time: before " << beforeDb << " dB, after the restore "
              << afterDb << " dB" << std::endl;
    EXPECT_NEAR (beforeDb, 0.0, 0.1);
    EXPECT_NEAR (afterDb, filterGainDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRestore, ::testing::Values ("VST3", "LV2"));

//==============================================================================
namespace
{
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

    /** The sample at which an impulse comes out, after the output has settled. */
    int measuredLatency (juce::AudioPluginInstance& plugin, int blockSize)
    {
        constexpr int settle = 16384;
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < settle + 8192; start += blockSize)
        {
            buffer.clear();
            if (settle >= start && settle < start + blockSize)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, settle - start, 1.0f);
            plugin.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        const auto peak = std::max_element (output.begin() + settle, output.end(),
                                            [] (float a, float b) { return std::abs (a) < std::abs (b); });
        return (int) std::distance (output.begin(), peak) - settle;
    }
}

// A Linux DAW lends a VST3 its run loop with the editor's frame; from then on the plug-in's message
// thread is the host's, and a restore's new latency reaches the host within its call, on its
// thread: JUCE's host takes a restartComponent at once only there, and from any other thread posts
// it to its message loop, which does not run between the restore and the reading. Before a run
// loop is lent, JUCE 7.0.5's wrapper hands every restartComponent to a message thread of its own,
// whatever thread the plug-in raises it from: the host hears of the latency once its loop ran.
class HostedEditorRestore : public ::testing::TestWithParam<bool>
{
};

TEST_P (HostedEditorRestore, AVst3RestoreThatChangesTheLatencyTellsTheHostTheLatencyItMeasures)
{
    const bool editorShown = GetParam();
    QRVTestWindow::prepareWindowSystem();
    constexpr int blockSize = 256;
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    qrvRunMessageLoopUntil ([&plugin] { return plugin->getLatencySamples() > 0; }, 2000);
    const int latencyBefore = plugin->getLatencySamples();
    ASSERT_EQ (latencyBefore, measuredLatency (*plugin, blockSize));

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component frame;
    std::unique_ptr<QRVTestWindow> window;
    if (editorShown)
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        frame.setSize (editor->getWidth(), editor->getHeight());
        frame.addAndMakeVisible (*editor);
        window = std::make_unique<QRVTestWindow> (frame);
        qrvRunMessageLoopFor (300);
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

    restoreChunk (*plugin, chunkOf (*document), true);
    const int latencyWithinTheCall = plugin->getLatencySamples();
    const float morphWithinTheCall = hostMorph->getValue();

    qrvRunMessageLoopFor (300);
    const int latencyHeard = plugin->getLatencySamples();
    plugin->removeListener (&recorder);
    editor.reset();
    window.reset();

    // The host has the restored morph from its own call (the wrapper re-reads the parameters when
    // the host hands the state to the controller): none is pushed later from another thread.
    EXPECT_NE (morphWithinTheCall, morphBefore);

    const int latencyAfter = measuredLatency (*plugin, blockSize);
    std::cout << "[ numbers  ] " << (editorShown ? "editor shown" : "no editor shown here") << ": latency before " << latencyBefore
              << ", heard within the restore " << latencyWithinTheCall << ", heard after the host's loop ran "
              << latencyHeard << ", measured " << latencyAfter << "; morph " << morphBefore << " -> " << morphWithinTheCall
              << " within the call" << std::endl;
    EXPECT_NE (latencyAfter, latencyBefore);
    EXPECT_EQ (latencyHeard, latencyAfter);
    if (editorShown)
    {
        EXPECT_EQ (latencyWithinTheCall, latencyAfter);
    }
    EXPECT_EQ (recorder.offHostThread.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (RunLoop, HostedEditorRestore, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? std::string ("LentWithTheEditor") : std::string ("NotLent"); });
} // namespace
} // namespace QRVRestoreHostTest
