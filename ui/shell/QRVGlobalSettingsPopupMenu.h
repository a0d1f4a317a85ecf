#pragma once

#include "ui/shell/QRVGlobalSettingsPopupMenuBase.h"

#include <memory>

/** The settings menu behind the gear button of the editor's top bar: the default sub-preset, the
    user sub-preset folder, the manual and support pages, the log file and its options, window size,
    frame rate, OpenGL, and in developer mode the developer tools.

    Built once with the editor; ticks are read anew at every showing. The actions run after the
    menu has closed and hold only the locator, the group, the node id and the shared Outside (never
    the menu), so a menu that went away meanwhile leaves nothing dangling; an action whose instance
    went away meanwhile does not run. Message thread. */
class QRVGlobalSettingsPopupMenu : public QRVGlobalSettingsPopupMenuBase
{
public:
    /** What the menu opens outside the plug-in: pages in the browser, folders in the file
        browser, and where the resaved sub-presets go (the user's desktop). Shared by the actions;
        tests put their own in place. */
    struct Outside
    {
        std::function<void (const juce::URL&)> openPage;
        std::function<void (const juce::File&)> reveal;
        std::function<juce::File()> getDesktop;
    };

    inline static const juce::String editorScaleFactorChangedMessage { "EDITOR_SCALE_FACTOR_CHANGED" };
    inline static const juce::String enableOpenGLChangedMessage { "ENABLE_OPEN_GL_CHANGED" };
    inline static const juce::String takeScreenshotMessage { "TAKE_UI_SCREENSHOT" };
    inline static const juce::String processorProfilingChangedMessage { "PROCESSOR_PROFILING_CHANGED" };
    inline static const juce::String defaultSubPresetFileName { "DEFAULT.xml" };

    /** `versionText`: the product's version; a version beginning with "0" has no manual yet. */
    QRVGlobalSettingsPopupMenu (QRVProcessorInterface* processorInterface,
                                const juce::String& subPresetGroupName,
                                int nodeID,
                                int globalOptionsConfig = 0,
                                const juce::String& versionText = {});
    ~QRVGlobalSettingsPopupMenu() override;

    Outside& getOutside() noexcept { return *mOutside; }

    //==============================================================================
    void addInitializeSubPresetItem (const juce::String& groupName, int nodeID);
    void addEnableOpenGLItem();
    void addDevTakeScreenshotItem();
    void addDevResaveAllSubPresetsItem (const juce::String& groupName, int nodeID);

    /** Loads the group's "DEFAULT.xml" of the "User" folder into the node: read and checked
        first, then applied between a fade-out and a fade-in. A missing or unreadable file queues
        a notification and leaves the node and the audio alone. */
    static void initializeSubPreset (QRVProcessorInterface* locator, const juce::String& groupName, int nodeID);

    /** Loads every sub-preset of the group's folders but "User" into the node and writes it anew,
        with this version's "Meta", into the folder, keeping the folder names (one that does not
        load is left out and logged); then gives the node back the state it had before. Each copy
        is written whole or not at all: one that cannot be written keeps the earlier copy, is
        logged, and a notification says how many could not be written. */
    static void resaveAllSubPresets (QRVProcessorInterface* locator, const juce::String& groupName, int nodeID, const juce::File& folder);

private:
    juce::PopupMenu::Item _createShowUserPresetsItem (const juce::String& groupName);
    juce::PopupMenu::Item _createViewManualItem();
    juce::PopupMenu::Item _createContactSupportItem();
    juce::PopupMenu::Item _createViewLogsItem();
    juce::PopupMenu _createLogSettingsSubMenu();
    juce::PopupMenu::Item _createLogCrashReportsItem();
    juce::PopupMenu::Item _createLogLevelItem (int level);
    juce::PopupMenu::Item _createResizeUiItem (int index);
    juce::PopupMenu::Item _createFrameRateItem (int index);

    /** A bool of the machine-wide settings, false when absent. */
    static bool _getFlag (QRVProcessorInterface* locator, const juce::Identifier& key);
    static void _queueNotification (QRVProcessorInterface* locator, const juce::String& message, const juce::String& subMessage,
                                    const juce::String& prompt);

    const std::shared_ptr<Outside> mOutside;
};
