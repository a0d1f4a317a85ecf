#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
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

/** The plug-in's own state chunk inside the state a JUCE host keeps for it: the component state of
    a VST3 (base64 in the host's XML), the state string of an LV2 (base64 in Turtle). Empty when
    the host state holds none. */
juce::MemoryBlock qrvPluginChunkInHostState (const juce::MemoryBlock& hostState, bool isVst3);

/** The host state with the plug-in's chunk replaced by `chunk`. */
juce::MemoryBlock qrvWithPluginChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk, bool isVst3);

/** Hands the plug-in its own host state with `chunk` as the plug-in's chunk, as a host restoring a
    project does. */
void qrvRestorePluginChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk, bool isVst3);

/** The document of the plug-in's chunk inside the host state; null when there is none. */
std::unique_ptr<juce::XmlElement> qrvPluginDocumentInHostState (juce::AudioPluginInstance& plugin, bool isVst3);

/** Plays the plug-in as a running host does, blocks of silence at about real-time pace, until the
    predicate holds or the time is up. Returns whether the predicate held. A restore from the host
    is applied on the plug-in's own message thread, so tests wait for it this way. */
bool qrvProcessUntil (juce::AudioPluginInstance& plugin, int blockSize, const std::function<bool()>& predicate,
                      int timeoutMs = 3000);

/** The host's parameter of that name, or nullptr. */
juce::AudioProcessorParameter* qrvFindHostedParameter (juce::AudioPluginInstance& plugin, const juce::String& name);
