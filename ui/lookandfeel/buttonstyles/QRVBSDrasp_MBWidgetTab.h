#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 26: one tab of a row of up to seven, its shape chosen by its position: the outer tabs of
    a top row (0 and 3) show an icon under a rounded outer corner, the tabs between them (1, 2) a
    text; the outer tabs of a bottom row (4, 5) and a plain one (6) an icon left of a text, set in
    from the left unless the no-inset flag is set. Filled purple when on, dark grey when hovered
    off; a press looks like no press. */
class QRVBSDrasp_MBWidgetTab : public QRVButtonStyleBase
{
public:
    explicit QRVBSDrasp_MBWidgetTab (QRVButton* owner);
    ~QRVBSDrasp_MBWidgetTab() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** 0 to 6; any other value draws a text with no shape. Owners set it before the first paint;
        it starts as 0, the first tab of a top row. */
    int mTabPosition = 0;
    bool mNoInset = false;
    float mTabCornerRadius = 24.0f;

    /** How far the text area starts from the left at the present position and width. */
    int getTextInset() const;

private:
    juce::Path _createShape (int width, int height) const;
    void _paintIconLeftOfText (juce::Graphics& g, const juce::String& text, int width, int height, int inset);
};
