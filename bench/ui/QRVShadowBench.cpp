#include <benchmark/benchmark.h>

#include "ui/widgets/drawing/QRVGraphicHelpers.h"
#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/drawing/QRVStackBlur.h"

#include <chrono>
#include <random>

// The widget kit's drawing costs: the one-channel Stack Blur per pixel at radii 2, 8 and 32; a
// shadow of a 300 x 200 rounded outline rendered from scratch (cold) and drawn from its cache
// (warm), for a one-layer and a two-layer preset, at pixel scale 1 and 2; the conic gradient of a
// 40 x 40 knob face.

namespace QRVShadowBench
{
namespace
{

void BM_QRVStackBlur (benchmark::State& state)
{
    const auto radius = (unsigned int) state.range (0);
    const int width = 340, height = 240;
    juce::Image image (juce::Image::SingleChannel, width, height, false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
        std::mt19937 random (7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.getLinePointer (y)[x] = (juce::uint8) (random() & 0xFF);
    }

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        QRVStackBlur::applyStackBlurBW (image, radius);
        benchmark::ClobberMemory();
    }

    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_pixel"] = elapsed.count() / ((double) state.iterations() * width * height);
}
BENCHMARK (BM_QRVStackBlur)->Arg (2)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

juce::Path outline()
{
    juce::Path path;
    path.addRoundedRectangle (20.0f, 20.0f, 300.0f, 200.0f, 8.0f);
    return path;
}

void BM_QRVShadowRender (benchmark::State& state)
{
    const auto mode = (QRVNewShadowsMode) state.range (0);
    const auto warm = state.range (1) != 0;
    const auto scale = (int) state.range (2);
    const juce::Rectangle<int> area { 0, 0, 340, 240 };
    const auto path = outline();

    juce::Image target (juce::Image::ARGB, area.getWidth() * scale, area.getHeight() * scale, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    QRVNewShadows shadows;
    shadows.setShadowMode (mode);
    shadows.renderForPath (g, area, path);

    for (auto _ : state)
    {
        if (! warm)
            shadows.invalidateCache();

        shadows.renderForPath (g, area, path);
        benchmark::ClobberMemory();
    }

    state.SetLabel (juce::String (warm ? "warm" : "cold").toStdString() + ", " + std::to_string (shadows.getLayers().size())
                    + " layer(s), scale " + std::to_string (scale));
}
// Mode 19: radii 4 and 1 (slider thumbs, main view); mode 10: radii 11 and 11 (buttons);
// mode 21: radii 16 and 4 (editor panels). At scale 2 a warm draw copies the screen-pixel copy.
BENCHMARK (BM_QRVShadowRender)
    ->Args ({ 19, 0, 1 })->Args ({ 10, 0, 1 })->Args ({ 21, 0, 1 })
    ->Args ({ 19, 1, 1 })->Args ({ 10, 1, 1 })->Args ({ 21, 1, 1 })
    ->Args ({ 10, 1, 2 })->Args ({ 21, 1, 2 })
    ->Unit (benchmark::kMicrosecond);

void BM_QRVFillAngleGradient (benchmark::State& state)
{
    juce::ColourGradient gradient (juce::Colour (0xFF6C788C), 0.0f, 0.0f, juce::Colour (0xFF0B0C0E), 32.0f, 32.0f, false);
    gradient.addColour (0.5, juce::Colour (0xFF353D47));
    juce::Image target (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (target);
    float rotation = 0.0f;

    for (auto _ : state)
    {
        QRVGraphicHelpers::fillAngleGradient (g, gradient, { 0, 0, 40, 40 }, rotation);
        rotation += 0.01f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_QRVFillAngleGradient)->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace QRVShadowBench
