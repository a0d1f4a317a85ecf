/*
 * Works out the geometry of a two-cell switch and paints it from back to front. paintContainer
 * reads the choice from the owner's toggle state, takes the cells, highlight and outline from
 * getLayout, and passes each text to _renderText. getLayout and getStackedLetterAreas depend only
 * on their arguments and the member values, so they can be used without painting. The two shadow
 * objects live on between paints, which is why the highlight's cached shadow has to be dropped
 * when its path changes.
 */
#include "ui/widgets/controls/QRVTwoOptionRadioButtonStyleBase.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVTwoOptionRadioButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

namespace
{
    /** Whether a fill or stroke of the shape would touch any pixel. */
    bool canDraw (const juce::Graphics& g, const juce::Path& shape)
    {
        // A path can hold points and still enclose nothing, such as a rectangle of zero width, so
        // the bounds are tested too.
        return ! g.isClipEmpty() && ! shape.isEmpty() && ! shape.getBounds().isEmpty();
    }

    // Takes the amount off each side: a width of 40 at x 0, shrunk by 1, becomes 38 at x 1. A size
    // that is too small ends at 0 instead of turning negative.
    juce::Rectangle<float> shrunkBy (juce::Rectangle<float> area, float amount)
    {
        return { area.getX() + amount, area.getY() + amount, juce::jmax (area.getWidth() - 2.0f * amount, 0.0f),
                 juce::jmax (area.getHeight() - 2.0f * amount, 0.0f) };
    }

    /** The gradient of the function between two points, or, when the points coincide, the colour it
        starts with (a gradient needs two distinct points). */
    void setGradientOrColour (juce::Graphics& g, QRVInterfaceDefines::Gradients::GradientFunction function, juce::Point<int> start,
                              juce::Point<int> end)
    {
        // The gradient is built even when the points coincide, because its first colour is read
        // from it.
        const auto gradient = function (start, end, 1.0f, 1.0f, false);
        if (start == end)
            g.setColour (gradient.getColourAtPosition (0.0));
        else
            g.setGradientFill (gradient);
    }
}

QRVTwoOptionRadioButtonStyleBase::QRVTwoOptionRadioButtonStyleBase (QRVTwoOptionRadioButton* owner)
    : mOwner (owner),
      mContainerColour (Colors::MONO_800),
      mOutlineColour (Colors::MONO_400),
      mFillColour (Colors::MONO_600),
      mTextColours { Colors::MONO_000, Colors::MONO_000 },
      mFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM())
{
    // paintContainer applies the mode members at each paint, so a subclass constructor, which runs
    // after this one, can still change them.
    mHighlightShadow.setShadowMode (QRVNewShadowsMode_None);
    mContainerShadow.setShadowMode (QRVNewShadowsMode_None);
}

QRVTwoOptionRadioButtonStyleBase::~QRVTwoOptionRadioButtonStyleBase() = default;

// With bounds of 40 by 100 at the origin, a vertical split of 0.5 and an inset of 1, the second
// cell starts at y 50, its text area is 38 by 48 at (1, 51) and its highlight 36 by 46 at (2, 52).
QRVTwoOptionRadioButtonStyleBase::Layout QRVTwoOptionRadioButtonStyleBase::getLayout (juce::Rectangle<int> bounds, bool secondChosen) const
{
    Layout layout;
    const auto x = (float) bounds.getX(), y = (float) bounds.getY(), w = (float) bounds.getWidth(), h = (float) bounds.getHeight();
    const auto f = mSplitFraction, r = mCornerRadius;

    if (mVertical)
    {
        const auto firstHeight = juce::jmax (f * h, 0.0f);
        layout.firstCell = { x, y, w, firstHeight };
        layout.secondCell = { x, y + firstHeight, w, juce::jmax ((1.0f - f) * h, 0.0f) };
    }
    else
    {
        // Both cells reach r/3 past the middle; the second ends at the right edge.
        const auto cellWidth = juce::jmax (f * w + r / 3.0f, 0.0f);
        // Both cells get the same width whatever the split. With w 100, f 0.5 and r 9 each is 53
        // wide; the second starts at 47 and ends at 100, so they overlap by 6.
        layout.firstCell = { x, y, cellWidth, h };
        layout.secondCell = { x + (1.0f - f) * w - r / 3.0f, y, cellWidth, h };
    }

    layout.firstTextArea = shrunkBy (layout.firstCell, mInset);
    layout.secondTextArea = shrunkBy (layout.secondCell, mInset);
    layout.selectedArea = secondChosen ? layout.secondTextArea : layout.firstTextArea;

    // The inset applies a second time here, so the highlight lies two insets inside its cell,
    // while its corner radius shrinks by only one.
    const auto highlight = shrunkBy (layout.selectedArea, mInset);
    layout.highlightPath.addRoundedRectangle (highlight, mCornerRadius - mInset);
    juce::PathStrokeType (mOutlineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (layout.outlinePath, layout.highlightPath);
    return layout;
}

void QRVTwoOptionRadioButtonStyleBase::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path containerPath,
                                                       juce::String firstText, juce::String secondText, QRVProcessorInterface*)
{
    // 1. The plate.
    if (canDraw (g, containerPath))
    {
        g.setColour (mContainerColour);
        g.fillPath (containerPath);
    }

    // 2. Both shadows take their modes; the container's inner shadow over the bounds.
    mContainerShadow.setShadowMode (mContainerShadowMode);
    mHighlightShadow.setShadowMode (mHighlightShadowMode);
    if (! g.isClipEmpty() && ! containerPath.isEmpty())
        mContainerShadow.renderForPath (g, bounds, containerPath);

    // 3. to 6. The cells, text areas, highlight and outline of the present choice.
    const bool secondChosen = mOwner != nullptr && mOwner->getToggleState();
    // Without an owner the first option counts as chosen.
    const auto layout = getLayout (bounds, secondChosen);
    const auto& selected = layout.selectedArea;
    const auto t = mOutlineThickness;

    // 7. The highlight's drop shadow, rendered anew when the highlight moved.
    if (canDraw (g, layout.highlightPath))
    {
        // The path carries position and size, so this one comparison catches a changed choice as
        // well as a resize.
        if (layout.highlightPath != mHighlightShadow.getLastPath())
            mHighlightShadow.invalidateCache();
        mHighlightShadow.renderForPath (g, bounds, layout.highlightPath);
    }

    // 8. The highlight's fill.
    if (canDraw (g, layout.highlightPath))
    {
        // A gradient function takes precedence over the plain colour. Its end points are cut to
        // whole pixels: a text area 38 wide at x 1 with t 0.5 runs from 1 to 38.
        if (mFillGradient != nullptr)
            setGradientOrColour (g, mFillGradient, { (int) (selected.getX() + t), (int) selected.getY() },
                                 { (int) (selected.getX() + t + juce::jmax (selected.getWidth() - 2.0f * t, 0.0f)),
                                   (int) (selected.getY() + juce::jmax (selected.getHeight(), 0.0f)) });
        else
            g.setColour (mFillColour);
        g.fillPath (layout.highlightPath);
    }

    // 9. The outline: the stroked band stroked once more.
    if (canDraw (g, layout.outlinePath))
    {
        if (mOutlineGradient != nullptr)
            setGradientOrColour (g, mOutlineGradient, { (int) selected.getX(), (int) selected.getY() },
                                 { (int) selected.getRight(), (int) selected.getBottom() });
        else
            g.setColour (mOutlineColour);
        // With t 0.5 the band reaches 0.25 to either side of the highlight's edge, and stroking
        // both its borders widens that to 0.5, so the visible line is 1 pixel wide.
        g.strokePath (layout.outlinePath, juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // 10. The texts.
    _renderText (g, layout.firstTextArea, firstText, ! secondChosen);
    _renderText (g, layout.secondTextArea, secondText, secondChosen);
}

std::vector<juce::Rectangle<float>> QRVTwoOptionRadioButtonStyleBase::getStackedLetterAreas (juce::Rectangle<float> area,
                                                                                           const juce::String& text) const
{
    std::vector<juce::Rectangle<float>> areas;
    const auto lineHeight = mFont.getHeight();
    const auto count = text.length();
    if (count < 1)
        return areas;

    // Four letters of height 15 in an area 100 high start at (100 - 60) / 2 = 20, then 35, 50 and
    // 65. Eight letters need 120 and start at -10, so a column that is too long sticks out equally
    // at both ends.
    auto top = area.getY() + (area.getHeight() - (float) count * lineHeight) * 0.5f;
    for (int i = 0; i < count; ++i, top += lineHeight)
        areas.emplace_back (area.getX(), top, area.getWidth(), juce::jmax (lineHeight, 0.0f));
    return areas;
}

void QRVTwoOptionRadioButtonStyleBase::_renderText (juce::Graphics& g, juce::Rectangle<float> area, juce::String text, bool chosen)
{
    g.setFont (mFont);
    g.setColour (mTextColours[chosen ? 1 : 0]);

    if (! mStackedLetters)
    {
        g.drawText (text, area, mJustification, true);
        return;
    }

    const auto areas = getStackedLetterAreas (area, text);
    // There is one area per character, so the same index serves both; an empty text has no areas
    // and draws nothing.
    for (size_t i = 0; i < areas.size(); ++i)
        g.drawText (juce::String::charToString (text[(int) i]), areas[i], mJustification, true);
}
