/*
 * Builds the settings menu of an effect and carries out what its items do: initialising or
 * resaving sub-presets, opening pages and folders, and changing log, window and frame rate
 * options. The constructor assembles the items once, each made of a label, an action and, for
 * options, a function telling whether the option is on. Those functions capture the locator, plain
 * values and the shared Outside object instead of the menu, so they do not depend on the menu's
 * lifetime. Settings, presets and issues are looked up through the locator when an item is chosen,
 * and a service that is absent turns that part of the action into a no-op.
 */
#include "ui/shell/QRVGlobalSettingsPopupMenu.h"

#include "core/helpers/QRVStringHelpers.h"
#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVXmlHelpers.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVUrlDefines.h"
#include "platform/QRVFileManagerHelpers.h"
#include "processor/QRVProcessorProfiling.h"
#include "services/issues/QRVIssueNotification.h"
#include "services/issues/QRVIssueYesNo.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
    // Shared by the resave question and the failure notices. It refers to the SVG data embedded in
    // the binary by pointer and size.
    const QRVIssues::IssueBase::IconData urgentIcon { BinaryData::actionable_issue_panel_urgent_icon_svg,
                                                      BinaryData::actionable_issue_panel_urgent_icon_svgSize };

    // Gives null both for a null locator and for one without settings, so callers need a single
    // check.
    QRVGlobalInfoInterface* settingsOf (QRVProcessorInterface* locator)
    {
        return locator != nullptr ? locator->getGlobalInfo() : nullptr;
    }

    // A non-null result also proves that the locator is non-null. The two sub-preset operations
    // rely on this when they use the locator without checking it again.
    QRVSubPresetActions* subPresetActionsOf (QRVProcessorInterface* locator)
    {
        auto* presets = locator != nullptr ? locator->getPresetManagerInterface() : nullptr;
        return presets != nullptr ? presets->getSubPresetActions() : nullptr;
    }
}

// The order of the calls in the body is the order of the items on screen. Labels, version and
// developer mode are evaluated here, so a later change of any of them shows only in a menu built
// afterwards.
QRVGlobalSettingsPopupMenu::QRVGlobalSettingsPopupMenu (QRVProcessorInterface* processorInterface,
                                                        const juce::String& subPresetGroupName,
                                                        int nodeID,
                                                        int globalOptionsConfig,
                                                        const juce::String& versionText)
    : QRVGlobalSettingsPopupMenuBase (processorInterface),
      mOutside (std::make_shared<Outside>())
{
    juce::ignoreUnused (globalOptionsConfig);
    // The actions keep a shared pointer to this object and look the functions up when they run.
    // Replacing one of them after construction therefore also affects the items already built.
    mOutside->openPage = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };
    // Never juce::File::revealToUser: on Linux it hands the path to a shell, and a "$", a quote or a
    // backtick in HOME or XDG_DATA_HOME would be read as shell syntax.
    mOutside->reveal = [] (const juce::File& place) { QRVFileManagerHelpers::revealInFileManager (place.getFullPathName().toStdString()); };
    // A function instead of a stored path, so the desktop is looked up when a resave is confirmed.
    mOutside->getDesktop = [] { return juce::File::getSpecialLocation (juce::File::userDesktopDirectory); };

    addInitializeSubPresetItem (subPresetGroupName, nodeID);
    addItem (_createShowUserPresetsItem (subPresetGroupName));
    addSeparator();

    // The manual is offered only from major version 1 on: "1.0.0" gets the item, "0.9.2" does not.
    // An empty versionText falls back to the built-in version.
    if (! (versionText.isNotEmpty() ? versionText : QRVVersion::VERSION).startsWith ("0"))
        addItem (_createViewManualItem());

    juce::PopupMenu support;
    support.addItem (_createContactSupportItem());
    support.addSeparator();
    support.addItem (_createViewLogsItem());
    support.addSubMenu ("Log settings", _createLogSettingsSubMenu());
    addSubMenu ("Support", support);
    addSeparator();

    juce::PopupMenu sizes;
    // One item per scale factor, in table order; the index is what the item maker uses to find its
    // factor.
    for (int index = 0; index < (int) QRVGlobalInfoDefines::EDITOR_SCALE_FACTORS.size(); ++index)
        sizes.addItem (_createResizeUiItem (index));
    addSubMenu ("Window size", sizes);

    juce::PopupMenu frameRates;
    for (int index = 0; index < QRVGlobalInfoDefines::FRAME_RATE_STRINGS.size(); ++index)
        frameRates.addItem (_createFrameRateItem (index));
    addSubMenu ("Frame rate", frameRates);

    addEnableOpenGLItem();
    addSeparator();

    // The remaining items are developer tools. The screenshot and resave items leave themselves
    // out when developer mode is off.
    addDevFeatureItem (QRVProcessorProfiling::PROCESSOR_PROFILING_ID, processorProfilingChangedMessage);
    addDevTakeScreenshotItem();
    addDevResaveAllSubPresetsItem (subPresetGroupName, nodeID);
}

QRVGlobalSettingsPopupMenu::~QRVGlobalSettingsPopupMenu() = default;

//==============================================================================
void QRVGlobalSettingsPopupMenu::addInitializeSubPresetItem (const juce::String& groupName, int nodeID)
{
    // The group name and node id are copied into the action, so the item keeps addressing the node
    // it was built for.
    addItem (_createRegisteredItem ("Initialize preset",
                                    [locator = mProcessorInterface, groupName, nodeID] { initializeSubPreset (locator, groupName, nodeID); },
                                    {}));
}

void QRVGlobalSettingsPopupMenu::addEnableOpenGLItem()
{
    addItem (_createRegisteredItem ("Enable OpenGL",
                                    [locator = mProcessorInterface]
                                    {
                                        // The toggle is worked out from the stored value at the
                                        // moment of the click, not from the state when the menu
                                        // was built. It is stored before the message goes out, so
                                        // a receiver that reads the setting finds the new value.
                                        if (auto* settings = settingsOf (locator))
                                            settings->setSetting (QRVGlobalInfoDefines::ENABLE_OPEN_GL, ! _getFlag (locator, QRVGlobalInfoDefines::ENABLE_OPEN_GL));
                                        postMessageTo (locator, enableOpenGLChangedMessage);
                                    },
                                    [locator = mProcessorInterface] { return _getFlag (locator, QRVGlobalInfoDefines::ENABLE_OPEN_GL); }));
}

void QRVGlobalSettingsPopupMenu::addDevTakeScreenshotItem()
{
    auto* settings = settingsOf (mProcessorInterface);
    // Absent settings count as developer mode off.
    if (settings == nullptr || ! settings->isDevFeaturesModeOn())
        return;

    addItem (_createRegisteredItem ("Dev | Take screenshot",
                                    [locator = mProcessorInterface] { postMessageTo (locator, takeScreenshotMessage); },
                                    {}));
}

void QRVGlobalSettingsPopupMenu::addDevResaveAllSubPresetsItem (const juce::String& groupName, int nodeID)
{
    auto* settings = settingsOf (mProcessorInterface);
    if (settings == nullptr || ! settings->isDevFeaturesModeOn())
        return;

    // The click only asks the question. The files are written by the callback given to the dialog,
    // which may run long after this action has returned, so everything it needs is captured by
    // value.
    addItem (_createRegisteredItem ("Dev | Resave all subpresets",
                                    [locator = mProcessorInterface, groupName, nodeID, outside = mOutside]
                                    {
                                        auto* issues = locator != nullptr ? locator->getActionableIssueManager() : nullptr;
                                        // With nobody to ask the question, nothing is resaved.
                                        if (issues == nullptr)
                                            return;

                                        const auto resave = [locator, groupName, nodeID, outside]
                                        {
                                            // The name depends on the group alone, so a second run
                                            // writes into the same folder and replaces the copies
                                            // of the first. For a group called "Delay" it is
                                            // "Resaved SubPresets - Delay" on the desktop.
                                            const auto folder = outside->getDesktop().getChildFile ("Resaved SubPresets - " + groupName);
                                            resaveAllSubPresets (locator, groupName, nodeID, folder);
                                            // Revealed after the resave has returned, when the
                                            // folder has been created and filled.
                                            outside->reveal (folder);
                                        };
                                        issues->addActionableIssue (std::make_shared<QRVIssues::YesNo> (locator, "Resave all subpresets",
                                                                                                        "This will resave all non-User subpresets to the desktop.",
                                                                                                        "Are you sure you wish to continue?",
                                                                                                        resave, nullptr, "Yes", "No", urgentIcon),
                                                                    true, true);
                                    },
                                    {}));
}

//==============================================================================
void QRVGlobalSettingsPopupMenu::initializeSubPreset (QRVProcessorInterface* locator, const juce::String& groupName, int nodeID)
{
    // Loads the user's default sub-preset of the group into the node. The outcome is either a
    // load-finished message and a reported state change, or a notification that tells the user
    // what to do; only missing preset actions end it silently.
    auto* actions = subPresetActionsOf (locator);
    if (actions == nullptr)
        return;

    // The default is an ordinary file in the group's User folder, so users define their own
    // starting point by saving a sub-preset under that name.
    const auto file = QRVFolderManager::getUserSubPresetsFolder (groupName).getChildFile (defaultSubPresetFileName);
    if (! file.existsAsFile())
    {
        _queueNotification (locator, "Default Preset Not Found", "Missing \"DEFAULT\" preset in the User folder.",
                            "Please save a \"DEFAULT\" preset and try again.");
        return;
    }

    // Read and checked before the audio fades: a file that cannot be used costs no dropout.
    juce::String error;
    const auto xml = QRVXmlHelpers::parseUntrusted (file, error);
    // A file that does not parse gives an invalid tree, which skips the fade and the load and ends
    // in the notification at the bottom.
    auto document = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    const auto load = actions->getStandardSubPresetLoadFunction (nodeID);

    // Stays false both when the document is invalid and when the load function refuses it, so the
    // two failures share one report.
    bool applied = false;
    if (document.isValid())
    {
        // The node's state is replaced only while the output is faded out, which keeps the jump
        // from being heard. The fade-in follows whatever the load returned; making it depend on
        // success would leave the plugin silent after a refused document.
        locator->waitForFadeout();
        applied = load (document);
        locator->fadeIn();
    }

    if (applied)
    {
        // Sent only after a successful load, so listeners never refresh for a state that was not
        // applied. The host-facing state change is reported after it.
        postMessageTo (locator, QRVSubPresetActions::subPresetLoadFinishedMessage, groupName);
        locator->reportUserStateChange();
        return;
    }

    // The full path and the parser's message go to the log, while the notification stays short and
    // names only the preset.
    locator->getLogStream() << QRVLog::warn << "settings menu: \"" << file.getFullPathName() << "\" cannot be loaded. " << error;
    _queueNotification (locator, "Default Preset Not Readable", "The \"DEFAULT\" preset in the User folder cannot be read.",
                        "Please save a \"DEFAULT\" preset and try again.");
}

void QRVGlobalSettingsPopupMenu::resaveAllSubPresets (QRVProcessorInterface* locator, const juce::String& groupName, int nodeID,
                                                      const juce::File& folder)
{
    // Converts files by passing each one through the live node: load it, read the node's state
    // back as a document, write that document to the target folder. The node is therefore
    // overwritten again and again during the loop, and its earlier state and name have to be put
    // back at the end.
    auto* actions = subPresetActionsOf (locator);
    if (actions == nullptr)
        return;

    const auto load = actions->getStandardSubPresetLoadFunction (nodeID);
    // The node's state and name now, given back once every file has passed through it.
    const auto previousName = actions->getSubPresetName (nodeID);
    // Must be taken before the first load, since afterwards the node holds the content of some
    // file.
    auto previous = actions->getStandardSubPreset (nodeID, previousName);
    // Created up front, so there is a folder to reveal even when no file ends up being written.
    folder.createDirectory();
    int unwritten = 0;

    for (const auto& presetFolder : QRVFolderManager::getSubPresetFolders (groupName))
    {
        // The user's own files are left out. The comparison covers the whole name without regard
        // to case: "USER" is skipped, "User 2" is resaved.
        if (presetFolder.getFileName().equalsIgnoreCase ("User"))
            continue;

        for (const auto& file : QRVFolderManager::getPresetsForFolder (presetFolder))
        {
            // A file that does not load leaves the node as the previous one left it: saved under
            // this file's name, that state would pass for it.
            if (! actions->loadSubPreset (file, load, groupName, false))
            {
                locator->getLogStream() << QRVLog::warn << "settings menu: a sub-preset that does not load is not resaved: "
                                        << file.getFullPathName();
                continue;
            }

            // The document is named after the file, without its extension, whatever name the
            // file's content carried.
            auto document = actions->getStandardSubPreset (nodeID, file.getFileNameWithoutExtension());
            // A node that yields no valid document is passed over and does not count as a failed
            // write.
            if (! document.isValid())
                continue;

            // Not getChildFile, which reads a name starting with "~" as a home folder and would
            // write (over what lies there) outside the folder.
            const juce::File target (folder.getFullPathName() + "/" + presetFolder.getFileName() + "/" + file.getFileName());
            // Keeps the source layout, one directory per preset folder, so files of the same name
            // in different folders do not overwrite each other. With the folders "Bass" and
            // "Lead", two files called "Soft" end up apart.
            target.getParentDirectory().createDirectory();

            // Written whole beside the copy and renamed over it, with this version's "Meta": a
            // write that fails (a full disk) leaves the earlier copy as it was, and is logged.
            if (! actions->writeSubPresetFile (document, target))
                ++unwritten;
        }
    }

    // Gives the node back the state it had before the loop. The name is set separately, so it
    // returns even when no valid state could be captured.
    if (previous.isValid())
        load (previous);
    actions->setSubPresetName (nodeID, previousName);

    // Counts failed writes only; files that did not load appear in the log alone. One failure
    // reads "1 sub-preset could not be written to:", three read "3 sub-presets could not be
    // written to:".
    if (unwritten > 0)
        _queueNotification (locator, "Resave Incomplete",
                            juce::String (unwritten) + (unwritten == 1 ? " sub-preset" : " sub-presets") + " could not be written to:\n"
                                + folder.getFullPathName(),
                            "Please check the free disk space and the log, and try again.");
}

//==============================================================================
juce::PopupMenu::Item QRVGlobalSettingsPopupMenu::_createShowUserPresetsItem (const juce::String& groupName)
{
    // The folder is worked out when the item is chosen, from the group name copied here.
    return _createRegisteredItem ("Show user presets",
                                  [groupName, outside = mOutside] { outside->reveal (QRVFolderManager::getUserSubPresetsFolder (groupName)); },
                                  {});
}

juce::PopupMenu::Item QRVGlobalSettingsPopupMenu::_createViewManualItem()
{
    // The page address is the root address plus the product id and "-manual", so a product with
    // the id "echo" opens the child page "echo-manual".
    return _createRegisteredItem ("View manual",
                                  [outside = mOutside] { outside->openPage (QRVUrlDefines::ROOT_URL.getChildURL (QRVVersion::PRODUCT_ID + "-manual")); },
                                  {});
}

juce::PopupMenu::Item QRVGlobalSettingsPopupMenu::_createContactSupportItem()
{
    return _createRegisteredItem ("Get help", [outside = mOutside] { outside->openPage (QRVUrlDefines::SUPPORT_URL); }, {});
}

juce::PopupMenu::Item QRVGlobalSettingsPopupMenu::_createViewLogsItem()
{
    // Shows the log file in the file manager and does not open it, which makes it easy to attach
    // to a support request.
    return _createRegisteredItem ("View logs", [outside = mOutside] { outside->reveal (QRVLogger::getLogFile()); }, {});
}

juce::PopupMenu QRVGlobalSettingsPopupMenu::_createLogSettingsSubMenu()
{
    juce::PopupMenu menu;
    menu.addItem (_createLogCrashReportsItem());
    menu.addSeparator();
    // Casts each number from 0 up to and including Focus to a log level. The enum therefore has to
    // stay contiguous with Focus last; a level placed after it would get no item.
    for (int level = 0; level <= (int) QRVLogLevel::Focus; ++level)
        menu.addItem (_createLogLevelItem (level));
    return menu;
}

juce::PopupMenu::Item QRVGlobalSettingsPopupMenu::_createLogCrashReportsItem()
{
    // Changes two places: the stored setting, from which the tick is read, and the running logger,
    // so the choice applies at once.
    return _createRegisteredItem ("Log crash reports",
                                  [locator = mProcessorInterface]
                                  {
                                      auto* settings = settingsOf (locator);
                                      // Settings can only come from a non-null locator, so the
                                      // locator needs no check of its own below.
                                      if (settings == nullptr)
                                          return;
                                      // Worked out once and used for both the setting and the
                                      // logger, so the two cannot end up with opposite values.
                                      const bool enabled = ! _getFlag (locator, QRVGlobalInfoDefines::CRASH_LOG);
                                      settings->setSetting (QRVGlobalInfoDefines::CRASH_LOG, enabled);
                                      if (auto* logger = locator->getLogger())
                                          logger->setCrashReportsEnabled (enabled);
                                  },
                                  [locator = mProcessorInterface] { return _getFlag (locator, QRVGlobalInfoDefines::CRASH_LOG); });
}

juce::PopupMenu::Item QRVGlobalSettingsPopupMenu::_createLogLevelItem (int level)
{
    // The level's text is trimmed and recapitalised for the menu. The comparison with "Warn" works
    // on that result, so it depends on this capitalisation: a level text of "WARN" becomes "Warn"
    // and is then shown as "Warning".
    auto label = QRVStringHelpers::toCapitalizedCase (QRVLogger::getLevelText ((QRVLogLevel) level).trim(), false, true);
    if (label == "Warn")
        label = "Warning";

    return _createRegisteredItem (label,
                                  [locator = mProcessorInterface, level]
                                  {
                                      // The level goes straight to the logger and is not written
                                      // to the settings here.
                                      if (auto* logger = locator != nullptr ? locator->getLogger() : nullptr)
                                          logger->setLogLevel ((QRVLogLevel) level);
                                  },
                                  [locator = mProcessorInterface, level]
                                  {
                                      auto* logger = locator != nullptr ? locator->getLogger() : nullptr;
                                      // Asks the logger itself, so the tick also follows a level
                                      // that was set elsewhere. Without a logger no level is
                                      // ticked.
                                      return logger != nullptr && (int) logger->getLogLevel() == level;
                                  });
}

juce::PopupMenu::Item QRVGlobalSettingsPopupMenu::_createResizeUiItem (int index)
{
    const auto factor = QRVGlobalInfoDefines::EDITOR_SCALE_FACTORS[(size_t) index];
    // Rounded, because a product such as 1.1 * 100.0 need not be exactly 110 in floating point; a
    // plain cast could cut such a value one too low. A factor of 1.25 is labelled "125%".
    return _createRegisteredItem (juce::String (juce::roundToInt (factor * 100.0)) + "%",
                                  [locator = mProcessorInterface, factor]
                                  {
                                      // Stored before the message is posted, so an editor that
                                      // answers it by reading the setting gets the new factor.
                                      if (auto* settings = settingsOf (locator))
                                          settings->setSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, factor);
                                      postMessageTo (locator, editorScaleFactorChangedMessage);
                                  },
                                  [locator = mProcessorInterface, factor]
                                  {
                                      auto* settings = settingsOf (locator);
                                      const auto stored = settings != nullptr ? (double) settings->getSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, {}) : 0.0;
                                      // A tolerance instead of equality, so a factor that lost
                                      // some precision in storage still gets its tick: a stored
                                      // 1.2499 ticks 1.25, while 1.27 does not. Factors in the
                                      // table should lie more than 0.02 apart, or one stored value
                                      // could tick two items.
                                      return std::abs (stored - factor) <= 0.01;
                                  });
}

juce::PopupMenu::Item QRVGlobalSettingsPopupMenu::_createFrameRateItem (int index)
{
    // The setting holds the position in the string table, not the rate itself, so reordering the
    // table changes what an already stored index means.
    return _createRegisteredItem (QRVGlobalInfoDefines::FRAME_RATE_STRINGS[index],
                                  [locator = mProcessorInterface, index]
                                  {
                                      if (auto* settings = settingsOf (locator))
                                          settings->setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, index);
                                  },
                                  [locator = mProcessorInterface, index]
                                  {
                                      auto* settings = settingsOf (locator);
                                      return settings != nullptr && (int) settings->getSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, {}) == index;
                                  });
}

//==============================================================================
bool QRVGlobalSettingsPopupMenu::_getFlag (QRVProcessorInterface* locator, const juce::Identifier& key)
{
    auto* settings = settingsOf (locator);
    // Missing settings and a key that was never stored both read as off, so the first toggle of
    // such an option turns it on.
    return settings != nullptr && (bool) settings->getSetting (key, false);
}

void QRVGlobalSettingsPopupMenu::_queueNotification (QRVProcessorInterface* locator, const juce::String& message,
                                                     const juce::String& subMessage, const juce::String& prompt)
{
    // Without an issue manager the notification is dropped silently, so callers that need a trace
    // write to the log themselves.
    if (auto* issues = locator != nullptr ? locator->getActionableIssueManager() : nullptr)
        issues->addActionableIssue (std::make_shared<QRVIssues::Notification> (locator, urgentIcon, message, subMessage, prompt), true, true);
}
