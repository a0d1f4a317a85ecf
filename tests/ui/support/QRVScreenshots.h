#pragma once

#include <juce_graphics/juce_graphics.h>

/** Pictures that view tests leave for people to look at: PNG files in the build folder's
    "screenshots" folder. */
namespace QRVScreenshots
{
    /** The folder, created when missing. */
    juce::File getFolder();

    /** Writes the image as `name`.png, replacing an older one; returns the file, or an empty
        juce::File when it could not be written. */
    juce::File save (const juce::Image& image, const juce::String& name);
}
