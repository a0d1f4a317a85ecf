#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/settings/QRVGlobalInfoInterface.h"

#include <mutex>

/** The machine-wide settings of one plug-in instance: tooltips, frame rate, editor scale, OpenGL,
    log level and crash reports, back-end choice and developer flags, in the tree "GLOBAL_INFO".

    Loaded from "global.settings" at construction (and whenever an editor opens), written back
    whenever a setting is added or changed through setSetting. Every instance on the machine reads
    and writes the same file without a lock: the last writer wins.

    Message thread (and the instance's construction); never the audio thread. getSetting alone
    may be called on any other thread too (a host prepares the instance, and pool threads log, off
    the message thread): there it reads a copy of the settings that the message thread replaces
    whenever the tree changes.
*/
class QRVGlobalInfo : public QRVGlobalInfoInterface,
                      public QRVProcessorAccess,
                      private juce::ValueTree::Listener
{
public:
    /** Loads the file, then stores (and saves) each default that the file lacks: tooltips on,
        frame rate index 2 (60 Hz), crash reports off, OpenGL off. */
    explicit QRVGlobalInfo (QRVProcessorInterface* processorInterface);
    /** Does not save. */
    ~QRVGlobalInfo() override;

    //==============================================================================
    /** A file that does not parse, or whose root is not "GLOBAL_INFO", is logged at ERROR and
        leaves the tree as it was. The file is read and parsed once per process while it stays the
        same file (same inode, size and change times); instances built meanwhile copy that tree. */
    void loadFromDisk() override;

    /** How many times this process has read and parsed a settings file. */
    static int getNumSettingsFileReads();
    /** Makes the application folder when missing and checks access first. The file is replaced
        whole (written beside it, then renamed over it): a write cut short, by a full disk say,
        leaves the old file as it was. A failed check or write is logged at ERROR and returns false. */
    bool saveToDisk() override;

    juce::var getSetting (const juce::Identifier& id, const juce::var& defaultValue) const override;
    bool isPointingToStaging() const override;
    void setSetting (const juce::Identifier& id, const juce::var& value) override;
    void setDefaultSetting (const juce::Identifier& id, const juce::var& value) override;
    juce::ValueTree& getGlobalValueTree() override;

    double getFrameRateIntervalMilliseconds() const override;
    double getFrameRateIntervalHz() const override;

    bool isDevFeaturesModeOn() const override;
    bool hasDevFeature (const juce::Identifier& id) const override;
    bool getDevFeatureValue (const juce::Identifier& id) const override;
    void setDevFeatureValue (const juce::Identifier& id, bool value) override;

    juce::File getGlobalSettingsFile() override;

    /** The frame-rate index used when "FRAME_RATE_INDEX" is absent or not 0, 1 or 2. */
    static constexpr int defaultFrameRateIndex = 2;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void _updateFrameRate();
    /** Copies the tree's settings for the readers on other threads. */
    void _copySettingsForOtherThreads();

    juce::ValueTree mGlobalValueTree;
    mutable std::mutex mCopyLock;
    /** The tree's properties as they stood after its last change; under mCopyLock. */
    juce::NamedValueSet mSettingsCopy;
    double mFrameRateHz = 60.0;
    double mFrameRateIntervalMs = 1000.0 / 60.0;
    bool mDevFeaturesModeOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVGlobalInfo)
};
