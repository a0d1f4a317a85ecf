/*
 * Builds the items of a settings menu and keeps their ticks in step with the settings. Making an
 * item stores an id and a tick getter in the registry; showing the menu asks the getters which ids
 * are ticked, writes the answer through the item tree and then opens it. A chosen action runs
 * later from the message loop, so it is wrapped in a check on the instance's bus and works on
 * captured pointers instead of the menu.
 */
#include "ui/shell/QRVGlobalSettingsPopupMenuBase.h"

#include "core/helpers/QRVStringHelpers.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManager.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"

#include <algorithm>

QRVGlobalSettingsPopupMenuBase::QRVGlobalSettingsPopupMenuBase (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
}

QRVGlobalSettingsPopupMenuBase::~QRVGlobalSettingsPopupMenuBase()
{
    // The getters go first: they may refer to what the items' actions refer to.
    mRegistry.clear();
}

void QRVGlobalSettingsPopupMenuBase::addDevFeatureItem (const juce::Identifier& feature, const juce::String& messageName)
{
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    if (settings == nullptr || ! settings->isDevFeaturesModeOn())
        return;

    const auto name = feature.toString();
    // Only a non-empty, blank-free, upper-case name gets a switch: "MY_FLAG" passes, while
    // "My_FLAG" and "MY FLAG" add nothing.
    if (name.isEmpty() || name.containsChar (' ') || name != name.toUpperCase())
        return;

    // Written only when absent, so building the menu again keeps a switch that was already turned
    // on.
    if (! settings->hasDevFeature (feature))
        settings->setDevFeatureValue (feature, false);

    const auto label = "Dev | " + QRVStringHelpers::toSentenceCase (name.replaceCharacter ('_', ' '), false);
    // Actions run after the menu has closed: they hold the locator, never the menu.
    addItem (_createRegisteredItem (label,
                                    [locator = mProcessorInterface, feature, messageName, settings]
                                    {
                                        // Read at the click, not when the menu was built, so the
                                        // flip starts from the switch's current state.
                                        const bool value = ! settings->getDevFeatureValue (feature);
                                        // Stored before the message goes out, so a receiver that
                                        // reads the settings finds the new value.
                                        settings->setDevFeatureValue (feature, value);
                                        if (messageName.isNotEmpty())
                                            postMessageTo (locator, messageName, value);
                                    },
                                    [feature, settings] { return settings->getDevFeatureValue (feature); }));
}

void QRVGlobalSettingsPopupMenuBase::refreshTicks()
{
    _setTicks (*this, getTickedIDs());
}

void QRVGlobalSettingsPopupMenuBase::showAttachedTo (juce::Component* component)
{
    // Must come before the showing, because the menu's window is built from the items as they
    // stand then.
    refreshTicks();
    showMenuAsync (juce::PopupMenu::Options().withTargetComponent (component));
}

std::vector<int> QRVGlobalSettingsPopupMenuBase::getTickedIDs() const
{
    std::vector<int> ids;
    for (const auto& [id, getter] : mRegistry)
        if (getter != nullptr && getter())
            ids.push_back (id);
    return ids;
}

//==============================================================================
juce::PopupMenu::Item QRVGlobalSettingsPopupMenuBase::_createRegisteredItem (const juce::String& text,
                                                                            std::function<void()> action,
                                                                            TickGetter tickGetter)
{
    // Taken before the entry joins the registry: the first item gets 1, and with four entries the
    // next gets 5. Zero is never handed out, since JUCE uses it for "nothing chosen".
    const auto id = (int) mRegistry.size() + 1;
    mRegistry.emplace_back (id, std::move (tickGetter));

    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isEnabled = true;
    item.action = _whileTheInstanceLives (mProcessorInterface, std::move (action));
    return item;
}

std::function<void()> QRVGlobalSettingsPopupMenuBase::_whileTheInstanceLives (QRVProcessorInterface* locator, std::function<void()> action)
{
    // The menu posts a chosen action to the message loop, and the instance may be destroyed before
    // it runs (a host thread takes the message thread between two messages): the action's locator
    // then dangles. The bus goes with the instance, so a weak reference to it tells.
    auto* bus = locator != nullptr ? dynamic_cast<QRVMessageManager*> (locator->getMessageManagerInterface()) : nullptr;
    // An empty action stays empty; wrapped, it would look callable and throw when invoked.
    if (bus == nullptr || action == nullptr)
        return action;

    return [instanceBus = juce::WeakReference<QRVMessageManager> (bus), action = std::move (action)]
    {
        if (instanceBus != nullptr)
            action();
    };
}

void QRVGlobalSettingsPopupMenuBase::postMessageTo (QRVProcessorInterface* locator, const juce::String& name, const juce::var& value1)
{
    if (locator == nullptr)
        return;
    if (auto* bus = locator->getMessageManagerInterface())
        bus->postMessage (name, value1);
}

void QRVGlobalSettingsPopupMenuBase::_setTicks (juce::PopupMenu& menu, const std::vector<int>& tickedIDs)
{
    // The iterator walks one level only, so sub-menus are reached by recursion. Ticks are cleared
    // as well as set: an item whose non-zero id is not in the list loses its tick, while an item
    // that opens a sub-menu keeps its own state.
    for (juce::PopupMenu::MenuItemIterator iterator (menu); iterator.next();)
    {
        auto& item = iterator.getItem();
        if (item.subMenu != nullptr)
            _setTicks (*item.subMenu, tickedIDs);
        else if (item.itemID != 0)
            item.isTicked = std::find (tickedIDs.begin(), tickedIDs.end(), item.itemID) != tickedIDs.end();
    }
}
