#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 24: a tab with corners of 8, lit by a dark vertical gradient when on and outlined only
    when off, holding a text (INTERTEXT_BASE) or an icon with the text beside it. A press looks
    like no press. */
class QRVBS_EngineTabs : public QRVButtonStyleBase
{
public:
    explicit QRVBS_EngineTabs (QRVButton* owner);
    ~QRVBS_EngineTabs() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

    const juce::Path& getTabPath() const noexcept { return mTabPath; }

private:
    void _paintContent (juce::Graphics& g, int width, int height);

    juce::Path mTabPath;
};
