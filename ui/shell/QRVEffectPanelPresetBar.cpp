/*
 * Runs the bar from which an effect panel's sub-presets are stepped through and browsed, with the
 * save, random, settings and status controls beside them. The panel supplies node id and group
 * name: some children receive them once during construction, so the panel must have its node id by
 * then, while stepping and browsing ask the panel again each time. A load is only requested here;
 * the bar learns the new name by reading it back when a message reports a finished load or a save.
 * That name, kept in mPresetName, is what both the arrows and the browse menu compare files with.
 */
#include "ui/shell/QRVEffectPanelPresetBar.h"

#include "BinaryData.h"
#include "core/helpers/QRVStringHelpers.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessage.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVGlobalTooltips.h"
#include "platform/QRVFileManagerHelpers.h"
#include "ui/shell/QRVEffectPanelBase.h"
#include "ui/shell/QRVGlobalSettingsPopupMenu.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/controls/QRVCPUMeter.h"
#include "ui/widgets/topbar/QRVTopBarButtonHelpers.h"
#include "ui/widgets/topbar/QRVTopBarNotificationButton.h"
#include "ui/widgets/topbar/QRVTopBarRandomPresetButton.h"
#include "ui/widgets/topbar/QRVTopBarSaveButton.h"
#include "ui/widgets/topbar/QRVTopBarSettingsButton.h"
#include "ui/widgets/topbar/QRVTopBarTooltipButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

namespace
{
    constexpr int buttonSize = 24;
    constexpr int separatorHeight = 16;

    /** Left edges on the 746-wide base; those of the right half count from the right edge. */
    constexpr int tooltipX = 174;
    constexpr int notificationX = 230;
    constexpr int previousX = 258;
    // The name starts where the previous arrow ends, at 258 + 24 = 282. That equals nextFromRight,
    // which keeps the name centred in the bar.
    constexpr int nameX = previousX + buttonSize;
    // Distance from the bar's right edge to a button's left edge. On the 746 base the next arrow,
    // save, random and settings start at 464, 492, 520 and 548; steps of 28 leave gaps of 4 px
    // between the 24 px buttons.
    constexpr int nextFromRight = 282;
    constexpr int saveFromRight = 254;
    constexpr int randomFromRight = 226;
    constexpr int settingsFromRight = 198;
    /** The CPU meter sits this far right of the settings button, lower and smaller than a button. */
    constexpr int cpuMeterGap = 16;
    constexpr int cpuMeterY = 6;
    constexpr int cpuMeterWidth = 64;
    constexpr int cpuMeterHeight = 16;

    /** The separators between button groups: three from the left edge, three from the right. */
    constexpr int separatorsFromLeft[] { 200, 228, 256 };
    // Each line falls in the middle of a gap: 746 - 256 = 490 lies between the next arrow, which
    // ends at 488, and the save button, which starts at 492. Moving a button means moving its
    // separators too.
    constexpr int separatorsFromRight[] { 256, 228, 200 };

    /** No top-bar button toggles on a click: their states, where they have one, are set by code. */
    void finishButton (QRVButton& button, const juce::String& tooltip)
    {
        button.setClickingTogglesState (false);
        button.setTooltip (tooltip);
        button.setVisible (true);
    }
}

QRVEffectPanelPresetBar::QRVEffectPanelPresetBar (QRVProcessorInterface* processorInterface,
                                                  QRVEffectPanelBase* panel,
                                                  QRVFXGlobalOptionsConfig config)
    : QRVComponent (processorInterface),
      mEffectPanel (panel),
      mReveal ([] (const juce::File& folder) { QRVFileManagerHelpers::revealInFileManager (folder.getFullPathName().toStdString()); })
{
    // Stops debug builds only. Without a panel, _getGroupName() and _getNodeID() fall back to an
    // empty name and -1.
    jassert (mEffectPanel != nullptr);

    _createSaveButton();
    _createPresetNameButton();
    _createRandomButton();
    _createArrowButtons();
    _createTopBarButtons (config);

    // Comes last because messageReceived() leads to _refreshPresetName(), which uses
    // mPresetNameButton without a null test.
    for (const auto& name : { subPresetLoadFinishedMessage, presetLoadFinishedMessage, subPresetSavedMessage })
        listenToMessage (name);
}

// The children go in the reverse order of their declaration.
QRVEffectPanelPresetBar::~QRVEffectPanelPresetBar() = default;

//==============================================================================
void QRVEffectPanelPresetBar::_createSaveButton()
{
    mSaveButton = std::make_unique<QRVTopBarSaveButton> (mProcessorInterface);
    QRVTopBarButtonHelpers::setUp (*mSaveButton, QRVButtonStyle::FlatSVG,
                                   BinaryData::Save_Effect_Topbar_svg, BinaryData::Save_Effect_Topbar_svgSize);
    finishButton (*mSaveButton, QRVGlobalTooltips::SavePreset);
    // A copy: if the panel's mNodeID changes later, this button, the random button and the
    // settings menu are not told by the bar.
    mSaveButton->mNodeID = _getNodeID();
    mSaveButton->mSubPresetGroupName = _getGroupName();
    addAndMakeVisible (*mSaveButton);
}

void QRVEffectPanelPresetBar::_createPresetNameButton()
{
    mPresetNameButton = std::make_unique<QRVButton> (mProcessorInterface);
    mPresetNameButton->setName ("Preset name");
    // Reads the name once at the start, since a preset loaded before the bar existed sends it no
    // message. The button has to exist by now, as its text is compared and set.
    _refreshPresetName();
    mPresetNameButton->setButtonStyle (QRVButtonStyle::TextOne);

    if (auto* style = mPresetNameButton->getButtonStyle())
    {
        style->mFont = QRVInterfaceDefines::Fonts::INTERTEXT_BASE();
        style->mColors = { Colors::MONO_300, Colors::MONO_100, Colors::YELLOW_100, Colors::YELLOW_200 };
    }

    finishButton (*mPresetNameButton, "Current Preset");
    addAndMakeVisible (*mPresetNameButton);
    mPresetNameButton->onClick = [this] { showBrowseMenu(); };
}

void QRVEffectPanelPresetBar::_createRandomButton()
{
    mRandomButton = std::make_unique<QRVTopBarRandomPresetButton> (mProcessorInterface);
    QRVTopBarButtonHelpers::setUp (*mRandomButton, QRVButtonStyle::FlatSVG,
                                   BinaryData::Randomize_Effect_Topbar_svg, BinaryData::Randomize_Effect_Topbar_svgSize);
    finishButton (*mRandomButton, QRVGlobalTooltips::RandomPreset);
    mRandomButton->mNodeID = _getNodeID();
    mRandomButton->mSubPresetGroupName = _getGroupName();
    addAndMakeVisible (*mRandomButton);
}

void QRVEffectPanelPresetBar::_createArrowButtons()
{
    mPreviousButton = std::make_unique<QRVButton> (mProcessorInterface);
    mPreviousButton->setName ("Previous");
    QRVTopBarButtonHelpers::setUp (*mPreviousButton, QRVButtonStyle::FlatSVG,
                                   BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize);
    finishButton (*mPreviousButton, "Previous Preset");
    addAndMakeVisible (*mPreviousButton);
    mPreviousButton->onClick = [this] { navigateSubPreset (-1); };

    mNextButton = std::make_unique<QRVButton> (mProcessorInterface);
    mNextButton->setName ("Next");
    QRVTopBarButtonHelpers::setUp (*mNextButton, QRVButtonStyle::FlatSVG,
                                   BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize);
    finishButton (*mNextButton, "Next Preset");
    addAndMakeVisible (*mNextButton);
    mNextButton->onClick = [this] { navigateSubPreset (+1); };
}

void QRVEffectPanelPresetBar::_createTopBarButtons (QRVFXGlobalOptionsConfig config)
{
    mNotificationButton = std::make_unique<QRVTopBarNotificationButton> (mProcessorInterface);
    addAndMakeVisible (*mNotificationButton);

    // Its constructor brings the processor's load measurement into the state the settings hold.
    mCPUMeter = std::make_unique<QRVCPUMeter> (mProcessorInterface);
    addAndMakeVisible (*mCPUMeter);

    mTooltipButton = std::make_unique<QRVTopBarTooltipButton> (mProcessorInterface);
    addAndMakeVisible (*mTooltipButton);

    mSettingsButton = std::make_unique<QRVTopBarSettingsButton> (mProcessorInterface);
    addAndMakeVisible (*mSettingsButton);
    // The lambda reads mSettingsMenu when the button is clicked, not now, so the menu may be
    // created after it.
    mSettingsButton->onClick = [this] { mSettingsMenu->showAttachedTo (mSettingsButton.get()); };

    mSettingsMenu = std::make_unique<QRVGlobalSettingsPopupMenu> (mProcessorInterface, _getGroupName(), _getNodeID(), config);
}

//==============================================================================
void QRVEffectPanelPresetBar::resized()
{
    const int w = getWidth();
    // Centres the buttons: in a bar 26 px high y is 1.
    const int y = (getHeight() - buttonSize) / 2;
    const auto square = [y] (int x) { return juce::Rectangle<int> (x, y, buttonSize, buttonSize); };

    mTooltipButton->setBounds (square (tooltipX));
    mNotificationButton->setBounds (square (notificationX));
    mPreviousButton->setBounds (square (previousX));
    // The name takes what the arrows leave between them and is the only part that grows with the
    // bar: 464 - 282 = 182 px at a width of 746, and nothing at 564.
    mPresetNameButton->setBounds (nameX, y, (w - nextFromRight) - nameX, buttonSize);
    mNextButton->setBounds (square (w - nextFromRight));
    mSaveButton->setBounds (square (w - saveFromRight));
    mRandomButton->setBounds (square (w - randomFromRight));
    mSettingsButton->setBounds (square (w - settingsFromRight));
    // Has to follow the settings button's setBounds(), whose right edge it reads: at a width of
    // 746 the meter starts at 548 + 24 + 16 = 588.
    mCPUMeter->setBounds (mSettingsButton->getRight() + cpuMeterGap, cpuMeterY, cpuMeterWidth, cpuMeterHeight);
}

void QRVEffectPanelPresetBar::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    // Centres the lines vertically: at a height of 26 they run from 5 to 21.
    const auto top = (h - (float) separatorHeight) / 2.0f;
    const auto bottom = h - top;

    g.setColour (Colors::MONO_500);
    for (const auto x : separatorsFromLeft)
        g.drawVerticalLine (x, top, bottom);
    for (const auto x : separatorsFromRight)
        g.drawVerticalLine (getWidth() - x, top, bottom);
}

//==============================================================================
void QRVEffectPanelPresetBar::messageReceived (const QRVMessage* message)
{
    if (message == nullptr)
        return;

    // The message is not asked which node it concerns, so a load in another panel refreshes this
    // bar as well. That costs a lookup and no repaint, because _refreshPresetName() stops when the
    // shown text is unchanged.
    if (message->mName == subPresetLoadFinishedMessage || message->mName == presetLoadFinishedMessage
        || message->mName == subPresetSavedMessage)
        _refreshPresetName();
}

void QRVEffectPanelPresetBar::_refreshPresetName()
{
    // Stored ahead of the early return below, because navigateSubPreset() and createBrowseMenu()
    // match files against this name and not against the line shown on the button.
    mPresetName = getCurrentSubPresetName();
    const auto shown = QRVStringHelpers::toDisplayLine (mPresetName);
    if (shown == mPresetNameButton->getButtonText())
        return;

    // Repaints the button.
    mPresetNameButton->setButtonText (shown);
}

juce::String QRVEffectPanelPresetBar::getCurrentSubPresetName()
{
    // The name is recased for display and so need not match the file name's case. With no
    // sub-preset actions to ask, it is empty.
    auto* actions = _getSubPresetActions();
    return actions != nullptr ? QRVStringHelpers::toCapitalizedCase (actions->getSubPresetName (_getNodeID()), true, true)
                              : juce::String();
}

//==============================================================================
void QRVEffectPanelPresetBar::navigateSubPreset (int step)
{
    auto* actions = _getSubPresetActions();
    if (actions == nullptr)
        return;

    const auto group = _getGroupName();
    // Both sides of the comparison are put in lower case, since mPresetName was recased when it
    // was read.
    const auto current = mPresetName.toLowerCase();
    const auto list = actions->_getMasterFileList (group);
    const int n = list.size();

    // Stays 0 when no file bears the current name, so either arrow then loads the first file of
    // the list.
    int target = 0;
    for (int i = 0; i < n; ++i)
    {
        if (list.getReference (i).getFileNameWithoutExtension().toLowerCase() == current)
        {
            // Wraps at both ends: with 5 files, +1 from index 4 gives 5 and becomes 0, and -1 from
            // index 0 becomes 4. A step longer than one would also land on the first or last file
            // when it passes the end.
            target = i + step;
            target = target >= n ? 0 : (target < 0 ? n - 1 : target);
            break;
        }
    }

    // An empty list gives an empty file, which the load ignores.
    const auto file = juce::isPositiveAndBelow (target, n) ? list.getReference (target) : juce::File();
    // mPresetName is left as it is; until the finished message arrives, a further step still
    // counts from the old name.
    actions->loadSubPreset (file, actions->getStandardSubPresetLoadFunction (_getNodeID()), group, true);
}

//==============================================================================
QRVEffectPanelPresetBar::BrowseMenu QRVEffectPanelPresetBar::createBrowseMenu()
{
    // Menu and id map are filled together and have to travel together, as a chosen id can be
    // resolved only through the map of the same BrowseMenu.
    BrowseMenu browseMenu;
    const auto group = _getGroupName();
    const auto current = mPresetName;

    // The group folder's own files in the order the disk lists them.
    for (const auto& file : QRVFolderManager::listFolder (QRVFolderManager::getSubPresetsFolder (group), false, "*.xml",
                                                          juce::File::findFiles))
        _addFileItem (browseMenu.menu, browseMenu, file, current);

    for (const auto& folder : QRVFolderManager::getSubPresetFolders (group))
    {
        // Filled completely before it is added below, because addSubMenu() takes the menu by value
        // and would miss later items.
        juce::PopupMenu subMenu;
        for (const auto& file : QRVFolderManager::getPresetsForFolder (folder))
            _addFileItem (subMenu, browseMenu, file, current);

        // A folder is ticked when one of its files is, so the way to the current preset shows
        // before the submenu opens. Reading the ticks back from the items leaves
        // constructItemForPopupMenu() alone to decide which file is current.
        bool holdsCurrent = false;
        for (juce::PopupMenu::MenuItemIterator iterator (subMenu); iterator.next();)
            holdsCurrent = holdsCurrent || iterator.getItem().isTicked;

        const auto title = QRVStringHelpers::toDisplayLine (QRVStringHelpers::toCapitalizedCase (folder.getFileNameWithoutExtension(), true, true));
        browseMenu.menu.addSubMenu (title, subMenu, true, nullptr, holdsCurrent);

        // Tests the folder's name on disk, not the recased title.
        if (_isUserFolderName (folder.getFileName()))
            browseMenu.userFolders.add (folder);
    }

    if (! browseMenu.userFolders.isEmpty())
    {
        // One past the last file id: with 12 files, 1 to 12 are files and 13 is this entry. No
        // file may be added after this point, or it would be given the same id.
        browseMenu.showUserFolderID = (int) browseMenu.files.size() + 1;
        browseMenu.menu.addSeparator();
        browseMenu.menu.addItem (browseMenu.showUserFolderID, showUserFolderText, true, false);
    }

    return browseMenu;
}

void QRVEffectPanelPresetBar::_addFileItem (juce::PopupMenu& menu, BrowseMenu& browseMenu, const juce::File& file, const juce::String& current)
{
    // Ids run on through the main menu and all submenus, as both draw on the one map. They start
    // at 1 because JUCE reports 0 for a menu closed without a choice.
    const auto id = (int) browseMenu.files.size() + 1;
    menu.addItem (QRVSubPresetActions::constructItemForPopupMenu (id, file, current));
    browseMenu.files[id] = file;
}

void QRVEffectPanelPresetBar::showBrowseMenu()
{
    // showMenuAsync() returns while the menu is still open, so the id map has to outlive this
    // call; the callback's share of the pointer keeps it until the choice is handled.
    auto browseMenu = std::make_shared<BrowseMenu> (createBrowseMenu());
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (mPresetNameButton.get())
                             .withMinimumWidth (mPresetNameButton->getWidth());

    browseMenu->menu.showMenuAsync (options,
                                    [safeThis = juce::Component::SafePointer<QRVEffectPanelPresetBar> (this), browseMenu] (int chosenID)
                                    {
                                        // The bar may be deleted while its menu is open, for
                                        // example when the editor closes; the choice is then
                                        // dropped.
                                        if (safeThis != nullptr)
                                            safeThis->handleBrowseMenuResult (*browseMenu, chosenID);
                                    });
}

void QRVEffectPanelPresetBar::handleBrowseMenuResult (const BrowseMenu& browseMenu, int chosenID)
{
    // A dismissed menu gives 0. The first test keeps that from matching a showUserFolderID of 0,
    // and 0 is no key in files either, so nothing is loaded and only the button is reset.
    if (chosenID != 0 && chosenID == browseMenu.showUserFolderID)
    {
        for (const auto& folder : browseMenu.userFolders)
            mReveal (folder);
    }
    else if (const auto chosen = browseMenu.files.find (chosenID); chosen != browseMenu.files.end())
    {
        // The map gives the file for the id, but node and group are asked of the panel now, not
        // taken from the time the menu was opened.
        if (auto* actions = _getSubPresetActions())
            actions->loadSubPreset (chosen->second, actions->getStandardSubPresetLoadFunction (_getNodeID()), _getGroupName(), true);
    }

    // The press that opened the menu may have left the button drawn down.
    mPresetNameButton->setState (juce::Button::buttonNormal);
    mPresetNameButton->repaint();
}

void QRVEffectPanelPresetBar::setRevealFunction (RevealFunction reveal)
{
    // Replaces the file manager call set in the constructor. The function must not be empty, as
    // handleBrowseMenuResult() calls it untested, once for each user folder.
    mReveal = std::move (reveal);
}

//==============================================================================
QRVSubPresetActions* QRVEffectPanelPresetBar::_getSubPresetActions() const
{
    // Looked up on each use and not kept. A null at either step comes back as null, on which the
    // callers load nothing or show an empty name.
    auto* presets = mProcessorInterface != nullptr ? mProcessorInterface->getPresetManagerInterface() : nullptr;
    return presets != nullptr ? presets->getSubPresetActions() : nullptr;
}

// The name comes from a pure virtual method, which the constructor of this bar already needs. The
// bar can therefore be made only once the derived panel is constructed, not from within the
// QRVEffectPanelBase constructor.
juce::String QRVEffectPanelPresetBar::_getGroupName() const
{
    return mEffectPanel != nullptr ? mEffectPanel->getSubPresetGroupName() : juce::String();
}

int QRVEffectPanelPresetBar::_getNodeID() const
{
    return mEffectPanel != nullptr ? mEffectPanel->mNodeID : -1;
}

bool QRVEffectPanelPresetBar::_isUserFolderName (const juce::String& folderName)
{
    // containsOnly() is true of an empty string, so that case is ruled out first; upper-casing
    // makes the test ignore case.
    return folderName.isNotEmpty() && folderName.toUpperCase().containsOnly ("USER");
}
