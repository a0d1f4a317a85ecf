#include <benchmark/benchmark.h>

#include "BinaryData.h"
#include "ui/widgets/controls/QRVButton.h"

#include <memory>

// One paint of a 100 x 30 button for each style of the family, with a text and an icon, switching
// between off and on so that styles that recolour by state do that work too. The two-plate switch
// (35) recolours and re-reads its plates on every paint.

namespace QRVButtonStyleBench
{
namespace
{

void BM_QRVButtonStylePaintOffAndOn (benchmark::State& state)
{
    QRVButton button (nullptr);
    button.setButtonStyle ((QRVButtonStyle) state.range (0));
    button.setButtonText ("Style");
    button.setSize (100, 30);
    button.getButtonStyle()->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);

    juce::Image image (juce::Image::ARGB, 240, 40, true);
    juce::Graphics g (image);
    bool on = false;

    for (auto _ : state)
    {
        on = ! on;
        button.setToggleState (on, juce::dontSendNotification);
        button.getButtonStyle()->paint (g, false, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_QRVButtonStylePaintOffAndOn)->DenseRange (0, 40)->Unit (benchmark::kMicrosecond);

}
}
