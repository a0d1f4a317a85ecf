#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <functional>
#include <map>
#include <memory>

class QRVEffectPanelBase;
class QRVButton;
class QRVTopBarSaveButton;
class QRVTopBarRandomPresetButton;
class QRVTopBarSettingsButton;
class QRVTopBarTooltipButton;
class QRVTopBarNotificationButton;
class QRVGlobalSettingsPopupMenu;
class QRVCPUMeter;
class QRVSubPresetActions;

/** Options of the settings menu that differ between effects; 0 in this product. */
using QRVFXGlobalOptionsConfig = int;

/** The strip along the top of an effect panel: the current sub-preset's name, previous/next,
    browse, save and random, and the editor's top-bar buttons and CPU meter.

    The name shown is the panel node's "SubPresetName", capitalised, drawn on one line with its
    control characters (line breaks, tabs) as spaces; the name itself, as stored, is what the
    previous/next buttons and the browse menu's tick compare. It is read at construction and
    then again on "PRESET_LOAD_FINISHED", "SUB_PRESET_LOAD_FINISHED" and "SUB_PRESET_SAVED", so it
    follows every load wherever it came from. The bar paints no background of its own, only six
    separators between its button groups.

    The browse menu opens asynchronously; the chosen item is handled in its callback, which does
    nothing once the bar is gone. Message thread only. */
class QRVEffectPanelPresetBar : public QRVComponent
{
public:
    /** The panel must already carry its node id: the save and random buttons and the name take it
        here. `config` goes to the settings menu. */
    QRVEffectPanelPresetBar (QRVProcessorInterface* processorInterface, QRVEffectPanelBase* panel, QRVFXGlobalOptionsConfig config);
    ~QRVEffectPanelPresetBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The three preset messages refresh the name; other names are ignored. */
    void messageReceived (const QRVMessage* message) override;

    /** Loads the group's sub-preset `step` places from the current one in the master list (-1
        previous, +1 next), wrapping at both ends; from a name not in the list, the first. An empty
        list does nothing. The name follows through "SUB_PRESET_LOAD_FINISHED". */
    void navigateSubPreset (int step);

    /** The node's "SubPresetName" as the bar shows it (capitalised; empty without one). */
    juce::String getCurrentSubPresetName();

    //==============================================================================
    /** One showing of the browse menu: the menu and what its ids stand for. File items are
        numbered from 1 across the whole menu; "Show user folder" takes the next id. */
    struct BrowseMenu
    {
        juce::PopupMenu menu;
        std::map<int, juce::File> files;
        /** 0 when the group has no folder named like "User". */
        int showUserFolderID = 0;
        /** Every folder of the group named like "User" (letters U, S, E, R only, case ignored). */
        juce::Array<juce::File> userFolders;
    };

    /** Builds the browse menu from the disk as it is now: the files lying directly in the group
        folder, then one sub-menu per folder (ticked when it holds the current sub-preset), then
        "Show user folder" when there is one. */
    BrowseMenu createBrowseMenu();

    /** What a click on the name does: shows the browse menu against the name button, at least as
        wide as it, and handles the choice when it closes. */
    void showBrowseMenu();

    /** The end of a showing: 0 does nothing, "Show user folder" reveals the user folders, a file
        item loads that file into the node. Last, the name button is put back to its normal look. */
    void handleBrowseMenuResult (const BrowseMenu& browseMenu, int chosenID);

    /** Shows a folder in the desktop's file manager; tests put their own in place. */
    using RevealFunction = std::function<void (const juce::File& folder)>;
    void setRevealFunction (RevealFunction reveal);

    //==============================================================================
    inline static const juce::String presetLoadFinishedMessage { "PRESET_LOAD_FINISHED" };
    inline static const juce::String subPresetLoadFinishedMessage { "SUB_PRESET_LOAD_FINISHED" };
    inline static const juce::String subPresetSavedMessage { "SUB_PRESET_SAVED" };
    inline static const juce::String showUserFolderText { "Show user folder" };

    /** The children, owned; destroyed in the reverse of this order. */
    std::unique_ptr<QRVButton> mPreviousButton;
    std::unique_ptr<QRVButton> mNextButton;
    std::unique_ptr<QRVButton> mPresetNameButton;
    std::unique_ptr<QRVTopBarSaveButton> mSaveButton;
    std::unique_ptr<QRVTopBarRandomPresetButton> mRandomButton;
    std::unique_ptr<QRVTopBarSettingsButton> mSettingsButton;
    std::unique_ptr<QRVTopBarTooltipButton> mTooltipButton;
    std::unique_ptr<QRVGlobalSettingsPopupMenu> mSettingsMenu;
    std::unique_ptr<QRVTopBarNotificationButton> mNotificationButton;
    std::unique_ptr<QRVCPUMeter> mCPUMeter;

private:
    void _createSaveButton();
    void _createPresetNameButton();
    void _createRandomButton();
    void _createArrowButtons();
    void _createTopBarButtons (QRVFXGlobalOptionsConfig config);

    /** Takes the node's name and shows it, repainting only when the text shown changed. */
    void _refreshPresetName();
    void _addFileItem (juce::PopupMenu& menu, BrowseMenu& browseMenu, const juce::File& file, const juce::String& current);
    QRVSubPresetActions* _getSubPresetActions() const;
    juce::String _getGroupName() const;
    int _getNodeID() const;

    static bool _isUserFolderName (const juce::String& folderName);

    QRVEffectPanelBase* mEffectPanel = nullptr;
    RevealFunction mReveal;
    /** The node's name as getCurrentSubPresetName gives it, before it is made a line to draw. */
    juce::String mPresetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEffectPanelPresetBar)
};
