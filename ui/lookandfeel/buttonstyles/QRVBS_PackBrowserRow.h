#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 23: a pack list row with a shadow (mode 19): a MONO_900 body with corner size 12 inside a
    rim (2 pixels MONO_100 when on; 1 pixel PURPS_200 when hovered, else MONO_600), the pack name
    in INTERTEXT_LG at (50, 13, 150, 16) and icon 1 in its own colour on (26, 21). */
class QRVBS_PackBrowserRow : public QRVButtonStyleBase
{
public:
    explicit QRVBS_PackBrowserRow (QRVButton* owner);
    ~QRVBS_PackBrowserRow() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    /** Hands the shadow the row's rounded outline (corner size 12). */
    void resized() override;

    /** The body at the present size and state: inset by half the rim width t, corner size 12 - t/2. */
    juce::Path getBody (bool isOn) const;

    /** The text capitalised word by word (special words kept), with the pack prefix "Xy - "
        turned back into capitals "XY - ". */
    static juce::String getPackName (const juce::String& text);
    /** The two letters of the pack-name prefix that stay capital. */
    static constexpr const char* packNamePrefix = "QR";
};
