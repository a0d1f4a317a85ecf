#pragma once

#include <juce_core/juce_core.h>

/** Pages of the maker's web site that the plug-in opens in the default browser. */
namespace QRVUrlDefines
{
    /** The web site's root; the pages below are paths on the same host. */
    inline const juce::URL ROOT_URL { "https://www.varnel-audio.com" };

    /** Contact and help page (settings menu). */
    inline const juce::URL SUPPORT_URL { ROOT_URL.toString (false) + "/support" };

    /** The page from which the user downloads the installers (missing-support-folder issue). */
    inline const juce::URL ACCOUNT_PRODUCTS_URL { ROOT_URL.toString (false) + "/account/products" };
}
