/*
 * Checks version comparison, the stored ignored, known and forced versions, the product's version
 * texts and the starting state of the processor settings. Comparison works on plain text, while
 * the stored versions are reached through a locator that leads to the settings. The storage tests
 * therefore connect a settings object to a locator first, or leave it out to check the fallback of
 * "0.0.0".
 */
#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVVersionHelpers.h"
#include "core/settings/QRVGlobalInfo.h"
#include "core/settings/QRVProcessorSettings.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>

namespace QRVVersionHelpersTest
{
namespace
{

TEST (VersionHelpers, NewVersionGreaterComparesThreeNumbersInOrder)
{
    // With majorOnly set, just the first number counts: 1.4.0 to 1.4.1 is not newer, 1.4.0 to
    // 2.0.0 is. Otherwise the first differing number decides, so 2.0.0 beats 1.9.9. The
    // twenty-digit parts do not fit in 64 bits, so a comparison through a plain integer conversion
    // would overflow or lose the difference between ...99 and ...98.
    const struct { const char* current; const char* candidate; bool majorOnly; bool expected; } cases[] {
        { "1.4.0", "1.4.1", false, true },
        { "1.4.0", "1.4.1", true, false },
        { "1.4.0", "2.0.0", true, true },
        { "2.0.0", "1.9.9", false, false },
        { "2.0.0", "1.9.9", true, false },
        { "1.4.0", "1.10.0", false, true },   // numbers, not text
        { "1.10.0", "1.9.0", false, false },
        { "1.4.0", "1.4.0", false, false },
        { "1.4.0", "1.4.0", true, false },
        { "1.4.1", "1.4.0", false, false },
        { "1..5", "1.0.6", false, true },      // an empty part reads as 0
        { "1.0.6", "1..5", false, false },
        { "..", "0.0.1", false, true },        // every part empty: 0.0.0
        { "01.004.0", "1.4.1", false, true },  // leading zeros
        { "1.4.9", "1.4.99999999999999999999", false, true },  // beyond 64 bits
        { "99999999999999999999.0.0", "99999999999999999998.9.9", false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QRVVersionHelpers::_newVersionGreater (c.current, c.candidate, c.majorOnly), c.expected)
            << c.current << " -> " << c.candidate << (c.majorOnly ? " (major only)" : "");
}

TEST (VersionHelpers, TextsThatAreNotThreeDottedNumbersAreNeverNewer)
{
    // "..." is refused because it has four empty parts, whereas ".." has three and reads as 0.0.0.
    // The last text begins with a full-width digit, which does not count as a number here.
    for (const auto* bad : { "1.4", "1.4.0.1", "v2.0.0", "2.0.0-beta", " 2.0.0", "2,0,0", "", "...", "2.0.0\n", "２.0.0" })
        for (const bool majorOnly : { false, true })
        {
            EXPECT_FALSE (QRVVersionHelpers::_newVersionGreater ("1.4.0", bad, majorOnly)) << "candidate " << bad;
            // 9.9.9 would be newer than a low version read leniently, such as 1.4 taken as 1.4.0,
            // so false shows that the current text was refused too.
            EXPECT_FALSE (QRVVersionHelpers::_newVersionGreater (bad, "9.9.9", majorOnly)) << "current " << bad;
        }
}

TEST (VersionHelpers, StoredVersionsReadNoneUntilSetAndResetStoresIt)
{
    // Declared first, so it is constructed before both settings objects and destroyed after them.
    QRVTemporaryDataHome dataHome;
    QRVTestLocator locator;
    QRVGlobalInfo settings (&locator);
    // Without this link the setters below would store nothing and the getters would keep answering
    // "0.0.0".
    locator.setGlobalInfo (&settings);

    EXPECT_EQ (QRVVersionHelpers::getLastIgnoredVersion (&locator), "0.0.0");
    EXPECT_EQ (QRVVersionHelpers::getLastKnownVersion (&locator), "0.0.0");
    EXPECT_EQ (QRVVersionHelpers::getLastForcedVersion (&locator), "0.0.0");

    QRVVersionHelpers::setLastIgnoredVersion (&locator, "1.5.0");
    QRVVersionHelpers::setLastForcedVersion (&locator, "1.4.2");
    // Written straight to the settings, which shows that the getter reads under this key.
    settings.setSetting (QRVVersionHelpers::LAST_KNOWN_VERSION, "1.6.0");
    EXPECT_EQ (QRVVersionHelpers::getLastIgnoredVersion (&locator), "1.5.0");
    EXPECT_EQ (QRVVersionHelpers::getLastForcedVersion (&locator), "1.4.2");
    EXPECT_EQ (QRVVersionHelpers::getLastKnownVersion (&locator), "1.6.0");

    QRVVersionHelpers::resetLastIgnoredVersion (&locator);
    EXPECT_EQ (QRVVersionHelpers::getLastIgnoredVersion (&locator), "0.0.0");
    // An absent property reads as "0.0.0" as well, so the getter alone cannot tell a stored reset
    // from a removed value.
    EXPECT_TRUE (settings.getGlobalValueTree().hasProperty ("LAST_IGNORED_VERSION")) << "now stored";

    // Stored with the settings, so a new instance reads them back as text.
    QRVTestLocator other;
    // The first settings object is still alive, so its values must be readable elsewhere before
    // its destructor runs.
    QRVGlobalInfo reloaded (&other);
    other.setGlobalInfo (&reloaded);
    EXPECT_EQ (QRVVersionHelpers::getLastForcedVersion (&other), "1.4.2");
    EXPECT_EQ (QRVVersionHelpers::getLastIgnoredVersion (&other), "0.0.0");
}

TEST (VersionHelpers, WithoutSettingsNothingIsStoredAndNoneIsRead)
{
    // Two ways of having no settings: a locator with none attached, and no locator at all. Setters
    // must return quietly and getters must fall back in both.
    QRVTestLocator locator;
    QRVVersionHelpers::setLastIgnoredVersion (&locator, "1.5.0");
    QRVVersionHelpers::setLastIgnoredVersion (nullptr, "1.5.0");
    EXPECT_EQ (QRVVersionHelpers::getLastIgnoredVersion (&locator), "0.0.0");
    EXPECT_EQ (QRVVersionHelpers::getLastKnownVersion (nullptr), "0.0.0");
}

TEST (VersionHelpers, VersionWithRevision)
{
    EXPECT_EQ (QRVVersion::VERSION, "1.4.0");
    // The revision follows the version after an "r", with no other separator.
    EXPECT_EQ (QRVVersion::getVersionWithRevision(), "1.4.0r14");
    EXPECT_EQ (QRVVersion::PRODUCT_NAME, "Tiravo");
}

//==============================================================================
TEST (ProcessorSettings, StartsWithNoOversamplingTheLargestBlockAndLoweredFlags)
{
    QRVTestLocator locator;
    QRVProcessorSettings settings (&locator);

    EXPECT_EQ (settings.mProcessorInterface, &locator);
    EXPECT_EQ (settings.mSettingsTree.getType().toString(), "Global_Properties");
    // An exact count, so another default property in the constructor also has to be added here.
    EXPECT_EQ (settings.mSettingsTree.getNumProperties(), 2);
    EXPECT_EQ ((int) settings.mSettingsTree["OversamplingFactor"], 0);
    EXPECT_EQ ((int) settings.mSettingsTree["InternalBlockSize"], 5);
    // Filling in the defaults must not raise the change flags, or a new object would report a
    // change that did not happen.
    EXPECT_FALSE (settings.mOversamplingChanged.load());
    EXPECT_FALSE (settings.mBlockSizeChanged.load());
    EXPECT_EQ (settings.mLastBPMScalar, -1.0f);
}

TEST (ProcessorSettings, UnrecognisedHostIsNamedByItsExecutable)
{
    // The test executable is no host JUCE knows.
    QRVProcessorSettings settings (nullptr);
    // Built from the running executable, so it follows a rename; the literal name below does not
    // and has to be changed along with the test target. Settings made with a null processor must
    // still answer.
    const auto expected = "Unknown - " + juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension().trim();
    EXPECT_EQ (settings.getHostTypeString(), expected);
    EXPECT_EQ (settings.getHostTypeString(), "Unknown - tiravo_core_tests");
}

} // namespace
} // namespace QRVVersionHelpersTest
