#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 0, the default of every button: a raised pill with a soft shadow (mode 10) and its text
    in MONO_000. Off is a dark vertical gradient, on a blue-to-purple diagonal one; a press shows
    the on gradient reversed, whatever the state. */
class QRVBS_NeumorphicText : public QRVButtonStyleBase
{
public:
    explicit QRVBS_NeumorphicText (QRVButton* owner);
    ~QRVBS_NeumorphicText() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    bool hasFixedSize() override { return false; }

    const juce::Path& getOutline() const noexcept { return mOutline; }

private:
    juce::Path mOutline;
};
