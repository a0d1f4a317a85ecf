#pragma once

#include <juce_core/juce_core.h>

/** The plug-in's version texts. */
namespace QRVVersion
{
    /** The build's revision; the version with revision reads 1.4.0r14. */
    inline const juce::String REVISION_NUMBER { "14" };
}
