#pragma once

#include "definitions/QRVSpecialCharacters.h"

/** Help texts of the equaliser's controls, shown as their tooltips.

    Form of every help text: a title line, an empty line, then paragraphs separated by empty
    lines. A bullet paragraph starts with BulletPoint and a blank and continues its lines with
    three blanks; a hint starts with LightIcon and a blank and continues with five blanks; a
    warning starts with WarningIcon and a blank. Lines of marked paragraphs are broken by hand at
    about sixty characters. Literal pieces are 7-bit; every other character comes from
    QRVSpecialCharacters.

    Constants made during static initialisation (after the special characters, whose header
    comes first) and never changed: any thread may read them.
*/
namespace QRVTiravoTooltips
{
    /** The modifier that JUCE reads as the command key: Command on a Mac, Ctrl elsewhere. */
   #if JUCE_MAC
    inline const juce::String CommandKeyName { "Command" };
   #else
    inline const juce::String CommandKeyName { "Ctrl" };
   #endif

    inline const juce::String FilterPoint =
        "Filter Point\n\nThis point represents an individual EQ filter. Modifying it will affect its entire morph path.\n\n"
        + QRVSpecialCharacters::BulletPoint + " Click and drag on the Filter Point's outer ring to start a\n   Morph Path.\n\n"
        + QRVSpecialCharacters::BulletPoint + " " + CommandKeyName + "-click anywhere on the EQ graphic when a filter is\n   selected to add additional Morph Points.\n\n"
        + QRVSpecialCharacters::BulletPoint + " Right-click to show options for deleting and resetting the\n   selected filter.";

    inline const juce::String MorphPoint =
        "Morph Point\n\nMorph points are used to build segments within a morph path. The morph path can be navigated using the Morph knob.\n\n"
        + QRVSpecialCharacters::BulletPoint + " Click and drag on the last Morph Point's outer ring to add\n   another Morph Point.\n\n"
        + QRVSpecialCharacters::BulletPoint + " " + CommandKeyName + "-click anywhere on the EQ graphic when a filter is\n   selected to add additional Morph Points.\n\n"
        + QRVSpecialCharacters::BulletPoint + " Right-click to show options for deleting and resetting the\n   selected filter.";

    inline const juce::String FilterSelector = "Filter Selector\n\nChoose which filter is currently editable in the control bar.";
    inline const juce::String FilterType = "Filter Type\n\nChoose the currently selected filter's type.";
    inline const juce::String FilterFreq = "Filter Freq\n\nChange the filter's frequency in Hz.";
    inline const juce::String FilterQ = "Filter Q\n\nAdjust the filter's Q. A higher Q results in a sharper peak.";
    inline const juce::String FilterGain = "Filter Gain\n\nSet the Peak or Shelf filter's gain in decibels.";
    inline const juce::String FilterRouting = "Filter Routing\n\nChange the stereo routing of the currently selected filter.";

    inline const juce::String FilterUndo =
        "EQ Undo\n\nUndo the most recent edit to the EQ graphic and morph points. This does not include the knobs or other global settings.";

    inline const juce::String FilterRedo =
        "EQ Redo\n\nRedo the most recent undo to the EQ graphic and morph points. This does not include the knobs or other global settings.";

    inline const juce::String FilterDelete = "Delete Filter\n\nDelete the currently selected filter or morph point.";

    inline const juce::String Morph =
        "Morph\n\nAdjust the position of each filter along its respective Morph Path.\n\n"
        "Morphing provides an excellent way to build complex filter movements that would not be possible with standard EQs or filters.\n\n"
        + QRVSpecialCharacters::LightIcon + " To start a Morph Path, select a filter point, then\n     click-and-drag on its outer ring.";

    inline const juce::String Shift =
        "Shift\n\nAdjust the frequency of the entire EQ at once.\n\nThis can be used like a filter's cutoff control to create huge filter sweeps.";

    inline const juce::String Pinch =
        "Pinch\n\nPositive Pinch settings will shift all filter frequencies towards the center of their range, while negative settings "
        "will shift all filters towards their lower and higher limits.\n\nThis is great for interesting vowel and formant sounds.";

    inline const juce::String Spread =
        "Spread\n\nAdjust the relative Frequency of the left and right channels to create wide stereo effects.\n\n"
        "Positive values gradually make the right filter higher and the left filter lower. The inverse is true for negative values.\n\n"
        "Note that filters with routing other than Stereo will not be affected.";

    inline const juce::String Scale =
        "Scale\n\nAdjust the overall gain of the filters. Negative values will invert the response.\n\n"
        "This is useful for both creative effects and subtle EQ adjustments.";

    inline const juce::String SeriesParallel =
        "Routing Mode\n\nChoose between Series and Parallel routing.\n\n"
        + QRVSpecialCharacters::BulletPoint + " Series: This mode is the more standard EQ behavior and is\n   generally best when working with Peak and Shelf filters.\n\n"
        + QRVSpecialCharacters::BulletPoint + " Parallel: This mode is excellent for creative effects\n   involving Low Pass, Band Pass, and High Pass filters.";

    inline const juce::String GainScale =
        "Gain Scale\n\nChange the range of the EQ graphic.\n\n"
        + QRVSpecialCharacters::BulletPoint + " 6 dB can be great for more precise adjustments.\n\n"
        + QRVSpecialCharacters::BulletPoint + " 18 dB is an all-around good choice for creative effects.\n\n"
        + QRVSpecialCharacters::BulletPoint + " 36 dB is useful for extreme effects. Don't forget to\n   activate the limiter!";

    inline const juce::String AdaptiveQ =
        "Adaptive Q\n\nWhen Adaptive Q is enabled, each Peak or Shelf filter's Q will automatically adjust according to its current Gain.\n\n"
        + QRVSpecialCharacters::LightIcon + " This is useful for maintaining a more consistent output\n     level and mimics the behavior of many analog EQs.";

    inline const juce::String FilterSolo =
        "Filter Solo\n\nWhen Filter Solo is enabled, clicking and holding on a filter point will allow you to hear the effect of that "
        "filter by itself.";
}
