/*
 * Keeps a combo box in step with a host parameter or a value-tree property. A changed selection
 * arrives in comboBoxChanged, becomes one number (item index or id) and goes to the parameter, the
 * property or both, inside one optional fade. Changes from outside arrive in the updateFrom
 * methods and end in _selectFromValue, which selects without notifying, so a value is not written
 * back as if the user had chosen it. The lock state is not cached here: it is read from the
 * session data whenever it is needed.
 */
#include "ui/widgets/controls/QRVDropdownBase.h"

#include "ui/shell/QRVParameterOptionsPopupMenu.h"

#include "core/helpers/QRVMathHelpers.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"

#include <cmath>

namespace
{
    constexpr int lockMenuItemId = 1;

    /** Whether the menu or one of its sub-menus, at any depth, holds the id. */
    bool menuContainsId (const juce::PopupMenu& menu, int itemId)
    {
        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
            if (items.getItem().itemID == itemId)
                return true;
        return false;
    }
}

QRVDropdownBase::QRVDropdownBase (QRVProcessorInterface* processorInterface)
    : juce::ComboBox (juce::String()),
      QRVParameterControlBase (processorInterface),
      QRVValueTreeControlBase (processorInterface)
{
    // The box is its own listener: a choice from the list and a step by the arrow buttons both end
    // in comboBoxChanged.
    addListener (this);
    setWantsKeyboardFocus (false);
    setOpaque (false);
    QRVParameterControlBase::mIsLockable = true;
    // Both bases are named because both offer this member; mouseDown reads the value tree's one.
    QRVValueTreeControlBase::mIsLockable = true;
}

QRVDropdownBase::~QRVDropdownBase()
{
    // The look-and-feel belongs to the dropdown and may go first.
    setLookAndFeel (nullptr);
    mMenuAnchor.reset();
}

//==============================================================================
void QRVDropdownBase::mouseDown (const juce::MouseEvent& event)
{
    // With mLockingEnabled off, a right-click is passed on to juce::ComboBox like any other press.
    if (! event.mods.isPopupMenu() || ! mLockingEnabled)
    {
        juce::ComboBox::mouseDown (event);
        return;
    }

    // A bound property goes before a bound parameter. If it is not lockable the right-click is
    // swallowed, so the list stays shut.
    if (! mPropertyID.isNull())
    {
        if (QRVValueTreeControlBase::mIsLockable)
            _showLockMenu (event);
        return;
    }

    // Bound to a parameter, the parameter's options open; the click never opens the list.
    if (mParameter != nullptr)
        QRVParameterOptionsPopupMenu (this, false).showAt (this, event);
}

void QRVDropdownBase::_showLockMenu (const juce::MouseEvent& event)
{
    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;
    if (session == nullptr)
        return;

    const bool locked = session->isPropertyLocked (getBoundNodeID(), mPropertyID);

    juce::PopupMenu menu;
    menu.addItem (lockMenuItemId, locked ? "Unlock" : "Lock");

    // The menu points at the click: a zero-size child placed there.
    mMenuAnchor = std::make_unique<juce::Component>();
    addAndMakeVisible (*mMenuAnchor);
    // The press may have landed on a child such as the text box, so its position is converted to
    // this box's coordinates first.
    mMenuAnchor->setBounds (juce::Rectangle<int> (0, 0).withPosition (event.getEventRelativeTo (this).getPosition()));

    // The call returns before the user has chosen, so the anchor is a member and the callback
    // removes it. The captured lock state keeps the action equal to the entry shown, even if the
    // lock changes while the menu is open.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (mMenuAnchor.get()),
                        [safeThis = juce::Component::SafePointer<QRVDropdownBase> (this), locked] (int result)
                        {
                            // The box may be deleted while the menu is open; the safe pointer is
                            // null then.
                            if (safeThis == nullptr)
                                return;

                            if (result == lockMenuItemId)
                                safeThis->_toggleLock (locked);

                            safeThis->mMenuAnchor.reset();
                        });
}

void QRVDropdownBase::_toggleLock (bool wasLocked)
{
    if (auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr)
        session->setPropertyLocked (getBoundNodeID(), mPropertyID, ! wasLocked);

    _repaintWithChildren();
}

void QRVDropdownBase::showPopup()
{
    const auto selectedId = getSelectedId();

    // Id 0 is JUCE's "nothing selected". The iterator stays on the top level, and the tick is
    // assigned rather than just switched on, so a sub-menu that no longer holds the selection
    // loses its tick.
    if (mTickSubMenuHeaders && selectedId != 0)
        for (juce::PopupMenu::MenuItemIterator items (*getRootMenu()); items.next();)
            if (auto& item = items.getItem(); item.subMenu != nullptr)
                item.isTicked = menuContainsId (*item.subMenu, selectedId);

    juce::ComboBox::showPopup();
}

//==============================================================================
void QRVDropdownBase::comboBoxChanged (juce::ComboBox*)
{
    // With the item ids 10, 20 and 30, choosing the third item gives 2, or 30 with mValueIsItemId.
    const int value = mValueIsItemId ? getSelectedId() : getSelectedItemIndex();
    const bool propertyBound = ! mPropertyID.isNull();
    const bool fade = mFadeAroundWrites && (mParameter != nullptr || propertyBound) && mProcessorInterface != nullptr;

    if (fade)
        mProcessorInterface->waitForFadeout();

    if (mParameter != nullptr)
        _writeParameter (value);

    // heldByCaller stops the property write from starting a second fade inside the one begun
    // above.
    if (propertyBound)
        _writeProperty (value, fade ? FadeBracket::heldByCaller : FadeBracket::asConfigured);

    if (fade)
        mProcessorInterface->fadeIn();
}

void QRVDropdownBase::_writeParameter (int value)
{
    const auto normalised = (float) QRVMathHelpers::normalisedFromMapped (mParameter->getCurrentMapping().mRange, (double) value);

    // The gesture lets the host record the write as one user edit. In JUCE setValue does not
    // notify, so the listeners are told separately, before the gesture ends.
    mParameter->beginChangeGesture();
    mParameter->setValue (normalised);
    mParameter->sendValueChangedMessageToListeners (normalised);
    mParameter->endChangeGesture();
}

void QRVDropdownBase::_writeProperty (int value, FadeBracket bracket)
{
    // With no callback to run, setCurrentPropertyValue gets the bracket as it came and handles the
    // fade itself.
    if (onPropertyWritten == nullptr)
    {
        setCurrentPropertyValue (juce::var (value), bracket);
        return;
    }

    // The fade-out is waited for before the node's lock is taken: the audio thread, which the
    // fade waits for, holds that lock for a whole block.
    const bool fades = fadeOutBeforeChange && bracket == FadeBracket::asConfigured && mProcessorInterface != nullptr;
    if (fades)
        mProcessorInterface->waitForFadeout();

    // The fade is dealt with outside this lambda, hence heldByCaller. The callback is copied
    // before it runs, so it may replace or clear onPropertyWritten meanwhile.
    const auto write = [this, value]
    {
        setCurrentPropertyValue (juce::var (value), FadeBracket::heldByCaller);
        if (auto written = onPropertyWritten)
            written();
    };

    if (auto* node = _findBoundNode())
        node->writeUnderNodeLock (write);
    else
        write();

    if (fades)
        mProcessorInterface->fadeIn();
}

QRVNodeInterface* QRVDropdownBase::_findBoundNode() const
{
    const int nodeID = getBoundNodeID();
    if (nodeID == mSessionNodeID || nodeID == mGlobalNodeID || mProcessorInterface == nullptr)
        return nullptr;

    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    return graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;
}

//==============================================================================
void QRVDropdownBase::updateFromParameter (float, float mappedValue)
{
    // std::nearbyint rounds halves to even in the default rounding mode.
    _selectFromValue (std::isfinite (mappedValue) ? (int) std::nearbyint (mappedValue) : 0);
}

void QRVDropdownBase::updateFromValueTree (const juce::Identifier&)
{
    // A void var converts to 0, which means the first item by index, or no item with
    // mValueIsItemId.
    _selectFromValue ((int) getCurrentPropertyValue());
}

void QRVDropdownBase::updateLockedParameterDisplay()
{
    _repaintWithChildren();
}

void QRVDropdownBase::_selectFromValue (int value)
{
    // With the ids 10, 20 and 30, the value 1 selects 20; the value 7 is past the end, so
    // getItemId returns 0 and the box is deselected.
    const int itemId = mValueIsItemId ? value : getItemId (value);
    setSelectedId (itemId, juce::dontSendNotification);
    _repaintWithChildren();
}

void QRVDropdownBase::_repaintWithChildren()
{
    for (auto* child : getChildren())
        child->repaint();
    repaint();
}

//==============================================================================
void QRVDropdownBase::clear (juce::NotificationType notification)
{
    // The base method is not virtual: a call through a juce::ComboBox reference would leave
    // mExcludedIds as it was.
    juce::ComboBox::clear (notification);
    mExcludedIds.clear();
}

std::vector<int> QRVDropdownBase::_disableExcludedIds()
{
    // Holds just the ids switched off by this call, so a caller can enable them again without
    // touching items that were disabled before. An id without an item counts as not enabled and is
    // passed over.
    std::vector<int> disabled;
    for (const auto itemId : mExcludedIds)
    {
        if (isItemEnabled (itemId))
        {
            setItemEnabled (itemId, false);
            disabled.push_back (itemId);
        }
    }
    return disabled;
}

//==============================================================================
int QRVDropdownBase::getBoundNodeID() const
{
    return mNodeIDs.isEmpty() ? 0 : mNodeIDs.getFirst();
}

bool QRVDropdownBase::isSelectionLocked() const
{
    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;
    if (session == nullptr)
        return false;

    // The same precedence as in mouseDown: the property decides if there is one.
    if (! mPropertyID.isNull())
        return session->isPropertyLocked (getBoundNodeID(), mPropertyID);

    if (mParameter != nullptr)
        return session->isParameterLocked (QRVParameters::StringID[mParameterIndex]);

    return false;
}
