#pragma once

#include "definitions/QRVSpecialCharacters.h"

/** Help texts of the framework's preset bar and tooltip switch. Same form as QRVTiravoTooltips;
    constants made during static initialisation, read from any thread. */
namespace QRVGlobalTooltips
{
    inline const juce::String TooltipMode = "Tooltip Mode\n\nWhen active, hovering over a control will display its tooltip.";
    inline const juce::String SavePreset = "Save Preset\n\nSave the current settings as a preset in the User folder.";
    inline const juce::String SaveSubPreset = "Save Subpreset\n\nSave the current settings as a subpreset in the User folder.";

    inline const juce::String RandomPreset =
        "Random Preset\n\nRandomly select a preset from the entire preset library.\n\n"
        + QRVSpecialCharacters::WarningIcon + " Be sure to save your current preset before randomizing.";

    inline const juce::String RandomSubPreset =
        "Random Subpreset\n\nRandomly select a preset from the effect's preset library.\n\n"
        + QRVSpecialCharacters::WarningIcon + " Be sure to save your current preset before randomizing.";

    /** The preset browser of the maker's instrument; not shown by this product. */
    inline const juce::String PresetBrowser =
        "Preset Browser\n\nBrowse, search and tag the presets of every installed pack. Double-click a preset to load it.";
}
