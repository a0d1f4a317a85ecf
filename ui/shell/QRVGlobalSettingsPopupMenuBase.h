#pragma once

#include "core/locator/QRVProcessorAccess.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

/** A pop-up menu of settings whose items carry their own actions and whose ticks are read anew
    every time it is shown.

    Every item is made through _createRegisteredItem, which hands out the ids 1, 2, 3, ... in
    registration order across the menu and all of its sub-menus, and keeps each item's tick getter
    in the registry. Message thread. */
class QRVGlobalSettingsPopupMenuBase : public QRVProcessorAccess,
                                       public juce::PopupMenu
{
public:
    using TickGetter = std::function<bool()>;

    explicit QRVGlobalSettingsPopupMenuBase (QRVProcessorInterface* processorInterface);
    virtual ~QRVGlobalSettingsPopupMenuBase();

    /** A developer switch for the feature (an upper-case identifier without blanks) of the
        machine-wide settings, labelled "Dev | " and the feature's name in sentence case. Added only
        in developer mode; creates the switch as false when the settings lack it. Choosing it flips
        the switch and posts the message (when named) with the new value. */
    void addDevFeatureItem (const juce::Identifier& feature, const juce::String& messageName);

    /** Sets every item's tick (sub-menus included) from its tick getter, as the settings are now. */
    void refreshTicks();

    /** Refreshes the ticks and opens the menu below the component; returns at once. Choosing an
        item runs its action. */
    void showAttachedTo (juce::Component* component);

    /** The registry's ids whose tick getters answer true now. */
    std::vector<int> getTickedIDs() const;

protected:
    /** An enabled item with the next id and the action; its tick getter (may be empty) joins the
        registry. The caller adds the item to this menu or to a sub-menu. */
    juce::PopupMenu::Item _createRegisteredItem (const juce::String& text, std::function<void()> action, TickGetter tickGetter);

    /** Posts on the locator's bus, with the value as first argument. Actions run after the menu
        has closed (and perhaps gone), so they hold the locator and use this, never the menu; an
        action whose instance has gone meanwhile does not run. */
    static void postMessageTo (QRVProcessorInterface* locator, const juce::String& name, const juce::var& value1 = {});

private:
    /** The action, to run only while the locator's instance still exists; as it is when the
        locator has no bus to tell by. */
    static std::function<void()> _whileTheInstanceLives (QRVProcessorInterface* locator, std::function<void()> action);
    static void _setTicks (juce::PopupMenu& menu, const std::vector<int>& tickedIDs);

    std::vector<std::pair<int, TickGetter>> mRegistry;

    JUCE_DECLARE_NON_COPYABLE (QRVGlobalSettingsPopupMenuBase)
};
