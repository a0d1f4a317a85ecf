/*
 * Turns SVG text into a drawable, rewrites its colours and draws it under a scale or translation
 * plus rotation. The text in mSvgText is the working state: setData fills it, a recolouring edits
 * it as XML and writes it back, and after each change the drawable is parsed from it again.
 * Painting only reads the result and draws nothing while there is no text or no drawable.
 */
#include "ui/widgets/drawing/QRVSvg.h"

namespace
{
    std::unique_ptr<juce::Drawable> parseDrawable (const juce::String& svgText)
    {
        // Text that is not well-formed XML gives null here, which both paint methods check for.
        if (const auto document = juce::parseXML (svgText))
            return juce::Drawable::createFromSVG (*document);

        return {};
    }
}

QRVSvg::~QRVSvg() = default;

void QRVSvg::setData (const void* data, size_t numBytes)
{
    if (data == mData)
        return;

    // The pointer is kept to recognise the same data next time; drawing and recolouring work from
    // the decoded text.
    mData = data;
    mDataSize = numBytes;
    mSvgText = data != nullptr ? juce::String::fromUTF8 (static_cast<const char*> (data), (int) numBytes) : juce::String();
    mDrawable = parseDrawable (mSvgText);

    // Fresh text carries its own colours, so the remembered one must be forced: it equals mColour
    // and would otherwise be skipped.
    if (mColourApplied)
        setColour (mColour, true);
}

void QRVSvg::setColour (juce::Colour colour, bool force)
{
    if (! force && colour == mColour && ! mAlwaysRecolour)
        return;

    mColour = colour;

    // Without text the colour is only remembered, and setData applies it once a document arrives.
    if (mSvgText.isNotEmpty())
        _recolour();

    mColourApplied = true;
}

void QRVSvg::_recolour()
{
    const auto document = juce::parseXML (mSvgText);

    if (document == nullptr)
        return;

    // Colour and alpha go into separate attributes: half-transparent red, ARGB 80FF0000, becomes
    // #FF0000 with opacity 128 / 255, about 0.502.
    const auto colourText = "#" + mColour.toDisplayString (false);
    const auto opacityText = juce::String ((double) mColour.getAlpha() / 255.0);

    for (auto* child : document->getChildIterator())
    {
        _recolourElement (*child, colourText, opacityText);

        for (auto* grandchild : child->getChildIterator())
            _recolourElement (*grandchild, colourText, opacityText);
    }

    // The edited text replaces the previous one, so the next recolouring starts from it;
    // attributes that are absent or "none" are still so then.
    mSvgText = document->toString();
    mDrawable = parseDrawable (mSvgText);
}

void QRVSvg::_recolourElement (juce::XmlElement& element, const juce::String& colourText, const juce::String& opacityText) const
{
    const auto rewrite = [&element] (const char* attribute, const juce::String& value)
    {
        // Only what is there; an unpainted part ("none") stays unpainted.
        if (element.hasAttribute (attribute) && element.getStringAttribute (attribute).trim() != "none")
            element.setAttribute (attribute, value);
    };

    if (mColouringMode == fillOnly || mColouringMode == fillAndStroke)
    {
        rewrite ("fill", colourText);
        rewrite ("fill-opacity", opacityText);
    }

    if (mColouringMode == strokeOnly || mColouringMode == fillAndStroke)
    {
        rewrite ("stroke", colourText);
        rewrite ("stroke-opacity", opacityText);
    }
}

void QRVSvg::paintSVG (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (mSvgText.isEmpty() || mDrawable == nullptr)
        return;

    const auto bounds = mDrawable->getDrawableBounds();
    auto transform = juce::AffineTransform();

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        // The smaller ratio makes both sides fit. A 24 x 24 icon in a 48 x 30 area gets min (2,
        // 1.25) = 1.25, is drawn 30 x 30 and starts 9 from the left. Subtracting the scaled bounds
        // origin cancels any offset inside the document.
        const auto scale = juce::jmin (area.getWidth() / bounds.getWidth(), area.getHeight() / bounds.getHeight());
        transform = juce::AffineTransform::scale (scale).translated (
            area.getX() + (area.getWidth() - bounds.getWidth() * scale) * 0.5f - bounds.getX() * scale,
            area.getY() + (area.getHeight() - bounds.getHeight() * scale) * 0.5f - bounds.getY() * scale);
    }

    const auto centre = area.getCentre();
    mDrawable->draw (g, 1.0f, transform.rotated (mRotation, centre.x, centre.y));
}

void QRVSvg::paintSVG (juce::Graphics& g, juce::Rectangle<float> area, juce::Justification justification, float) const
{
    if (mSvgText.isEmpty() || mDrawable == nullptr)
        return;

    const auto bounds = mDrawable->getDrawableBounds();
    // Only the position changes: bounds 16 wide starting at x = 2, centred in an area 100 wide
    // from 0, land at 42, a translation of 40.
    const auto placed = justification.appliedToRectangle (bounds, area);
    const auto centre = placed.getCentre();
    const auto transform = juce::AffineTransform::translation (placed.getX() - bounds.getX(), placed.getY() - bounds.getY())
                               .rotated (mRotation, centre.x, centre.y);

    mDrawable->draw (g, 1.0f, transform);
}
