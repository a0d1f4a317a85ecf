#include <benchmark/benchmark.h>

#include "processor/TiravoAudioProcessor.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/widgets/controls/QRVDropdown.h"

#include <memory>

// The dropdown's costs in a real window (run under xvfb-run): applying a style (a new
// look-and-feel, which clears JUCE's typeface cache, and a new text box), and drawing the whole
// dark dropdown with its text as a repaint after a choice does.

namespace QRVDropdownBench
{
namespace
{

/** Makes the window system ready before the fixture's views exist. */
struct WindowSystemFirst
{
    WindowSystemFirst() { QRVTestWindow::prepareWindowSystem(); }
};

/** A dark dropdown of the equaliser's size on screen, with a choice. */
struct OneDropdown
{
    WindowSystemFirst mWindowSystemFirst;
    OneDropdown()
    {
        mScene.setSize (260, 60);
        mDropdown.setBounds (20, 16, 200, 28);
        for (int id = 1; id <= 8; ++id)
            mDropdown.getComboBox().addItem ("Filter type " + juce::String (id), id);
        mDropdown.getComboBox().setSelectedId (3, juce::dontSendNotification);
        mScene.addAndMakeVisible (mDropdown);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
    }

    ~OneDropdown() { mWindow.reset(); }

    TiravoAudioProcessor mProcessor;
    juce::Component mScene;
    QRVDropdown mDropdown { &mProcessor };
    std::unique_ptr<QRVTestWindow> mWindow;
};

void BM_QRVDropdownApplyStyle (benchmark::State& state)
{
    OneDropdown scene;
    for (auto _ : state)
        scene.mDropdown.updateFromDropdownStyle();
}
BENCHMARK (BM_QRVDropdownApplyStyle)->Unit (benchmark::kMicrosecond);

void BM_QRVDropdownPaintDark (benchmark::State& state)
{
    OneDropdown scene;
    auto& dropdown = scene.mDropdown;
    juce::Image image (juce::Image::ARGB, dropdown.getWidth(), dropdown.getHeight(), true);
    juce::Graphics g (image);

    for (auto _ : state)
    {
        // Drawn afresh, not from the buffered image: what a repaint after a change costs.
        dropdown.repaint();
        dropdown.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_QRVDropdownPaintDark)->Unit (benchmark::kMicrosecond);

}
}
