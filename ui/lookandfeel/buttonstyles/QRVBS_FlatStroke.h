#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 12: a one-pixel rounded rim (corner size 7, at most half the width and height), icon 1
    and the button text. Off, the icon and text take the content colour (MONO_100) and the rim
    MONO_700, or PURPS_200 when hovered; on or pressed, all three take PURPS_200, or PURPS_100 when
    hovered. With a text (not only blanks) the icon sits at the left, centred on (2 + h/2, h/2);
    without one, on the middle; the icon offset moves it in both cases. */
class QRVBS_FlatStroke : public QRVButtonStyleBase
{
public:
    explicit QRVBS_FlatStroke (QRVButton* owner);
    ~QRVBS_FlatStroke() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** The icon's centre at the present size and text, offset included. */
    juce::Point<float> getIconCentre() const;
    /** The rim's outline at the present size. */
    juce::Path getRim() const;
    float getRimCornerSize() const;

    /** Icon and text while off. */
    juce::Colour mContentColour;
    float mIconOffsetX = 0.0f;
    float mIconOffsetY = 0.0f;
};
