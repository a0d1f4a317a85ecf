#pragma once

#include "ui/widgets/bases/QRVParameterControlBase.h"
#include "ui/widgets/bases/QRVValueTreeControlBase.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <set>
#include <vector>

class QRVNodeInterface;

/** The combo box of a QRVDropdown. Bound to a host parameter or to a value-tree property, it
    selects the item that the value names (its index, or its id with mValueIsItemId) and writes the
    user's choice back: a parameter inside a change gesture, a property optionally inside the
    processor's fade bracket. A right-click on a bound property offers "Lock" / "Unlock" (the
    session data keeps the lock); the text box then shows the choice in brackets. Its list ticks
    the sub-menu that holds the selected item.

    Locks: a property write that runs onPropertyWritten is made through the bound node's
    writeUnderNodeLock, so neither the write nor the callback overlaps a block of that node. The fade-out is always
    waited for before the lock is taken, never while it is held; a tree that belongs to no node
    (the session or the settings) is written without a lock.

    Mouse gestures on Linux: the right button is the popup-menu click (Ctrl is Command there).
    Menus open asynchronously. Message thread only. */
class QRVDropdownBase : public juce::ComboBox,
                        public juce::ComboBox::Listener,
                        public QRVParameterControlBase,
                        public QRVValueTreeControlBase
{
public:
    explicit QRVDropdownBase (QRVProcessorInterface* processorInterface);
    ~QRVDropdownBase() override;

    //==============================================================================
    /** The right button on a bound property: the lock menu; on a bound parameter: the parameter
        options of the editor shell. Other presses open the list as usual. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Ticks the sub-menu entries that hold the selected item, then opens the list. */
    void showPopup() override;

    /** Writes the choice to the bound parameter and property. */
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    /** Selects the item the value names, rounded half to even; no item selects nothing. */
    void updateFromParameter (float value, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;
    /** The bound parameter was locked or unlocked: the text box redraws with or without brackets. */
    void updateLockedParameterDisplay() override;

    /** Removes every item and the excluded ids; a box whose text is not editable is deselected with
        the given notification. */
    void clear (juce::NotificationType notification);
    /** Disables the excluded ids that are enabled, in ascending order, and returns them. */
    std::vector<int> _disableExcludedIds();

    /** Whether the bound property (or else the bound parameter) is locked in the session data. */
    bool isSelectionLocked() const;
    /** The node id that selects the bound tree: the first stored id, or 0. */
    int getBoundNodeID() const;

    //==============================================================================
    /** Runs after the bound property was written, under the bound node's callback lock. */
    std::function<void()> onPropertyWritten;
    /** The bound value is the item id, not the item index. */
    bool mValueIsItemId = false;
    /** A choice waits for the audio fade-out before it is written and fades in afterwards. */
    bool mFadeAroundWrites = false;
    /** Given to the text box (QRVLabel::mDarkenOnHover) when the look-and-feel makes it. */
    bool mDarkenTextOnHover = false;
    /** The right-click lock menu and the bracketed text of a locked choice. */
    bool mLockingEnabled = true;
    /** showPopup ticks the sub-menu entry that holds the selected item. */
    bool mTickSubMenuHeaders = true;
    /** Ids that the arrow buttons skip; the list still offers them. */
    std::set<int> mExcludedIds;
    /** Given to the text box (QRVLabel::mStringsToRemove) when the look-and-feel makes it. */
    juce::StringArray mStringsToRemove;

private:
    /** The item of the value: its id, or the id of the item at that index. */
    void _selectFromValue (int value);
    void _writeParameter (int value);
    void _writeProperty (int value, FadeBracket bracket);
    /** The node whose tree is bound; null for a tree that belongs to no node. */
    QRVNodeInterface* _findBoundNode() const;
    void _showLockMenu (const juce::MouseEvent& event);
    void _toggleLock (bool wasLocked);
    void _repaintWithChildren();

    std::unique_ptr<juce::Component> mMenuAnchor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVDropdownBase)
};
