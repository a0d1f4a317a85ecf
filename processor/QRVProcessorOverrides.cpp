/*
 * Answers the host's fixed questions about the plug-in: its names, the channel layouts it takes
 * and the identifier text of each parameter. getParameterID chooses the form by wrapper type,
 * sending identifiers through toAaxParameterID under AAX and handing them out unchanged elsewhere.
 */
#include "processor/QRVProcessorOverrides.h"

#include "core/helpers/QRVVersion.h"

namespace
{
    constexpr int aaxParameterIDLength = 31;
}

QRVProcessorOverrides::QRVProcessorOverrides (const BusesProperties& buses)
    : juce::AudioProcessor (buses)
{
}

const juce::String QRVProcessorOverrides::getName() const
{
    return QRVVersion::PRODUCT_NAME;
}

const juce::String QRVProcessorOverrides::getProgramName (int)
{
    return "None";
}

juce::VST3ClientExtensions* QRVProcessorOverrides::getVST3ClientExtensions()
{
    return this;
}

bool QRVProcessorOverrides::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // A missing bus becomes an empty channel set, which equals neither mono nor stereo, so a
    // layout without an input or output bus is refused.
    const auto input = layout.inputBuses.isEmpty() ? juce::AudioChannelSet() : layout.inputBuses.getReference (0);
    const auto output = layout.outputBuses.isEmpty() ? juce::AudioChannelSet() : layout.outputBuses.getReference (0);

    const bool inputSupported = input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
    return inputSupported && output == juce::AudioChannelSet::stereo();
}

juce::String QRVProcessorOverrides::toAaxParameterID (const juce::String& identifier)
{
    const auto utf8 = identifier.toStdString();
    // Reversing before the cut keeps the end of a long identifier: of 40 ASCII characters the last
    // 31 survive, so identifiers that differ only at their ends stay distinct. "gain_1" becomes
    // "1_niag".
    const std::string reversed (utf8.rbegin(), utf8.rend());
    return juce::String::fromUTF8 (reversed.data(), (int) reversed.size()).substring (0, aaxParameterIDLength);
}

juce::String QRVProcessorOverrides::getParameterID (int index)
{
    const auto& parameters = getParameters();

    if (juce::isPositiveAndBelow (index, parameters.size()))
    {
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]))
            return wrapperType == wrapperType_AAX ? toAaxParameterID (withID->paramID) : withID->paramID;
    }

    return juce::String (index);
}
