#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's tooltip popup: JUCE's tooltip window that shows nothing until the editor enables
    it (from the machine-wide "TOOLTIP_STATE"). The box is drawn by the look-and-feel. Message
    thread. */
class QRVTooltipWindow : public juce::TooltipWindow
{
public:
    QRVTooltipWindow (juce::Component* parent, int millisecondsBeforeTipAppears);
    ~QRVTooltipWindow() override;

    void setTooltipsEnabled (bool shouldBeEnabled) noexcept { mTooltipsEnabled = shouldBeEnabled; }
    bool areTooltipsEnabled() const noexcept { return mTooltipsEnabled; }

    /** Empty while disabled; else JUCE's own rule without its foreground-process condition (no
        button down, a tooltip client not blocked by a modal component): hover shows tips whether
        or not the editor's window has keyboard focus. */
    juce::String getTipFor (juce::Component& component) override;

private:
    bool mTooltipsEnabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTooltipWindow)
};
