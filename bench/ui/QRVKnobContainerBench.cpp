#include <benchmark/benchmark.h>

#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/widgets/controls/QRVKnobContainer.h"

#include <array>
#include <chrono>
#include <memory>

// The knob container's costs per frame, in a real window (run under xvfb-run): one gear control
// painted over 60 frames of a moving value (frame callback, then the whole control drawn), and
// the frame callbacks of the effect's eight controls while nothing moves.

namespace QRVKnobContainerBench
{
namespace
{

/** Makes the window system ready before the fixture's views exist. */
struct WindowSystemFirst
{
    WindowSystemFirst() { QRVTestWindow::prepareWindowSystem(); }
};

/** An instance with the effect's eight controls on screen, bound and styled as the editor does. */
struct EightControls
{
    WindowSystemFirst mWindowSystemFirst;
    EightControls()
    {
        mScene.setSize (600, 400);
        for (int index = 0; index < QRVParameters::NUM_PARAMETERS; ++index)
        {
            auto& control = *(mControls[(size_t) index] = std::make_unique<QRVKnobContainer> (&mProcessor));
            if (index == QRVParameters::INPUT_GAIN_INDEX || index == QRVParameters::OUTPUT_GAIN_INDEX)
                control.setKnobStyle (SliderHorizontalTiny);
            else if (index == QRVParameters::WET_DRY_INDEX)
                control.setKnobStyle (SliderHorizontalDryWet);
            control.setTopLeftPosition ((index % 4) * 140, (index / 4) * 100 + 20);
            mScene.addAndMakeVisible (control);
            control.connectToParameter (index);
        }
        mWindow = std::make_unique<QRVTestWindow> (mScene);
    }

    ~EightControls() { mWindow.reset(); }

    QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }

    TiravoAudioProcessor mProcessor;
    juce::Component mScene;
    std::array<std::unique_ptr<QRVKnobContainer>, QRVParameters::NUM_PARAMETERS> mControls;
    std::unique_ptr<QRVTestWindow> mWindow;
};

void BM_QRVGearKnobContainer60MovingFrames (benchmark::State& state)
{
    EightControls scene;
    auto& morph = *scene.mControls[QRVParameters::MORPH_INDEX];
    juce::Image image (juce::Image::ARGB, morph.getWidth(), morph.getHeight(), true);
    juce::Graphics g (image);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (int frame = 0; frame < 60; ++frame)
        {
            scene.parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost ((float) frame / 59.0f);
            morph.onVBlankCallback();
            morph.paintEntireComponent (g, true);
        }
        benchmark::ClobberMemory();
    }

    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["us_per_frame"] = elapsed.count() / ((double) state.iterations() * 60.0);
}
BENCHMARK (BM_QRVGearKnobContainer60MovingFrames)->Unit (benchmark::kMillisecond);

void BM_QRVEightIdleKnobContainersPerFrame (benchmark::State& state)
{
    EightControls scene;
    for (auto& control : scene.mControls)
        control->onVBlankCallback();

    for (auto _ : state)
        for (auto& control : scene.mControls)
            control->onVBlankCallback();
}
BENCHMARK (BM_QRVEightIdleKnobContainersPerFrame)->Unit (benchmark::kNanosecond);

}
}
