#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedEditorScale.h"
#include "host/QRVHostedPlugin.h"
#include "ui/support/QRVWindowPixels.h"

#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

// The built VST3 and LV2 open their own editor in JUCE's hosting: the host's editor component in a
// real window on the test display, the plug-in's view embedded in it, sized from the machine-wide
// scale factor, painting, while another thread plays blocks.

namespace QRVHostedEditorTest
{
    namespace
    {
        double storedScaleFactor()
        {
            const juce::File dataHome (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}));
            const auto found = dataHome.findChildFiles (juce::File::findFiles, true, "global.settings");
            const auto settings = found.size() == 1 ? juce::XmlDocument::parse (found[0]) : nullptr;
            return settings != nullptr ? settings->getDoubleAttribute ("EDITOR_SCALE_FACTOR") : 0.0;
        }

        /** A host's audio thread: blocks of a quiet tone until destroyed. */
        class HostAudioThread
        {
        public:
            explicit HostAudioThread (juce::AudioPluginInstance& plugin) : mPlugin (plugin)
            {
                mThread = std::thread ([this] { _run(); });
            }

            ~HostAudioThread()
            {
                mStop = true;
                mThread.join();
            }

            std::atomic<int> mBlocks { 0 };

        private:
            void _run()
            {
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                double phase = 0.0;
                while (! mStop)
                {
                    for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.05)
                        for (int channel = 0; channel < 2; ++channel)
                            buffer.setSample (channel, i, 0.25f * (float) std::sin (phase));
                    mPlugin.processBlock (buffer, midi);
                    ++mBlocks;
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            }

            juce::AudioPluginInstance& mPlugin;
            std::atomic<bool> mStop { false };
            std::thread mThread;
        };

        class HostedEditor : public ::testing::TestWithParam<const char*>
        {
        protected:
            QRVHostedPluginFormat format() const
            {
                return juce::String (GetParam()) == "VST3" ? qrvVst3Format() : qrvLv2Format();
            }
        };

        TEST_P (HostedEditor, OpensAtTheStoredScaleInARealWindowAndPaints)
        {
            QRVTestWindow::prepareWindowSystem();
            ASSERT_TRUE (qrvStoreEditorScale (1.25));
            auto plugin = qrvCreateHostedPlugin (format(), 48000.0, 256);
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (plugin->hasEditor());
            plugin->prepareToPlay (48000.0, 256);

            HostAudioThread audio (*plugin);

            // As a host's plug-in window: the editor goes into the window's content, then the
            // window onto the screen.
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            juce::Component frame;
            frame.setSize (editor->getWidth(), editor->getHeight());
            frame.addAndMakeVisible (*editor);
            auto window = std::make_unique<QRVTestWindow> (frame);

            // 746 x 1.25 = 932.5 and 431 x 1.25 = 538.75, halves up.
            const auto sized = qrvRunMessageLoopUntil ([&] { return editor->getWidth() == 933 && editor->getHeight() == 539; });
            EXPECT_TRUE (sized) << editor->getWidth() << " x " << editor->getHeight();
            frame.setSize (editor->getWidth(), editor->getHeight());

            // The plug-in's view paints in its own window inside the host's: read back from the X
            // server. JUCE 7.0.5's LV2 host sizes the X window it embeds the view in when the view's
            // window changes size; when the view began at its final size before the embedding was
            // ready, that window stays 1 x 1. Until the view shows, the window is resized by a
            // pixel and back, as a user would.
            juce::Image pixels;
            bool painted = false;
            for (int attempt = 0; attempt < 10 && ! painted; ++attempt)
            {
                qrvRunMessageLoopFor (300);
                pixels = qrvReadWindowPixels (frame.getPeer()->getNativeHandle());
                painted = QRVHostedEditorPicture::paintedShare (pixels) > 0.9;
                if (! painted)
                {
                    editor->setSize (932, 538);
                    qrvRunMessageLoopFor (100);
                    editor->setSize (933, 539);
                }
            }
            EXPECT_TRUE (painted) << QRVHostedEditorPicture::paintedShare (pixels);
            QRVScreenshots::save (pixels, juce::String ("hosted_editor_") + GetParam());
            EXPECT_NEAR (storedScaleFactor(), 933.0 / 746.0, 0.5 / 746.0);
            EXPECT_GT (audio.mBlocks.load(), 0);

            // As hosts close it: the editor goes while its window stands.
            editor.reset();
            window.reset();
        }

        INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values ("VST3", "LV2"));
    }
}
