#pragma once

#include "definitions/QRVInterfaceDefines.h"
#include "ui/support/QRVViewTestSupport.h"

#include <juce_graphics/juce_graphics.h>

/** What a picture of the product's editor (its 746 x 431 main view at scale 1) shows, for the
    tests that host it: the preset bar's separators, one pixel wide in MONO_500 from 5 to 21
    below the bar's top, mark the product's editor, which JUCE's generic one lacks, and show that
    the plug-in has painted its window. */
namespace QRVHostedEditorPicture
{
    inline constexpr int separatorColumns[] { 200, 228, 256, 490, 518, 546 };
    inline constexpr int separatorRow = 1 + 13;

    inline bool showsPresetBarSeparators (const juce::Image& editorImage)
    {
        if (editorImage.getWidth() < 746 || editorImage.getHeight() < 431)
            return false;

        for (const auto x : separatorColumns)
            if (QRVViewTestSupport::channelDistance (editorImage.getPixelAt (x, separatorRow), QRVInterfaceDefines::Colors::MONO_500) > 3)
                return false;
        return true;
    }

    /** The share of pixels that are not the host's black backdrop. */
    inline double paintedShare (const juce::Image& pixels)
    {
        if (! pixels.isValid())
            return 0.0;

        int painted = 0;
        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
                painted += pixels.getPixelAt (x, y) != juce::Colours::black ? 1 : 0;
        return (double) painted / (pixels.getWidth() * pixels.getHeight());
    }
}
