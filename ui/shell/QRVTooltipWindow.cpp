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

    return juce::TooltipWindow::getTipFor (component);
}
