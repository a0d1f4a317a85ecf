/*
 * Checks that replacing a tree's content copies properties, their order and the children while
 * keeping the destination's own type, and that listeners hear no more than the real differences.
 * One test starts from trees that differ in order and names, the other from trees that differ in a
 * single value.
 */
#include "core/helpers/QRVValueTreeHelpers.h"

#include <gtest/gtest.h>

namespace QRVValueTreeHelpersTest
{
namespace
{

// Reads the names by index, so a comparison covers their order as well as their presence.
juce::StringArray namesOf (const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());
    return names;
}

TEST (ValueTreeHelpers, ReplacingContentTakesTheSourcesOrderAndChildren)
{
    juce::ValueTree destination ("Node"), source ("Saved");
    destination.setProperty ("a", 1, nullptr);
    destination.setProperty ("b", 2, nullptr);
    destination.setProperty ("gone", 3, nullptr);
    destination.appendChild (juce::ValueTree ("OldChild"), nullptr);

    // The order b, new, a is deliberately not the destination's: overwriting values in place would
    // leave a, b, new and fail the order check.
    source.setProperty ("b", 20, nullptr);
    source.setProperty ("new", 40, nullptr);
    source.setProperty ("a", 10, nullptr);
    source.appendChild (juce::ValueTree ("NewChild"), nullptr);

    QRVValueTreeHelpers::replaceContent (destination, source);

    EXPECT_TRUE (destination.hasType ("Node")) << "the type stays";
    EXPECT_EQ (namesOf (destination), juce::StringArray ({ "b", "new", "a" }));
    EXPECT_EQ ((int) destination["a"], 10);
    ASSERT_EQ (destination.getNumChildren(), 1);
    EXPECT_TRUE (destination.getChild (0).hasType ("NewChild"));
}

TEST (ValueTreeHelpers, ReplacingContentInTheSameOrderAnnouncesOnlyWhatChanged)
{
    struct Counter : juce::ValueTree::Listener
    {
        // Keeps repeats, so a property announced twice would show up as two entries.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override { changed.add (property.toString()); }
        juce::StringArray changed;
    } counter;

    juce::ValueTree destination ("Node"), source ("Node");
    for (auto* tree : { &destination, &source })
    {
        tree->setProperty ("a", 1, nullptr);
        tree->setProperty ("b", 2, nullptr);
    }
    source.setProperty ("b", 3, nullptr);

    // Attached around this one call, so neither the setup above nor the invalid source below adds
    // to the list.
    destination.addListener (&counter);
    QRVValueTreeHelpers::replaceContent (destination, source);
    destination.removeListener (&counter);

    // "a" is 1 in both trees and stays silent; "b" goes from 2 to 3 and is announced once.
    EXPECT_EQ (counter.changed, juce::StringArray ({ "b" }));

    // An invalid source changes nothing.
    QRVValueTreeHelpers::replaceContent (destination, juce::ValueTree());
    EXPECT_EQ ((int) destination["b"], 3);
}

} // namespace
} // namespace QRVValueTreeHelpersTest
