/*
 * Supplies the tooltip strings for assigning a modulator, setting its depth and choosing how it
 * runs. Each constant is built from literals alone, so none of them depends on another string
 * having been constructed first. The two slider texts share wording and have to be edited
 * together.
 */
#pragma once

#include "definitions/QRVSpecialCharacters.h"

/** Help texts of the modulation controls that the framework's knobs carry. Same form as
    QRVTiravoTooltips; constants made during static initialisation, read from any thread. */
namespace QRVSharedModTooltips
{
    // Ends with a line break.
    inline const juce::String ModSliderDepth =
        "Modulation Slider\n\nAdjust how much modulation is applied to the parameter by dragging the circular slider.\n\n"
        "Right-click to show options for bipolar modulation and update the modulation assignment.\n\n"
        "Drop another modulator onto this slider to modulate its depth.\n\n"
        "Depth modulation is the process of using a second modulator to affect the level of the first modulator. So, if you assign an "
        "LFO to a parameter and then drop a Macro onto the modulation slider, the Macro will now control how much modulation the LFO "
        "applies to the parameter.\n";

    // Repeats the depth modulation paragraph of ModSliderDepth word for word, as well as its
    // right-click hint, so a change to one belongs in the other too. The shift-key paragraph is
    // found only here, and this text ends without a line break.
    inline const juce::String ModSliderDepthMod =
        "Depth Modulation Slider\n\nAdjust the amount of depth modulation being applied to the primary modulator by dragging the "
        "circular slider.\n\n"
        "Depth modulation is the process of using a second modulator to affect the level of the first modulator. So, if you assign an "
        "LFO to a parameter and then drop a Macro onto the modulation slider, the Macro will now control how much modulation the LFO "
        "applies to the parameter.\n\n"
        "To adjust the original modulation as if there were no depth modulation assigned, hold down the shift key and drag the "
        "modulation slider.\n\n"
        "Right-click to show options for bipolar modulation and update the modulation assignment.";

    // A title alone.
    inline const juce::String ModConnectionDropdown = "View Modulation Connections";

    inline const juce::String ModType = "Modulator Type\n\nChoose the shape or source that this modulator follows.";

    // Names the gesture that creates an assignment; the slider texts above describe what can be
    // done once it exists.
    inline const juce::String ModDragSource =
        "Modulation Source\n\nDrag this handle onto a knob or slider to assign the modulator to it.";

    // Counterpart of LevelUnipolar: the two differ in whether movement below the current value is
    // possible.
    inline const juce::String LevelBipolar =
        "Bipolar\n\nThe modulation moves the parameter both above and below its current value.";

    inline const juce::String LevelUnipolar = "Unipolar\n\nThe modulation moves the parameter only upwards from its current value.";

    inline const juce::String TriggerMode =
        "Trigger Mode\n\nChoose whether the modulator runs freely or restarts with every new note.";
}
