/*
 * Checks that the support and account pages are well-formed https addresses with fixed paths on
 * the same domain as the root address, which has no path itself.
 */
#include "definitions/QRVUrlDefines.h"

#include <gtest/gtest.h>

namespace QRVUrlDefinesTest
{
namespace
{

TEST (QRVUrlDefines, PagesArePathsOnTheRootHost)
{
    struct Row { const juce::URL& url; const char* path; };

    for (const auto& row : { Row { QRVUrlDefines::SUPPORT_URL, "/support" },
                             Row { QRVUrlDefines::ACCOUNT_PRODUCTS_URL, "/account/products" } })
    {
        EXPECT_TRUE (row.url.isWellFormed());
        EXPECT_EQ (row.url.getDomain(), QRVUrlDefines::ROOT_URL.getDomain());
        EXPECT_EQ (row.url.getScheme(), "https");
        // getSubPath() leaves out the leading slash, so it is put back before comparing.
        EXPECT_EQ ("/" + row.url.getSubPath(), juce::String (row.path));
    }

    EXPECT_TRUE (QRVUrlDefines::ROOT_URL.getSubPath().isEmpty());
}

} // namespace
} // namespace QRVUrlDefinesTest
