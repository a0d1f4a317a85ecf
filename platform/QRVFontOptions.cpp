#include "platform/QRVFontOptions.h"

#include "platform/QRVTypefaceHelpers.h"

QRVFontOptions::QRVFontOptions (juce::Typeface::Ptr typeface)
    : mTypeface (std::move (typeface))
{
}

QRVFontOptions QRVFontOptions::withPointHeight (float pointHeight) const
{
    auto copy = *this;
    copy.mPointHeight = pointHeight;
    return copy;
}

QRVFontOptions QRVFontOptions::withKerningFactor (float kerningFactor) const
{
    auto copy = *this;
    copy.mKerningFactor = kerningFactor;
    return copy;
}

juce::Font QRVFontOptions::createFont() const
{
    // juce::Font (typeface) takes the family and style names from the typeface, so a face that
    // failed to load must not get that far.
    const auto base = QRVTypefaceHelpers::isUsable (mTypeface)
                          ? juce::Font (mTypeface)
                          : juce::Font (juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultStyle(), mPointHeight);

    auto font = base.withPointHeight (mPointHeight);
    font.setExtraKerningFactor (mKerningFactor);
    return font;
}
