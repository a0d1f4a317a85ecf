#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

/** Loads the plug-in built in this tree through JUCE's own VST3 or LV2 hosting, as a DAW would. */
struct QRVHostedPluginFormat
{
    juce::String formatName;   // "VST3" or "LV2"
    juce::String identifier;   // bundle path for VST3, URI for LV2
};

/** Finds the plug-in's description in the given format, or fails the current test. */
bool qrvFindPluginDescription (const QRVHostedPluginFormat& format, juce::PluginDescription& result);

/** Creates an instance of the built plug-in; nullptr (and a test failure) when it does not load. */
std::unique_ptr<juce::AudioPluginInstance> qrvCreateHostedPlugin (const QRVHostedPluginFormat& format,
                                                                   double sampleRate, int blockSize);

/** The two formats the tests load: VST3 from its bundle, LV2 by its URI from its bundle folder. */
QRVHostedPluginFormat qrvVst3Format();
QRVHostedPluginFormat qrvLv2Format();
