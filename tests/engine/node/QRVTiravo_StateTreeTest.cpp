/*
 * Pins down how equaliser paths and a Y scale are stored in a node's ValueTree and how they are
 * loaded again. Helpers build paths from a seed and compare two path lists field by field; the
 * tests push these through write and read, directly or by way of XML text. Other tests feed
 * hand-written XML to read to fix its limits and its logging. The last tests cover the filter that
 * keeps known properties and children and drops the rest. ValueTree copies are handles on one
 * shared node, so a change made through a fetched child shows up in the whole tree.
 */
#include "engine/node/QRVTiravo_StateTree.h"

#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QRVTiravo_StateTreeTest
{
namespace
{

namespace
{
    using Tree = QRVTiravo_StateTree;
    using Path = QRVTiravo_DSPPath;

    /** Floats that a shortened decimal text would not give back. */
    float awkward (int seed)
    {
        // One float step towards 2 and a division by 3 leave low bits set that a rounded text
        // would lose. Seed 0 gives about 0.0333, and seed 27, the largest used in the exact round
        // trip, about 0.691, so no coordinate there comes near the limits that read applies.
        return std::nextafter (0.1f + 0.0731f * (float) seed, 2.0f) / 3.0f;
    }

    // The same arguments always give the same path, so a test can call this again for the expected
    // value instead of keeping the first one. Seed 13 gives filter type 1 and routing 4.
    Path makePath (int numPoints, int seed)
    {
        Path path;
        path.filterType = seed % 12;
        path.routing = 1 + seed % 5;
        path.q = awkward (seed) * 7.0f;

        // The four offsets differ so that a swap of two coordinates shows up in the comparison;
        // the last coordinate is negative so that the sign is covered too.
        for (int j = 0; j < numPoints; ++j)
            path.points.add ({ awkward (seed + j), awkward (seed + 2 * j + 1), awkward (seed + 3 * j + 2),
                               -awkward (seed + j + 3) });

        return path;
    }

    juce::ValueTree nodeTree()
    {
        return juce::ValueTree ("QRVTiravoNode_Main");
    }

    /** A node tree as a preset file would give it. */
    juce::ValueTree nodeTreeFromXml (const juce::String& tiravoElement)
    {
        // Attributes parsed from XML arrive as strings, so read has to turn text such as "nan" or
        // "1e30" into numbers itself, which properties set from code would not exercise.
        return juce::ValueTree::fromXml ("<QRVTiravoNode_Main>" + tiravoElement + "</QRVTiravoNode_Main>");
    }

    // Takes the loaded paths first and the expected ones second. A failed ASSERT leaves this
    // helper but not the calling test, which goes on with its next check.
    void expectSamePaths (const std::vector<Path>& read, const std::vector<Path>& written)
    {
        // The sizes must agree before the loop, which indexes both vectors with the same i.
        ASSERT_EQ (read.size(), written.size());

        for (size_t i = 0; i < read.size(); ++i)
        {
            EXPECT_EQ (read[i].filterType, written[i].filterType) << "path " << i;
            EXPECT_EQ (read[i].routing, written[i].routing) << "path " << i;
            // The comparison is exact on purpose: a tolerance would hide the loss of digits that
            // the seeded values are there to reveal.
            EXPECT_EQ (read[i].q, written[i].q) << "path " << i;
            ASSERT_EQ (read[i].points.size(), written[i].points.size()) << "path " << i;

            for (int j = 0; j < read[i].points.size(); ++j)
            {
                const auto& a = read[i].points.getReference (j);
                const auto& b = written[i].points.getReference (j);
                EXPECT_EQ (a.x, b.x) << "path " << i << " point " << j;
                EXPECT_EQ (a.y, b.y) << "path " << i << " point " << j;
                EXPECT_EQ (a.controlX, b.controlX) << "path " << i << " point " << j;
                EXPECT_EQ (a.controlY, b.controlY) << "path " << i << " point " << j;
            }

            // The range is compared with constants and not with the written path, because the
            // stored layout has no property for it; a loaded path has to come back with 0 to 1, no
            // interval and a symmetric skew of 1.
            EXPECT_EQ (read[i].range.start, 0.0f);
            EXPECT_EQ (read[i].range.end, 1.0f);
            EXPECT_EQ (read[i].range.interval, 0.0f);
            EXPECT_EQ (read[i].range.skew, 1.0f);
            EXPECT_TRUE (read[i].range.symmetricSkew);
        }
    }
}

// Paths of 1, 2 and 5 points come back with every field exactly, both from the tree itself and
// from its XML text (the form presets and the plug-in state take).
TEST (QRVTiravo_StateTree, WrittenPathsReadBackExactly)
{
    const std::vector<Path> written { makePath (1, 0), makePath (2, 7), makePath (5, 13) };

    for (const auto scale : { QRVTiravo::Scale6dB, QRVTiravo::Scale18dB, QRVTiravo::Scale36dB })
    {
        auto tree = nodeTree();
        Tree::write (tree, written, scale);

        const auto direct = Tree::read (tree);
        expectSamePaths (direct.paths, written);
        EXPECT_EQ (direct.yScale, scale);

        // The text form goes through string properties, so this also checks that write and
        // toXmlString keep enough digits for each float.
        const auto fromText = Tree::read (juce::ValueTree::fromXml (tree.toXmlString()));
        expectSamePaths (fromText.paths, written);
        EXPECT_EQ (fromText.yScale, scale);
    }
}

// The element carries its properties in the stored order, the groups named by index.
TEST (QRVTiravo_StateTree, WrittenTreeHasTheStoredLayout)
{
    auto tree = nodeTree();
    Tree::write (tree, { makePath (2, 1), makePath (1, 2) }, QRVTiravo::Scale36dB);

    const auto tiravo = tree.getChildWithName ("TIRAVO");
    ASSERT_TRUE (tiravo.isValid());
    ASSERT_EQ (tiravo.getNumProperties(), 2);
    EXPECT_EQ (tiravo.getPropertyName (0).toString(), "NUM_GROUPS");
    EXPECT_EQ (tiravo.getPropertyName (1).toString(), "CURRENT_Y_SCALE");
    // These integers are part of the stored format: Scale36dB is kept as 2, so renumbering the
    // enum would change the meaning of states already saved.
    EXPECT_EQ ((int) tiravo["NUM_GROUPS"], 2);
    EXPECT_EQ ((int) tiravo["CURRENT_Y_SCALE"], 2);

    ASSERT_EQ (tiravo.getNumChildren(), 2);
    EXPECT_EQ (tiravo.getChild (0).getType().toString(), "POINT_GROUP_0");
    EXPECT_EQ (tiravo.getChild (1).getType().toString(), "POINT_GROUP_1");

    // Four properties describe the path, then four follow for each point, so two points give 4 + 2
    // * 4 = 12 names. Comparing the arrays whole checks order and count together.
    const juce::StringArray expected { "NUM_POINTS", "FILTER_TYPE", "FILTER_ROUTING", "FILTER_WITH_GAIN_Q",
                                       "POINT_X_NORM_0", "POINT_Y_NORM_0", "CONTROL_POINT_X_NORM_0", "CONTROL_POINT_Y_NORM_0",
                                       "POINT_X_NORM_1", "POINT_Y_NORM_1", "CONTROL_POINT_X_NORM_1", "CONTROL_POINT_Y_NORM_1" };
    const auto group = tiravo.getChild (0);
    juce::StringArray names;
    for (int i = 0; i < group.getNumProperties(); ++i)
        names.add (group.getPropertyName (i).toString());
    EXPECT_EQ (names, expected);
}

// Writing twice leaves one "TIRAVO" child holding exactly the new paths: nothing of the first
// write (a group, a point property) survives.
TEST (QRVTiravo_StateTree, WritingAgainReplacesTheWholeChild)
{
    auto tree = nodeTree();
    Tree::write (tree, { makePath (5, 1), makePath (3, 2), makePath (1, 3) }, QRVTiravo::Scale18dB);
    // The fetched child is a handle on the node inside the tree, so the stray property really
    // lands there and would survive a write that merely updated the child in place.
    tree.getChildWithName ("TIRAVO").setProperty ("STRAY", 1, nullptr);
    Tree::write (tree, { makePath (2, 4) }, QRVTiravo::Scale6dB);

    int tiravoChildren = 0;
    for (const auto& child : tree)
        tiravoChildren += child.hasType ("TIRAVO") ? 1 : 0;
    EXPECT_EQ (tiravoChildren, 1);

    const auto tiravo = tree.getChildWithName ("TIRAVO");
    EXPECT_EQ (tiravo.getNumChildren(), 1);
    EXPECT_EQ ((int) tiravo["NUM_GROUPS"], 1);
    EXPECT_FALSE (tiravo.hasProperty ("STRAY"));
    // The first write gave group 0 five points, indices 0 to 4; the second gives it two, so index
    // 2 could only be a leftover.
    EXPECT_FALSE (tiravo.getChild (0).hasProperty ("POINT_X_NORM_2"));
    expectSamePaths (Tree::read (tree).paths, { makePath (2, 4) });
}

// A node tree without "TIRAVO" loads no paths and Y scale 0, and gains an empty "TIRAVO" child.
TEST (QRVTiravo_StateTree, MissingChildGivesNoPathsAndIsAdded)
{
    auto tree = nodeTree();
    tree.setProperty ("ParallelMode", true, nullptr);

    const auto contents = Tree::read (tree);

    EXPECT_TRUE (contents.paths.empty());
    EXPECT_EQ (contents.yScale, QRVTiravo::Scale6dB);
    // This looks at the caller's own tree: read adds the child through the shared node, so loading
    // is not free of side effects.
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_TRUE (tree.getChild (0).hasType ("TIRAVO"));
    EXPECT_EQ (tree.getChild (0).getNumProperties(), 0);
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 0);
}

// Groups are read by position, whatever their names; "NUM_GROUPS" decides how many, children
// beyond it are ignored; routing 0 is kept as stored.
TEST (QRVTiravo_StateTree, GroupsAreReadByPositionUpToTheStatedCount)
{
    // The group names are swapped and a third group exceeds the stated count of 2, so reading by
    // name or by child count would give other results. The first group has no control point
    // attributes, which load as 0.
    const auto tree = nodeTreeFromXml (R"(<TIRAVO NUM_GROUPS="2" CURRENT_Y_SCALE="1">
        <POINT_GROUP_1 NUM_POINTS="1" FILTER_TYPE="0" FILTER_ROUTING="0" FILTER_WITH_GAIN_Q="2"
                       POINT_X_NORM_0="0.25" POINT_Y_NORM_0="0.5"/>
        <POINT_GROUP_0 NUM_POINTS="1" FILTER_TYPE="6" FILTER_ROUTING="5" FILTER_WITH_GAIN_Q="3"
                       POINT_X_NORM_0="0.75" POINT_Y_NORM_0="0.125" CONTROL_POINT_X_NORM_0="0.5" CONTROL_POINT_Y_NORM_0="0.5"/>
        <POINT_GROUP_2 NUM_POINTS="1" FILTER_TYPE="4" FILTER_ROUTING="3" FILTER_WITH_GAIN_Q="1"
                       POINT_X_NORM_0="0.5" POINT_Y_NORM_0="0.5"/>
      </TIRAVO>)");

    const auto contents = Tree::read (tree);

    ASSERT_EQ (contents.paths.size(), 2u);
    EXPECT_EQ (contents.paths[0].routing, 0);
    EXPECT_EQ (contents.paths[0].q, 2.0f);
    // The coordinates are sums of powers of two, so the float literals match the parsed text
    // exactly.
    EXPECT_EQ (contents.paths[0].points[0], (Path::Point { 0.25f, 0.5f, 0.0f, 0.0f }));
    EXPECT_EQ (contents.paths[1].filterType, 6);
    EXPECT_EQ (contents.paths[1].points[0], (Path::Point { 0.75f, 0.125f, 0.5f, 0.5f }));
    EXPECT_EQ (contents.yScale, QRVTiravo::Scale18dB);

    // createCopy is deep, so setting the count to 0 here leaves the first tree alone. The groups
    // are still present, which shows that the count decides.
    auto none = tree.createCopy();
    none.getChildWithName ("TIRAVO").setProperty ("NUM_GROUPS", 0, nullptr);
    EXPECT_TRUE (Tree::read (none).paths.empty());
}

// A stored state is untrusted: counts are capped and held to what is stored, paths without points
// or with a value that is not a finite number are dropped, the Y scale, coordinates and Q are
// limited. Every repair leaves a log line.
TEST (QRVTiravo_StateTree, UntrustedStateIsRepairedAndLogged)
{
    const QRVTemporaryDataHome home;

    const juce::String goodPoint = R"(POINT_X_NORM_0="0.5" POINT_Y_NORM_0="0.5")";
    // The element name "G" is enough because groups are found by position.
    auto group = [] (const juce::String& attributes) { return "<G " + attributes + "/>"; };
    auto good = [&] (const juce::String& attributes)
    {
        return group (R"(NUM_POINTS="1" FILTER_TYPE="4" FILTER_ROUTING="3" FILTER_WITH_GAIN_Q="1" )" + goodPoint + " " + attributes);
    };

    // One row of the table: the XML to load and what must come out. firstPathPoints is checked
    // only when paths is above 0, so rows that expect no path put 0 there.
    struct Case
    {
        const char* what;
        juce::String tiravo;
        size_t paths;
        int firstPathPoints;
        QRVTiravo::DBYScale yScale;
    };

    // In the row with 2000000000 points, indices 0 and 1 have both X and Y but index 2 has only X,
    // so two points load. An infinite Q drops its path, while a finite one that is too large is
    // limited further down.
    const Case cases[] = {
        { "more groups stated than stored", "<TIRAVO NUM_GROUPS=\"1000000000\">" + good ({}) + good ({}) + "</TIRAVO>", 2, 1, QRVTiravo::Scale6dB },
        { "a count that is not a number", "<TIRAVO NUM_GROUPS=\"nan\">" + good ({}) + "</TIRAVO>", 0, 0, QRVTiravo::Scale6dB },
        { "a negative count", "<TIRAVO NUM_GROUPS=\"-3\">" + good ({}) + "</TIRAVO>", 0, 0, QRVTiravo::Scale6dB },
        { "a path with no points", "<TIRAVO NUM_GROUPS=\"2\">" + group (R"(NUM_POINTS="0" FILTER_TYPE="4" FILTER_ROUTING="3")") + good ({}) + "</TIRAVO>", 1, 1, QRVTiravo::Scale6dB },
        { "a missing group", "<TIRAVO NUM_GROUPS=\"3\">" + good ({}) + "</TIRAVO>", 1, 1, QRVTiravo::Scale6dB },
        { "more points stated than stored", "<TIRAVO NUM_GROUPS=\"1\">" + group (R"(NUM_POINTS="2000000000" FILTER_TYPE="4" FILTER_ROUTING="3" POINT_X_NORM_0="0.5" POINT_Y_NORM_0="0.5" POINT_X_NORM_1="0.6" POINT_Y_NORM_1="0.4" POINT_X_NORM_2="0.7")") + "</TIRAVO>", 1, 2, QRVTiravo::Scale6dB },
        { "a coordinate that is not a number", "<TIRAVO NUM_GROUPS=\"2\">" + good (R"(CONTROL_POINT_Y_NORM_0="nan")") + good ({}) + "</TIRAVO>", 1, 1, QRVTiravo::Scale6dB },
        { "an infinite Q", "<TIRAVO NUM_GROUPS=\"1\">" + group (R"(NUM_POINTS="1" FILTER_TYPE="4" FILTER_ROUTING="3" FILTER_WITH_GAIN_Q="inf" )" + goodPoint) + "</TIRAVO>", 0, 0, QRVTiravo::Scale6dB },
        { "a Y scale beyond the table", "<TIRAVO NUM_GROUPS=\"1\" CURRENT_Y_SCALE=\"7\">" + good ({}) + "</TIRAVO>", 1, 1, QRVTiravo::Scale36dB },
        { "a negative Y scale", "<TIRAVO NUM_GROUPS=\"1\" CURRENT_Y_SCALE=\"-1\">" + good ({}) + "</TIRAVO>", 1, 1, QRVTiravo::Scale6dB },
        { "a Y scale that is not a number", "<TIRAVO NUM_GROUPS=\"1\" CURRENT_Y_SCALE=\"-inf\">" + good ({}) + "</TIRAVO>", 1, 1, QRVTiravo::Scale6dB },
    };

    for (const auto& c : cases)
    {
        // Created inside the loop and before the read, so each row is judged by its own capture.
        const QRVTestLogCapture log;
        const auto contents = Tree::read (nodeTreeFromXml (c.tiravo));

        ASSERT_EQ (contents.paths.size(), c.paths) << c.what;
        if (c.paths > 0)
        {
            EXPECT_EQ (contents.paths[0].points.size(), c.firstPathPoints) << c.what;
        }
        EXPECT_EQ (contents.yScale, c.yScale) << c.what;
        // At least one line is asked for, not an exact number, so a repair may log in more detail
        // without breaking the test.
        EXPECT_GE (log.countLinesContaining ("Equaliser state"), 1) << c.what;
    }

    // More groups than the cap: the cap is loaded.
    juce::String many = "<TIRAVO NUM_GROUPS=\"100\">";
    for (int i = 0; i < 100; ++i)
        many << good ({});
    EXPECT_EQ (Tree::read (nodeTreeFromXml (many + "</TIRAVO>")).paths.size(), (size_t) Tree::maxPaths);

    // Values within reach are limited: coordinates to the span of ±36 dB at the 6 dB scale, Q to
    // ±60 dB; an integer beyond int is limited before its conversion.
    const auto limited = Tree::read (nodeTreeFromXml (
        "<TIRAVO NUM_GROUPS=\"2\">"
        + group (R"(NUM_POINTS="1" FILTER_TYPE="1e30" FILTER_ROUTING="-1e30" FILTER_WITH_GAIN_Q="-5" POINT_X_NORM_0="1e9" POINT_Y_NORM_0="-1e9" CONTROL_POINT_X_NORM_0="-3" CONTROL_POINT_Y_NORM_0="3.25")")
        + group (R"(NUM_POINTS="1" FILTER_TYPE="4" FILTER_ROUTING="3" FILTER_WITH_GAIN_Q="1e9" )" + goodPoint)
        + "</TIRAVO>"));

    ASSERT_EQ (limited.paths.size(), 2u);
    // The limit here is the range of int, not the set of known filter types, so code using a
    // loaded path can't take filterType as a valid index.
    EXPECT_EQ (limited.paths[0].filterType, std::numeric_limits<int>::max());
    EXPECT_EQ (limited.paths[0].routing, std::numeric_limits<int>::min());
    EXPECT_EQ (limited.paths[0].q, Tree::lowestQ);
    // With 0 to 1 covering -6 to +6 dB around 0.5, 36 dB lies 36 / 12 = 3 away, giving -2.5 and
    // 3.5. X is held to the same bounds: 1e9 becomes 3.5 and -3 becomes -2.5, while 3.25 is inside
    // and stays.
    EXPECT_EQ (limited.paths[0].points[0], (Path::Point { 3.5f, -2.5f, -2.5f, 3.25f }));
    EXPECT_EQ (limited.paths[1].q, Tree::highestQ);
}

// Names match with case. A modulation setting needs a plain number after its name: 0, 12 and 63
// are accepted, while 64, a letter or no index at all is refused. The equaliser's own element and
// its properties don't count as node properties.
TEST (QRVTiravo_StateTree, TheNodeOwnsItsPropertiesAndItsParametersSettingsOnly)
{
    const struct { const char* name; bool owned; } cases[] {
        { "Bypassed", true }, { "SubPresetName", true }, { "ParallelMode", true }, { "SoloFilterDifference", true },
        { "AdaptiveQMode", true }, { "InputSendMode", true }, { "LimitingOption", true },
        { "MorphModAmount0", true }, { "ScaleDepthModRange63", true }, { "InputGainModBypass12", true },
        { "MorphModAmount", false }, { "MorphModAmount64", false }, { "MorphModAmountx", false },
        { "parallelmode", false }, { "TIRAVO", false }, { "NUM_GROUPS", false }, { "junk", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Tree::isNodeProperty (c.name), c.owned) << c.name;
}

// The 64 points use indices 0 to 63, the highest a path may hold, so a limit set one too low would
// drop properties here. isEquivalentTo compares properties and children all the way down.
TEST (QRVTiravo_StateTree, KeepingKnownContentCopiesWhatTheWriterWritesWhole)
{
    auto tree = nodeTree();
    tree.setProperty ("LimitingOption", 2, nullptr);
    tree.setProperty ("MorphModAmount3", 0.5, nullptr);
    Tree::write (tree, { makePath (64, 1), makePath (1, 2) }, QRVTiravo::Scale36dB);

    const QRVTestLogCapture log;
    EXPECT_TRUE (Tree::keepKnownContent (tree).isEquivalentTo (tree));
    EXPECT_EQ (log.getLines().size(), 0);
}

TEST (QRVTiravo_StateTree, KeepingKnownContentDropsTheRestWithALogLine)
{
    auto tree = nodeTree();
    Tree::write (tree, { makePath (2, 1) }, QRVTiravo::Scale18dB);
    // The deep copy has to be taken before the junk is added, or it would contain the junk as
    // well.
    auto expected = tree.createCopy();

    tree.setProperty ("Unknown", 1, nullptr);
    tree.appendChild (juce::ValueTree ("Other"), nullptr);
    tree.appendChild (juce::ValueTree ("TIRAVO"), nullptr);             // a second one
    // This returns the first child of that type, the one written above, not the empty second one
    // just appended; the first is also the one that must be kept.
    auto tiravo = tree.getChildWithName ("TIRAVO");
    tiravo.setProperty ("Extra", 1, nullptr);
    tiravo.appendChild (juce::ValueTree ("NotAGroup"), nullptr);
    auto group = tiravo.getChild (0);
    group.setProperty ("POINT_X_NORM_64", 0.5, nullptr);               // beyond the points a path loads
    group.setProperty ("POINT_Y_NORM_1x", 0.5, nullptr);
    group.appendChild (juce::ValueTree ("Child"), nullptr);
    // Group 0 already exists, so adding 1 to maxPaths inclusive makes maxPaths + 1 groups, exactly
    // one too many whatever the cap is.
    for (int i = 1; i <= Tree::maxPaths; ++i)                           // beyond the paths a state loads
        tiravo.appendChild (juce::ValueTree (Tree::getGroupType (i)), nullptr);

    const QRVTestLogCapture log;
    auto kept = Tree::keepKnownContent (tree);
    // The properties are Unknown, Extra, POINT_X_NORM_64 and POINT_Y_NORM_1x. The children are
    // Other, the second TIRAVO, NotAGroup, Child and the one surplus group. All are summed up in a
    // single line.
    EXPECT_EQ (log.countLinesContaining ("Node state: dropped 4 unknown properties and 5 unknown children"), 1);

    // The surplus groups go; the ones within the cap stay, empty as they came.
    auto keptTiravo = kept.getChildWithName ("TIRAVO");
    ASSERT_EQ (keptTiravo.getNumChildren(), Tree::maxPaths);
    // The empty groups within the cap are not in the expected copy, so they are removed before
    // comparing. Later children move down after each removal, which is why index 1 is used every
    // time and group 0 stays.
    while (keptTiravo.getNumChildren() > 1)
        keptTiravo.removeChild (1, nullptr);
    EXPECT_TRUE (kept.isEquivalentTo (expected));
}
} // namespace
} // namespace QRVTiravo_StateTreeTest
