#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 31: one tab of a row of three over a grey base line: the first (position 0) shows an icon
    under a rounded top-left corner, the middle one (1) a text between two edge lines, the last
    (2) a text under a rounded top-right corner; any other position a text on the base line only.
    Filled dark purple when on; the content dims when hovered. A press looks like no press. */
class QRVBSStrova_MBWidgetTab : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_MBWidgetTab (QRVButton* owner);
    ~QRVBSStrova_MBWidgetTab() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** Owners set it before the first paint; it starts as 0, the first tab of the row. */
    int mTabPosition = 0;

private:
    juce::Path _createShape (int width, int height) const;
    void _paintLines (juce::Graphics& g, int width, int height) const;
};
