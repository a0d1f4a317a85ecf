// The graph's sizing and painting: the cached grid, the analysers' spectra, the response curves,
// the combined response and the morph paths. Message thread, or the OpenGL render thread when the
// editor paints through OpenGL; painting never changes the model.

#include "ui/eqeditor/QRVTiravoComponent.h"

#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVTiravoDisplayGrid.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"

#include <cmath>

namespace
{
    /** The grid is drawn at this multiple of the graph's size, so it stays sharp when the editor
        is scaled up. */
    constexpr int gridImageScale = 4;

    /** The horizontal fraction of a frequency: the inverse of the graph's exponential axis. */
    float frequencyToFraction (float frequency) noexcept
    {
        const auto f = juce::jlimit (10.0f, 22000.0f, frequency);
        return std::log10 ((f - 10.0f) / 21990.0f * 999.0f + 1.0f) / 3.0f;
    }

    const juce::Array<float>& gainLinesFor (QRVTiravo::DBYScale scale) noexcept
    {
        switch (scale)
        {
            case QRVTiravo::Scale6dB:  return mDBToDraw_6dB;
            case QRVTiravo::Scale36dB: return mDBToDraw_36dB;
            default:                   return mDBToDraw_18dB;
        }
    }

    /** A vertical gradient of one colour from an alpha at one height to another alpha at another. */
    juce::ColourGradient verticalFade (juce::Colour colour, juce::uint8 topAlpha, float top, juce::uint8 bottomAlpha, float bottom)
    {
        return { colour.withAlpha (topAlpha), 0.0f, top, colour.withAlpha (bottomAlpha), 0.0f, bottom, false };
    }
}

//==============================================================================
void QRVTiravoComponent::resized()
{
    mGridNeedsRedraw = true;

    mOutlinePath.clear();
    mOutlinePath.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0), 8.0f);
    // The shadow keeps its cached image while the shape is unchanged; it stays switched off.
    mComponentShadow->setShadowPath (mOutlinePath);

    updateFromModel();
}

void QRVTiravoComponent::paint (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (mOutlinePath);

    if (mGridNeedsRedraw)
        _rebuildGridImage();
    _drawGridImage (g);

    if (mNode != nullptr && mNode->isNodePrepared())
        _paintSpectra (g);

    _drawCurvesLayer (g);

    for (size_t i = 0; i < mPaths.size(); ++i)
        _paintMorphPath (g, *mPaths[i], (int) i);
}

//==============================================================================
void QRVTiravoComponent::_drawGridImage (juce::Graphics& g)
{
    // Scaling the four-times image down costs more than the rest of the paint together: it is done
    // once per grid and pixel scale, into a copy that every paint then blits pixel for pixel.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) getHeight() * pixelScale));

    if (! mGridImageOnScreen.isValid() || mGridImageOnScreen.getWidth() != width || mGridImageOnScreen.getHeight() != height)
    {
        mGridImageOnScreen = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics scaled (mGridImageOnScreen);
        scaled.drawImage (mGridImage, juce::Rectangle<float> ((float) width, (float) height));
    }

    g.drawImage (mGridImageOnScreen, getLocalBounds().toFloat());
}

void QRVTiravoComponent::_rebuildGridImage()
{
    const auto width4 = gridImageScale * getWidth();
    const auto height4 = gridImageScale * getHeight();
    mGridImage = juce::Image (juce::Image::ARGB, juce::jmax (width4, 1), juce::jmax (height4, 1), true);

    {
        juce::Graphics g (mGridImage);
        _paintGridLines (g, width4, height4);
        _paintGridLabels (g, width4, height4);
    }

    mGridImageOnScreen = {};
    mGridNeedsRedraw = false;
}

void QRVTiravoComponent::_paintGridLines (juce::Graphics& g, int width4, int height4) const
{
    using QRVInterfaceDefines::Colors::MONO_800;
    const auto w = (float) width4;
    const auto h = (float) height4;
    const auto fadeStart = h - 160.0f;

    // Frequency lines fade out towards the labels below them.
    for (auto frequency : mHzToDraw)
    {
        const auto x = frequencyToFraction (frequency) * w;
        const auto xn = (float) juce::roundToInt (x);
        g.setColour (MONO_800);
        g.drawLine (x, 4.0f, x, fadeStart, 4.0f);
        g.setGradientFill ({ MONO_800, xn, fadeStart, MONO_800.withAlpha ((juce::uint8) 0), xn, h - 40.0f, false });
        g.drawLine (x, fadeStart, x, h - 40.0f, 4.0f);
    }

    // Gain lines fade in from the left, leaving room for their labels.
    for (auto gain : gainLinesFor (mModel.getYScale()))
    {
        const auto y = QRVTiravo_Helpers::gainToY (gain, getMaxGain(), h);
        const auto yn = (float) juce::roundToInt (y);
        g.setColour (MONO_800);
        g.drawLine (160.0f, y, w - 4.0f, y, 4.0f);
        g.setGradientFill ({ MONO_800.withAlpha ((juce::uint8) 0), 80.0f, yn, MONO_800, 160.0f, yn, false });
        g.drawLine (40.0f, y, 160.0f, y, 4.0f);
    }
}

void QRVTiravoComponent::_paintGridLabels (juce::Graphics& g, int width4, int height4) const
{
    g.setColour (QRVInterfaceDefines::Colors::MONO_400);
    g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_XSM().withHeight (40.0f));
    const auto h = (float) height4;

    for (int i = 0; i < mTextHzToDrawFloat.size(); ++i)
    {
        const auto xn = juce::roundToInt (frequencyToFraction (mTextHzToDrawFloat[i]) * (float) width4);
        g.drawText (mTextHzToDrawString[i], xn - 40, height4 - 56, 80, 40, juce::Justification::centred, true);
    }

    // The outer lines (+-G) are the frame's edges and carry no label. A label ends at x 80; its
    // box reaches left to the image's edge rather than 64 px only, since in this typeface "-1.5"
    // and "-24" are wider than 64 px and would otherwise lose their digits to the ellipsis.
    const auto& gains = gainLinesFor (mModel.getYScale());
    for (int i = 1; i < gains.size() - 1; ++i)
    {
        const auto y = QRVTiravo_Helpers::gainToY (gains[i], getMaxGain(), h);
        g.drawText (juce::String (gains[i]), juce::Rectangle<float> (0.0f, y - 20.0f, 80.0f, 40.0f), juce::Justification::centredRight, true);
    }
}

//==============================================================================
void QRVTiravoComponent::_paintSpectra (juce::Graphics& g) const
{
    using QRVInterfaceDefines::Colors::BLUE_100;

    // One analyser's lock at a time, each held only while its outline is drawn.
    const auto fill = [&g] (QRVFrequencyAnalyzer& analyser, bool stroke)
    {
        const juce::ScopedLock lock (analyser.getPathLock());
        const auto& spectrum = analyser.getSpectrumPath();
        if (spectrum.isEmpty())
            return;

        const auto area = analyser.getBounds();
        if (stroke)
        {
            g.setColour (BLUE_100);
            g.strokePath (spectrum, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        g.setGradientFill (verticalFade (BLUE_100, 0x80, area.getY(), 0x00, area.getBottom()));
        g.fillPath (spectrum);
    };

    fill (mNode->getInputAnalyser(), false);
    fill (mNode->getOutputAnalyser(), true);
}

void QRVTiravoComponent::_drawCurvesLayer (juce::Graphics& g)
{
    if (mResponse == nullptr)
    {
        _paintResponse (g);
        return;
    }

    // The spectra beneath move at every frame, the curves seldom: they are drawn once into an
    // image of the paint's pixel size, which every paint then blits pixel for pixel.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) getHeight() * pixelScale));

    auto& key = mNextCurvesImageKey;
    key.assign ({ (float) mCurvesGeneration, (float) width, (float) height, pixelScale, getMaxGain(),
                  (float) indexOfPath (mSelectedPath), (float) mModel.getHoveredPath(), mIsPointPressed ? 1.0f : 0.0f,
                  mNode != nullptr && mNode->isSoloFilterDifference() ? 1.0f : 0.0f });

    if (! mCurvesImage.isValid() || key != mCurvesImageKey)
    {
        if (! mCurvesImage.isValid() || mCurvesImage.getWidth() != width || mCurvesImage.getHeight() != height)
            mCurvesImage = juce::Image (juce::Image::ARGB, width, height, true);
        else
            mCurvesImage.clear (mCurvesImage.getBounds());

        juce::Graphics layer (mCurvesImage);
        layer.addTransform (juce::AffineTransform::scale ((float) width / (float) juce::jmax (1, getWidth()),
                                                          (float) height / (float) juce::jmax (1, getHeight())));
        _paintResponse (layer);
        std::swap (mCurvesImageKey, key);
    }

    g.drawImage (mCurvesImage, getLocalBounds().toFloat());
}

juce::Colour QRVTiravoComponent::_responseColourFor (int index, int selectedIndex) const
{
    const bool soloed = index == selectedIndex && mIsPointPressed && mNode != nullptr
                        && mNode->isSoloFilterDifference();
    return soloed ? QRVInterfaceDefines::Colors::PURPS_200 : QRVTiravo_Helpers::getColourForIndex (index);
}

void QRVTiravoComponent::_paintResponse (juce::Graphics& g) const
{
    using namespace QRVInterfaceDefines::Colors;
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto midLine = [&] {
        g.setColour (MONO_000);
        g.drawLine (0.0f, height * 0.5f, width, height * 0.5f, 2.0f);
    };

    if (mResponse == nullptr)
    {
        midLine();
        return;
    }

    const juce::ScopedLock lock (mResponse->getLock());
    const auto& strokesLeft = mResponse->getStrokePaths (0);
    const auto& strokesRight = mResponse->getStrokePaths (1);
    const auto& fillsLeft = mResponse->getFillPaths (0);
    const auto& fillsRight = mResponse->getFillPaths (1);
    const auto selected = indexOfPath (mSelectedPath);

    for (int i = 0; i < strokesRight.size(); ++i)
    {
        const auto colour = _responseColourFor (i, selected);
        g.setColour (colour);
        // Equal channels show as one line.
        if (strokesLeft.getReference (i) != strokesRight.getReference (i))
            g.strokePath (strokesLeft.getReference (i), juce::PathStrokeType (1.0f));
        g.strokePath (strokesRight.getReference (i), juce::PathStrokeType (1.0f));

        if (i == selected || i == mModel.getHoveredPath())
        {
            g.setGradientFill (verticalFade (colour, 0x40, height * 0.5f, 0x1a, height));
            g.fillPath (fillsLeft.getReference (i));
            g.fillPath (fillsRight.getReference (i));
        }
    }

    if (strokesRight.isEmpty())
    {
        midLine();
        return;
    }

    // The right curve covers the left one where they agree: yellow shows where the channels differ.
    g.setColour (YELLOW_100);
    g.strokePath (mResponse->getSumPath (0), juce::PathStrokeType (2.0f));
    g.setColour (MONO_000);
    g.strokePath (mResponse->getSumPath (1), juce::PathStrokeType (2.0f));
}

void QRVTiravoComponent::_paintMorphPath (juce::Graphics& g, const QRVTiravo_UIPath& path, int index) const
{
    const auto numPoints = path.getNumPoints();
    if (numPoints == 0)
        return;

    const auto colour = QRVTiravo_Helpers::getColourForIndex (index);
    const auto centreOf = [&path] (int i) { return path.getPoint (i)->getPosition().toFloat(); };

    if (path.mIsAddingPoint)
    {
        // Where the released mouse will add the point; the source's position is the one its events carried.
        const auto screenMouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        const auto mouse = getLocalPoint (nullptr, screenMouse).roundToInt().toFloat();
        g.setColour (QRVTiravo_Helpers::darker (colour));
        g.drawLine ({ centreOf (numPoints - 1), mouse }, 1.0f);
    }

    bool highlighted = path.mIsSelected || path.getFilterPoint()->isMouseOver();
    for (int i = 0; i < numPoints && ! highlighted; ++i)
        highlighted = path.getPoint (i)->isMouseOver();

    if (highlighted)
    {
        g.setColour (colour);
        g.strokePath (path.createMorphCurve(), juce::PathStrokeType (2.0f));
        for (int i = 0; i < numPoints; ++i)
            g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centreOf (i)));
    }

    const auto segment = path.mHoveredSegment;
    if (segment > 0 && segment < numPoints)
    {
        juce::Path hovered;
        hovered.startNewSubPath (centreOf (segment - 1));
        hovered.quadraticTo (path.getPoint (segment)->mControlPoint, centreOf (segment));
        g.setColour (QRVTiravo_Helpers::brighter (colour));
        g.strokePath (hovered, juce::PathStrokeType (2.0f));
    }
}
