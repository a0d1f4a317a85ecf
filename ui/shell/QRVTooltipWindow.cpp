#include "ui/shell/QRVTooltipWindow.h"

QRVTooltipWindow::QRVTooltipWindow (juce::Component* parent, int millisecondsBeforeTipAppears)
    : juce::TooltipWindow (parent, millisecondsBeforeTipAppears)
{
}

QRVTooltipWindow::~QRVTooltipWindow() = default;

juce::String QRVTooltipWindow::getTipFor (juce::Component& component)
{
    if (! mTooltipsEnabled)
        return {};

    // JUCE's own rule also asks for the foreground process, which on Linux means a window of the
    // process had a FocusIn: a plug-in view the user has not clicked into yet, or one embedded
    // where no window manager hands out focus, would show nothing on hover. The pointer is over
    // this editor (the window asks only for components under it on its own peer), so the tip
    // belongs to what the user points at; no focus is taken.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        if (! component.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();

    return {};
}
