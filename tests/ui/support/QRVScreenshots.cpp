/*
 * Writes pictures as PNG files into a folder fixed at compile time.
 */
#include "QRVScreenshots.h"

namespace QRVScreenshots
{
    juce::File getFolder()
    {
        const juce::File folder (TIRAVO_SCREENSHOT_DIR);
        folder.createDirectory();
        return folder;
    }

    juce::File save (const juce::Image& image, const juce::String& name)
    {
        const auto file = getFolder().getChildFile (name + ".png");
        // A FileOutputStream appends to a file that exists, so the old picture must go first.
        file.deleteFile();

        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return {};

        return file;
    }
}
