/*
 * Paints a rounded tab in two steps: first the body and rim for the state, then the content in the
 * colour that step settled on. The outline is built in resized() and kept in mTabPath, so
 * resized() has to run before the first paint and after each change of size, or the body is drawn
 * with an empty or outdated path.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_EngineTabs.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_EngineTabs::QRVBS_EngineTabs (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_BASE();
}

QRVBS_EngineTabs::~QRVBS_EngineTabs() = default;

void QRVBS_EngineTabs::resized()
{
    // Without clearing, each resize would add another rectangle to the old ones.
    mTabPath.clear();
    // Half a pixel is left free on every side for the rim that follows this path: a button of 100
    // x 30 gives 0.5 to 99.5 across and 0.5 to 29.5 down.
    mTabPath.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (mOwner->getWidth() - 1, 0),
                                  (float) juce::jmax (mOwner->getHeight() - 1, 0), 8.0f);
}

void QRVBS_EngineTabs::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto middle = (float) (w / 2);
    const auto rimGradient = linear (Colors::MONO_400, middle, 0.0f, Colors::MONO_600, middle, (float) h);
    auto content = Colors::MONO_100;

    // Being on is tested first, so a hover changes nothing on a lit tab; it only brightens the rim
    // and content of an off one.
    if (mOwner->getToggleState())
    {
        fill (g, mTabPath, linear (Colors::MONO_500.withAlpha (1.0f), middle, 0.0f, Colors::MONO_700.withAlpha (1.0f), middle, (float) h));
        rim (g, mTabPath, rimGradient);
    }
    else if (isMouseOver)
    {
        rim (g, mTabPath, rimGradient);
    }
    else
    {
        rim (g, mTabPath, Colors::MONO_600);
        content = Colors::MONO_300;
    }

    mIcon.setColour (content, false);
    g.setColour (content);
    g.setFont (mFont);
    _paintContent (g, w, h);
}

void QRVBS_EngineTabs::_paintContent (juce::Graphics& g, int width, int height)
{
    const auto text = mOwner->getButtonText();

    // Without icon data the text is simply centred over the whole button.
    if (mIcon.getData() == nullptr)
    {
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
        return;
    }

    // The icon sits 15 left of where the text starts; the text leans left of the middle by a
    // third of its width, and starts left of the button when it is wide.
    const auto x0 = juce::jmin ((float) width, (float) (width / 2) - QRVButtonStyleHelpers::measureTextWidth (mFont, text) / 3.0f);
    // With a width of 120 and a text of 60, x0 is 60 - 60 / 3 = 40, which puts the icon's centre
    // at 25.
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { x0 - 15.0f, (float) (height / 2) });
    g.drawText (text, juce::Rectangle<float> (x0, 0.0f, (float) width - x0, (float) height), juce::Justification::centredLeft, true);
}
