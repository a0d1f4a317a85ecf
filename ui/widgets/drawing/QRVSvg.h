#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** An icon from an embedded SVG document, recoloured on demand and drawn fitted into a rectangle
    or at its natural size, optionally rotated.

    Recolouring rewrites the document's colour attributes ("fill", "stroke" and their opacities)
    on the root's children and grandchildren, where they are present, and parses the result
    again: deeper elements (a shadow nested in two groups) keep their own colours, and "none"
    stays none. An unchanged colour does no work, so owners may set it on every paint.

    Message thread.
*/
class QRVSvg
{
public:
    /** Which attributes a recolouring rewrites. */
    enum ColouringMode
    {
        fillOnly = 0,
        strokeOnly = 1,
        fillAndStroke = 2
    };

    QRVSvg() = default;
    ~QRVSvg();

    /** Takes the document (not copied: an embedded resource that outlives the icon). The pointer
        already held does nothing. Once a colour was applied, new data is recoloured with it. */
    void setData (const void* data, size_t numBytes);
    const void* getData() const noexcept { return mData; }
    size_t getDataSize() const noexcept { return mDataSize; }

    /** Recolours the document when `force` is set, the colour differs from the last one, or
        recolouring is always asked for. */
    void setColour (juce::Colour colour, bool force = false);
    juce::Colour getColour() const noexcept { return mColour; }

    /** Recolour even for an unchanged colour (icons whose document the owner swaps itself). */
    void setAlwaysRecolour (bool shouldAlwaysRecolour) noexcept { mAlwaysRecolour = shouldAlwaysRecolour; }

    void setColouringMode (int mode) noexcept { mColouringMode = mode; }
    int getColouringMode() const noexcept { return mColouringMode; }

    /** Radians, clockwise on screen, about the centre of the drawn icon. */
    void setRotation (float radians) noexcept { mRotation = radians; }
    float getRotation() const noexcept { return mRotation; }

    /** Draws the icon scaled to fit the area, proportions kept, centred. */
    void paintSVG (juce::Graphics& g, juce::Rectangle<float> area) const;

    /** Draws the icon at its natural size placed in the area by the justification (callers centre
        it: a large area centred on a point draws the icon centred on that point). The last
        argument is not used. */
    void paintSVG (juce::Graphics& g, juce::Rectangle<float> area, juce::Justification justification, float unused = 1.0f) const;

    /** The document as it stands, recoloured or not. */
    const juce::String& getSvgText() const noexcept { return mSvgText; }

    /** The parsed icon; null without data or for data that is not an SVG document. */
    juce::Drawable* getDrawable() const noexcept { return mDrawable.get(); }

private:
    void _recolour();
    void _recolourElement (juce::XmlElement& element, const juce::String& colourText, const juce::String& opacityText) const;

    const void* mData = nullptr;
    size_t mDataSize = 0;
    juce::String mSvgText;
    std::unique_ptr<juce::Drawable> mDrawable;
    bool mColourApplied = false;
    bool mAlwaysRecolour = false;
    int mColouringMode = fillAndStroke;
    juce::Colour mColour = juce::Colours::pink;
    float mRotation = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSvg)
};
