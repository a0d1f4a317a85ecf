#pragma once

#include <juce_core/juce_core.h>

/** The product's name and version texts. */
namespace QRVVersion
{
    /** The product's name: the application folder, the log file and the sub-preset group carry it. */
    inline const juce::String PRODUCT_NAME { "Tiravo" };

    /** The product's identifier in presets and the saved plug-in state ("PRODUCT_ID"). */
    inline const juce::String PRODUCT_ID { "tiravo" };

    /** The plug-in's version, major.minor.patch. */
    inline const juce::String VERSION { TIRAVO_VERSION_STRING };

    /** The build's revision; the version with revision reads 1.4.0r14. */
    inline const juce::String REVISION_NUMBER { "14" };

    /** The version followed by "r" and the revision, as the log header shows it: 1.4.0r14. */
    inline juce::String getVersionWithRevision()
    {
        return VERSION + "r" + REVISION_NUMBER;
    }
}
