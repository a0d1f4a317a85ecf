/*
 * Paints the value bar of a slider knob and, over it, the amount or depth range of the modulator
 * the knob currently shows. Each paint first stores the knob's value as a proportion, which later
 * drawing steps read from mValueProportion, then turns proportions into pixels through _positionOf
 * and _barAlongTrack. An outline path is handed from step to step: whoever finds it empty fills
 * it, later steps clip to it, and paint strokes it last when the bars lie inside the track.
 */
#include "ui/widgets/modulation/QRVSliderModulationLines.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/modulation/QRVModulationManager.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/modulation/QRVModulationViewHelpers.h"
#include "ui/widgets/skins/QRVParameterKnob.h"

using namespace QRVInterfaceDefines;

namespace
{
    // The cast picks the 0 to 255 overload of withAlpha; 0x80 makes the lines about half opaque.
    const juce::Colour endLineColour = juce::Colour (0xFF1E1E1E).withAlpha ((juce::uint8) 0x80);

    // A path rather than a rectangle, because the same shape serves as clip region, fill and
    // stroke.
    juce::Path roundedBox (juce::Rectangle<float> box, float cornerSize)
    {
        juce::Path path;
        path.addRoundedRectangle (box, cornerSize);
        return path;
    }
}

QRVSliderModulationLines::QRVSliderModulationLines (QRVParameterKnob* knob)
    : QRVKnobLayerBase (knob),
      mValueBarColour (Colors::MONO_800)
{
}

float QRVSliderModulationLines::_trackLength() const
{
    return mIsVertical ? mTrackBounds.getHeight() : mTrackBounds.getWidth();
}

// The vertical case counts from the bottom edge because y grows downwards: with a top of 8 and a
// height of 36, proportion 0.25 lies at 44 - 9 = 35.
float QRVSliderModulationLines::_positionOf (float proportion) const
{
    return mIsVertical ? mTrackBounds.getBottom() - proportion * mTrackBounds.getHeight()
                       : mTrackBounds.getX() + proportion * mTrackBounds.getWidth();
}

juce::Rectangle<float> QRVSliderModulationLines::_barAlongTrack (float from, float length) const
{
    const auto t = mModulationThickness;
    // Sorting the two ends lets callers pass a negative length: from 50 with length -10 becomes
    // the span 40 to 50, never a rectangle of negative size.
    const auto a = juce::jmin (from, from + length);
    const auto b = juce::jmax (from, from + length);
    if (mIsVertical)
        return { mTrackBounds.getRight() + 2.0f, a, t, b - a };

    // For a track at y 4 with height 9 and a thickness of 3.75, the centred bar starts at 8.5 -
    // 1.875 = 6.625. The other branch leaves 2 pixels between bar and track.
    const auto y = mCentreModulationInTrack ? mTrackBounds.getCentreY() - t / 2.0f : mTrackBounds.getY() - t - 2.0f;
    return { a, y, b - a, t };
}

void QRVSliderModulationLines::_clipToSliderBounds (juce::Graphics& g)
{
    // Each call needs a matching restoreState in the caller, or the clip would stay in force for
    // later drawing.
    g.saveState();
    const auto& track = mTrackBounds;
    if (! mModulationOutsideTrack)
    {
        g.reduceClipRegion (roundedBox (track, mTrackCornerSize));
        return;
    }

    // Bars beside the track need room across it, so the clip keeps the track's extent only along
    // its direction. The rectangle overload of reduceClipRegion takes integers, hence the
    // rounding.
    if (mIsVertical)
        g.reduceClipRegion (juce::Rectangle<float> (track.getX(), track.getY(), juce::jmax (0.0f, (float) getWidth() - track.getX()), track.getHeight()).toNearestInt());
    else
        g.reduceClipRegion (juce::Rectangle<float> (track.getX(), 0.0f, track.getWidth(), (float) getHeight()).toNearestInt());
}

//==============================================================================
void QRVSliderModulationLines::paint (juce::Graphics& g)
{
    // Must come before the modulation is painted: this is the one place that sets the proportion,
    // and paintModulationAmount, which is public, starts from whatever the last paint stored.
    mValueProportion = (float) mKnob->valueToProportionOfLength (mKnob->getValue());
    // _paintValueBar dereferences the parameter without a check of its own and relies on this
    // return.
    if (! mKnob->isListeningToParameter() || mKnob->getParameter() == nullptr)
        return;

    _paintValueBar (g);

    auto* processor = mKnob->getProcessorInterface();
    const auto parameterIndex = mKnob->getParameterIndex();
    const auto modulatorIndex = mKnob->getShownModulator();
    if (mKnob->getOwningContainer() == nullptr || ! QRVModulationViewHelpers::connectionExists (processor, parameterIndex, modulatorIndex))
        return;

    // Starts empty so that exactly one of the two branches decides its shape.
    juce::Path outline;
    if (QRVModulationViewHelpers::hasDepthDisplay (processor, parameterIndex, modulatorIndex))
        _paintDepthModulation (g, modulatorIndex, outline);
    else
        paintModulationAmount (g, modulatorIndex, QRVModulationViewHelpers::getColourPair (processor, parameterIndex, modulatorIndex, false)[0], outline);

    if (mModulationOutsideTrack)
        return;

    // The 1 pixel stroke straddles the outline, so the clip keeps its outer half from spilling
    // over the track's rounded edge.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (roundedBox (mTrackBounds, mTrackCornerSize));
    g.setColour (Colors::MONO_800);
    g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void QRVSliderModulationLines::_paintValueBar (juce::Graphics& g)
{
    // The bar's length comes from the parameter, whereas the modulation bars start at the knob's
    // own value stored in paint.
    const auto n = mKnob->getParameter()->getValue();
    const auto& track = mTrackBounds;
    const auto bar = mIsVertical ? juce::Rectangle<float> (track.getX(), track.getBottom() - n * track.getHeight(), track.getWidth(), n * track.getHeight())
                                 : juce::Rectangle<float> (track.getX(), track.getY(), n * track.getWidth(), track.getHeight());

    juce::Graphics::ScopedSaveState saved (g);
    // The clip is half a pixel larger on every side, so a 97 by 9 track clips to 98 by 10 and its
    // edge pixels stay covered. jmax keeps the size from going negative.
    g.reduceClipRegion (roundedBox ({ track.getX() - 0.5f, track.getY() - 0.5f, juce::jmax (0.0f, track.getWidth() + 1.0f),
                                      juce::jmax (0.0f, track.getHeight() + 1.0f) }, mTrackCornerSize));
    g.setColour (mValueBarColour);
    if (mRoundedValueBar)
        g.fillRoundedRectangle (bar, mTrackCornerSize);
    else
        g.fillRect (bar);
}

void QRVSliderModulationLines::_paintDepthModulation (juce::Graphics& g, int modulatorIndex, juce::Path& outline)
{
    auto* processor = mKnob->getProcessorInterface();
    auto* manager = processor->getModulationManager();
    const auto parameterIndex = mKnob->getParameterIndex();
    const auto colours = QRVModulationViewHelpers::getColourPair (processor, parameterIndex, modulatorIndex, true);
    const auto amount = manager->getModulationAmount (parameterIndex, modulatorIndex);
    const auto depth = manager->getDepthModulationRange (parameterIndex, modulatorIndex);
    const bool isBipolar = manager->isModulationBiPolar (parameterIndex, modulatorIndex);
    const auto length = _trackLength();
    // Along a vertical track values grow upward, towards smaller coordinates.
    const auto direction = mIsVertical ? -1.0f : 1.0f;

    // This clip covers only the fill of the range; it is restored before paintModulationAmount
    // sets its own.
    _clipToSliderBounds (g);
    juce::Path bars, endLines;
    const auto addBar = [&] (juce::Rectangle<float> bar)
    {
        bars.addRoundedRectangle (bar, mModulationCornerSize);
        // Marks the two ends of a bar with lines across the track. Zero thickness is enough, since
        // strokePath gives them their width later.
        if (mIsVertical)
        {
            endLines.addLineSegment ({ bar.getX(), bar.getY(), bar.getRight(), bar.getY() }, 0.0f);
            endLines.addLineSegment ({ bar.getX(), bar.getBottom(), bar.getRight(), bar.getBottom() }, 0.0f);
        }
        else
        {
            endLines.addLineSegment ({ bar.getX(), bar.getY(), bar.getX(), bar.getBottom() }, 0.0f);
            endLines.addLineSegment ({ bar.getRight(), bar.getY(), bar.getRight(), bar.getBottom() }, 0.0f);
        }
    };

    // The range begins where the amount ends. With value 0.5, amount 0.2, depth 0.1 and a 97 wide
    // track at x 9, it runs from 76.9 to 86.6.
    const auto first = _barAlongTrack (_positionOf (amount + mValueProportion), direction * depth * length);
    addBar (first);
    auto box = first.getUnion (_barAlongTrack (_positionOf (mValueProportion), 0.0f));
    if (isBipolar)
    {
        // Mirrors the first bar about the value: in the same example it runs from 38.1 down to
        // 28.4, and the box then spans 28.4 to 86.6.
        const auto second = _barAlongTrack (_positionOf (mValueProportion - amount), -direction * depth * length);
        addBar (second);
        box = first.getUnion (second);
    }

    // Set before paintModulationAmount is called, which keeps an outline that is already there.
    outline = roundedBox (box, mModulationCornerSize);
    g.setColour (colours[1]);
    g.fillPath (outline);
    g.restoreState();

    paintModulationAmount (g, modulatorIndex, colours[0], outline);

    if (endLines.isEmpty())
        return;

    _clipToSliderBounds (g);
    // Cuts off the half of each end line that would stick out of the box.
    g.reduceClipRegion (outline);
    g.setColour (endLineColour);
    g.strokePath (endLines, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.restoreState();
}

void QRVSliderModulationLines::paintModulationAmount (juce::Graphics& g, int modulatorIndex, juce::Colour colour, juce::Path& outline)
{
    auto* processor = mKnob->getProcessorInterface();
    auto* manager = processor != nullptr ? processor->getModulationManager() : nullptr;
    if (manager == nullptr)
        return;

    const auto parameterIndex = mKnob->getParameterIndex();
    const bool isBipolar = manager->isModulationBiPolar (parameterIndex, modulatorIndex);
    // Stays zero for a bypassed connection or one with a depth display, which leaves the bar
    // without length. A bipolar amount counts twice because it reaches to both sides: 0.25 covers
    // half the track.
    auto amount = 0.0f;
    if (! manager->isModulationBypassed (parameterIndex, modulatorIndex)
        && ! QRVModulationViewHelpers::hasDepthDisplay (processor, parameterIndex, modulatorIndex))
        amount = manager->getModulationAmount (parameterIndex, modulatorIndex) * (isBipolar ? 2.0f : 1.0f);

    _clipToSliderBounds (g);
    const auto length = std::abs (amount) * _trackLength();
    const auto value = _positionOf (mValueProportion);
    // Along a vertical track values grow upward, towards smaller coordinates.
    const auto direction = (mIsVertical ? -1.0f : 1.0f) * (amount < 0.0f ? -1.0f : 1.0f);
    // The bipolar bar is symmetric about the value, so the amount's sign has no effect on it.
    // Otherwise a negative amount flips the direction, which on a vertical track means downwards.
    const auto bar = isBipolar ? _barAlongTrack (value - length / 2.0f, length) : _barAlongTrack (value, direction * length);

    if (outline.isEmpty())
        outline = roundedBox (bar, mModulationCornerSize);

    // Gives the plain rectangle filled below its rounded ends.
    g.reduceClipRegion (outline);
    g.setColour (colour);
    g.fillRect (bar);
    g.restoreState();
}
