#pragma once

#include <juce_core/juce_core.h>

/** Asks the maker's backend for the product's latest version. */
class QRVCheckForUpdateJob
{
public:
    /** Products that skip the start-up update check, compared exactly with the product name. Only
        other products of the maker: this one always checks. */
    inline static const juce::StringArray NO_AUTO_UPDATE { "Strova", "Drasp", "Nimbrel", "Quorel" };
};
