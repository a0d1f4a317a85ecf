#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The face through which every other part reads and writes the machine-wide settings: the tree
    "GLOBAL_INFO" kept in the file "global.settings" of the application folder.

    Message thread (and the instance's construction); no lock. */
class QRVGlobalInfoInterface
{
public:
    virtual ~QRVGlobalInfoInterface() = default;

    /** Replaces the tree with the file's content when the file holds a valid settings tree. */
    virtual void loadFromDisk() = 0;
    /** Writes the tree to the file. Returns whether the file now holds it. */
    virtual bool saveToDisk() = 0;

    /** The setting, or a copy of the default when the tree has none. */
    virtual juce::var getSetting (const juce::Identifier& id, const juce::var& defaultValue) const = 0;
    /** Whether the network services use the staging back-end ("POINT_TO_STAGING"). */
    virtual bool isPointingToStaging() const = 0;
    /** Stores the setting and saves the file when the setting was absent or its value changed. */
    virtual void setSetting (const juce::Identifier& id, const juce::var& value) = 0;
    /** setSetting when the tree has no such setting yet; otherwise nothing. */
    virtual void setDefaultSetting (const juce::Identifier& id, const juce::var& value) = 0;

    /** The tree itself, for controls that bind to a setting. A write made directly on it reaches
        the file with the next save. */
    virtual juce::ValueTree& getGlobalValueTree() = 0;

    /** The interval of per-frame view updates, from "FRAME_RATE_INDEX". */
    virtual double getFrameRateIntervalMilliseconds() const = 0;
    virtual double getFrameRateIntervalHz() const = 0;

    /** Developer mode, fixed by the file as loaded ("DEV_FEATURES_MODE"). */
    virtual bool isDevFeaturesModeOn() const = 0;
    /** False when developer mode is off; else whether the developer flag exists. */
    virtual bool hasDevFeature (const juce::Identifier& id) const = 0;
    /** False when developer mode is off; else the developer flag, false when absent. */
    virtual bool getDevFeatureValue (const juce::Identifier& id) const = 0;
    /** Does nothing when developer mode is off; else sets the flag and saves when it changed. */
    virtual void setDevFeatureValue (const juce::Identifier& id, bool value) = 0;

    /** The settings file; it need not exist. */
    virtual juce::File getGlobalSettingsFile() = 0;
};
