#include "core/helpers/QRVValueTreeHelpers.h"

namespace
{
    bool _haveSamePropertyOrder (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getNumProperties() != b.getNumProperties())
            return false;

        for (int i = 0; i < a.getNumProperties(); ++i)
            if (a.getPropertyName (i) != b.getPropertyName (i))
                return false;

        return true;
    }
}

void QRVValueTreeHelpers::replaceContent (juce::ValueTree& destination, const juce::ValueTree& source)
{
    if (! source.isValid() || ! destination.isValid())
        return;

    // Only when the order differs: otherwise every property keeps its place and only the values
    // that change are announced.
    if (! _haveSamePropertyOrder (destination, source))
        destination.removeAllProperties (nullptr);

    destination.copyPropertiesAndChildrenFrom (source, nullptr);
}
