/*
 * Supplies ready-made tooltip strings, each a title, an empty line and body text. As inline
 * constants they exist once in the program however many sources include the header.
 * SoftClipLimiterButton is the one text joined at start-up from literals and BulletPoint, so the
 * include of the special characters has to stay ahead of it to have BulletPoint constructed first.
 */
#pragma once

#include "definitions/QRVSpecialCharacters.h"

/** Help texts of the controls that every effect of the framework shares: gains, dry/wet, the
    limiter, and the rack and modulation controls of the maker's multi-effect. Same form as
    QRVTiravoTooltips; constants made during static initialisation, read from any thread. */
namespace QRVSharedEffectTooltips
{
    inline const juce::String ModBypass = "Modulation Bypass\n\nTurn the modulation of this effect on or off without losing its settings.";

    inline const juce::String ModStereoRandom =
        "Stereo Random\n\nWhen active, the left and right channels are modulated by different random values for a wider sound.";

    // Adjacent literals are joined with nothing between them, so the blank before the first
    // closing quote is what keeps "the" and "stereo" apart.
    inline const juce::String ModStereoOffset =
        "Stereo Offset\n\nOffset the phase of the right channel's modulation from the left channel's to create movement across the "
        "stereo field.";

    inline const juce::String RackBypass = "Rack Bypass\n\nBypass every effect in the rack at once.";
    inline const juce::String RackEffectBypass = "Effect Bypass\n\nBypass this effect while keeping its place and settings in the rack.";
    inline const juce::String RackEffectSelector = "Effect Selector\n\nChoose which effect is loaded in this slot of the rack.";

    // The single line break falls inside the sentence and starts no paragraph; it is placed by
    // hand, so a change of wording means choosing its place again.
    inline const juce::String EffectDryWet =
        "Dry Wet\n\nAdjust the balance between the processed wet\nsignal and the unprocessed dry signal.";

    inline const juce::String EffectInputGain = "Input Gain\n\nAdjust the gain being sent into the effect.";

    // Refers to the control of EffectInputGain by name, so renaming that control means editing
    // both texts.
    inline const juce::String EffectInputSend =
        "Input Send Mode\n\nWhen active, the Input gain will only affect the signal that is being sent into the effect, leaving the dry "
        "signal unaffected.\n\nTry combining this with automation or modulation to send only certain parts of your input through the "
        "effect.";

    inline const juce::String EffectOutputGain =
        "Output Gain\n\nAdjust the gain at the very end of the effect's processing chain. This can be useful for compensating for gain "
        "changes or creative effects.";

    // Two of its lines end with a blank before the line break.
    inline const juce::String SoftClipLimiterButton =
        "Soft Clip Limiter\n\nEnable a soft clipping \"glue\" limiter that prevents output levels above 0 dB:\n\n"
        + QRVSpecialCharacters::BulletPoint + " Off: The limiter is disabled.\n\n"
        + QRVSpecialCharacters::BulletPoint + " Purple: Gentle limiting and saturation. This style is useful \n   for preventing overs while maintaining a smoother sound.\n\n"
        + QRVSpecialCharacters::BulletPoint + " Orange: Punchy soft clipping. This style is great for more \n   aggressive sounds.";

    inline const juce::String AutoDuckAmount =
        "Auto Duck Amount\n\nLower the level of the wet signal while the input is playing, so that the effect blooms in the gaps.";

    // Completes AutoDuckAmount: that text covers how far the wet signal drops, this one how fast
    // it comes back.
    inline const juce::String AutoDuckRelease =
        "Auto Duck Release\n\nSet how quickly the wet signal returns to its full level once the input falls quiet.";
}
