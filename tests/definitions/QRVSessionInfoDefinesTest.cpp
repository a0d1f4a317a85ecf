/*
 * Pins the keys, names and values of the session settings and of the preset reference kept with a
 * session. Besides comparing text, it takes the names through JUCE's XML classes, because they
 * serve there as tags and attributes and have to be legal in that role.
 */
#include "definitions/QRVSessionInfoDefines.h"

#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVKeyTableTestHelpers.h"
#include "definitions/QRVSessionMetaStrings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace QRVSessionInfoDefinesTest
{
namespace
{

TEST (QRVSessionInfoDefines, SessionKeys)
{
    qrvExpectKeys ({ { QRVSessionInfoDefines::SessionID, "SESSION_ID" },
                     { QRVSessionInfoDefines::GlobalBPMScalar, "GLOBAL_BPM_SCALAR" },
                     { QRVSessionInfoDefines::IsNewSession, "IS_NEW_SESSION" },
                     { QRVSessionInfoDefines::_BROWSER_SORT_TYPE_PROP, "BROWSER_SORT_TYPE" } });
}

TEST (QRVSessionInfoDefines, SortTypeNamesWithEmptyNameForNoSort)
{
    const auto& names = QRVSessionInfoDefines::_BROWSER_SORT_TYPE_STRINGS;

    // With exactly three entries, the three lookups below account for the whole map. Each uses
    // at(), which throws on a missing key instead of adding one.
    ASSERT_EQ (names.size(), 3u);
    EXPECT_EQ (names.at (QRVBrowserSortType::None), juce::String());
    EXPECT_EQ (names.at (QRVBrowserSortType::Alpha), "alpha");
    EXPECT_EQ (names.at (QRVBrowserSortType::Recent), "recent");
    // Pins the number behind the enumerator, so inserting a sort type ahead of it or reordering
    // the enum fails here.
    EXPECT_EQ ((int) QRVBrowserSortType::Recent, 2);
}

TEST (QRVSessionInfoDefines, TempoScalesOfferedByTheSettingsMenu)
{
    // Exact comparison is sound here: these values are powers of two, which a float holds without
    // rounding.
    const std::vector<float> expected { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };
    const auto& scales = QRVSessionInfoDefines::GlobalBPMScalars;

    EXPECT_EQ (std::vector<float> (scales.begin(), scales.end()), expected);
}

TEST (QRVSessionInfoDefines, SessionTreeTypeAndSavedElementAreBothSessionInfo)
{
    EXPECT_EQ (QRVSessionInfo::mSessionInfoChunkName, "SessionInfo");

    const juce::ValueTree session { juce::Identifier (QRVSessionInfo::mSessionInfoChunkName) };
    const auto xml = session.createXml();

    // createXml() returns an owning pointer, so it is checked before it is dereferenced.
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName (QRVSessionInfo::mSessionInfoChunkName));
}

TEST (QRVSessionInfoDefines, PresetReferenceElementAndAttributes)
{
    qrvExpectStrings ({ { session_meta_xml_tag, "session_preset_meta" },
                        { session_meta_file_path, "preset_file_path" },
                        { session_meta_file_pack, "preset_file_pack" },
                        { session_meta_file_name, "preset_file_name" },
                        { session_meta_file_uid, "preset_file_uid" } });

    // Each name must be usable as it stands in XML.
    juce::XmlElement element (session_meta_xml_tag);

    // The same element collects all four attributes, so the count taken after parsing depends on
    // every pass through this loop.
    for (const auto* attribute : { &session_meta_file_path, &session_meta_file_pack, &session_meta_file_name, &session_meta_file_uid })
    {
        EXPECT_TRUE (attribute->startsWith ("preset_file_"));
        EXPECT_TRUE (juce::XmlElement::isValidXmlName (*attribute));
        element.setAttribute (*attribute, "x");
    }

    // Writes the element out as text and reads it back, which fails if the tag or an attribute
    // name is not legal XML.
    const auto parsed = juce::parseXML (element.toString());
    ASSERT_NE (parsed, nullptr);
    // Setting an attribute twice overwrites it, so two constants with the same text would leave
    // fewer than four.
    EXPECT_EQ (parsed->getNumAttributes(), 4);
}

} // namespace
} // namespace QRVSessionInfoDefinesTest
