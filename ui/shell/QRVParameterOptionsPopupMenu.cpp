/*
 * Offers a reset and, for a lockable control, a lock switch for one parameter, and carries out the
 * choice. The constructor fixes the items and the lock label from the state at that moment.
 * Showing the menu returns at once; its callback later passes the result on to the reset or the
 * lock flip. The lock itself is a property in the session's value tree.
 */
#include "ui/shell/QRVParameterOptionsPopupMenu.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVSessionInfoDefines.h"
#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/bases/QRVParameterControlBase.h"

#include <memory>

namespace
{
    QRVSessionInfo* sessionOf (const QRVParameterControlBase& control)
    {
        auto* locator = control.getParameterProcessorInterface();
        return locator != nullptr ? locator->getSessionInfo() : nullptr;
    }
}

QRVParameterOptionsPopupMenu::QRVParameterOptionsPopupMenu (QRVParameterControlBase* control, bool isKnobOrSlider)
    : mParameterIndex (control != nullptr ? control->getParameterIndex() : -1),
      mControl (control)
{
    juce::ignoreUnused (isKnobOrSlider);
    addItem (resetItemID, "Reset");

    // Without a control the menu holds only "Reset", and showAt refuses to open it.
    if (mControl == nullptr || ! mControl->mIsLockable)
        return;

    const auto* session = sessionOf (*mControl);
    // Without a session the parameter counts as unlocked and the label reads "Lock".
    const bool locked = session != nullptr && session->isParameterLocked (_getParameterID (mParameterIndex));
    addItem (lockItemID, locked ? "Unlock" : "Lock");
}

void QRVParameterOptionsPopupMenu::showAt (juce::Component* component, const juce::MouseEvent& event)
{
    if (component == nullptr || mControl == nullptr)
        return;

    // An invisible anchor at the click, so the menu opens where the user clicked.
    auto anchor = std::make_shared<juce::Component>();
    // The event may come from a child, so its position is converted: (5, 4) in a child placed at
    // (20, 10) becomes (25, 14).
    const auto position = event.getEventRelativeTo (component).getPosition();
    anchor->setBounds (position.x, position.y, 0, 0);
    component->addChildComponent (anchor.get());

    // The control is a component in every use; its safe pointer tells whether it still exists
    // when the choice arrives.
    juce::Component::SafePointer<juce::Component> controlComponent (dynamic_cast<juce::Component*> (mControl));
    juce::Component::SafePointer<juce::Component> clicked (component);
    auto* control = mControl;

    // The callback captures copies and never the menu, which may have left the caller's stack by
    // then. Its share in the anchor keeps that component alive while the menu is open.
    showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor.get()),
                   [anchor, clicked, controlComponent, control] (int result)
                   {
                       // Done before the checks, so the anchor is also removed when the menu is
                       // dismissed. If the clicked component has gone, the anchor has no parent
                       // left.
                       if (auto* parent = anchor->getParentComponent())
                           parent->removeChildComponent (anchor.get());

                       // The raw control pointer may be used only after this test; a control that
                       // is not a component fails it too, and its choice is dropped.
                       if (clicked == nullptr || controlComponent == nullptr)
                           return;
                       performChoice (result, *control);
                   });
}

void QRVParameterOptionsPopupMenu::performChoice (int result, QRVParameterControlBase& control)
{
    if (result == resetItemID)
        _reset (control);
    else if (result == lockItemID)
        _toggleLock (control);
}

//==============================================================================
juce::String QRVParameterOptionsPopupMenu::_getParameterID (int parameterIndex)
{
    return QRVParameters::StringID[parameterIndex];
}

void QRVParameterOptionsPopupMenu::_reset (QRVParameterControlBase& control)
{
    auto* parameter = control.getParameter();
    if (! control.isListeningToParameter() || parameter == nullptr)
        return;

    // One gesture, so that the host records the reset as one edit.
    const auto value = parameter->getDefaultValue();
    parameter->beginChangeGesture();
    // Setting the value does not by itself tell the listeners, so the next call does, still inside
    // the gesture.
    parameter->setValue (value);
    parameter->sendValueChangedMessageToListeners (value);
    parameter->endChangeGesture();
}

void QRVParameterOptionsPopupMenu::_toggleLock (QRVParameterControlBase& control)
{
    auto* locator = control.getParameterProcessorInterface();
    auto* session = sessionOf (control);
    auto* parameters = locator != nullptr ? locator->getParameterManagerInterface() : nullptr;
    const auto id = _getParameterID (control.getParameterIndex());
    // An empty id is not looked up and ends in the warning below.
    auto* parameter = parameters != nullptr && id.isNotEmpty() ? parameters->getParameterForIdString (id) : nullptr;

    // A lock is kept only for a parameter that exists: anything else would be saved with the
    // session and never read.
    if (session == nullptr || parameter == nullptr)
    {
        if (locator != nullptr)
            locator->getLogStream() << QRVLog::warn << "parameter options: no parameter to lock at index " << control.getParameterIndex();
        return;
    }

    // Read again now: if the lock changed while the menu was open, the choice flips the current
    // state, whatever the label said.
    const bool locked = session->isParameterLocked (id);
    // Unlocking stores false and keeps the property. The null undo manager leaves the change out
    // of any undo history.
    session->mSessionValueTree.setProperty (QRVSessionInfoDefines::ParameterLockPrefix + id, ! locked, nullptr);
    // Sent after the property is written, so a listener that asks the session sees the new state.
    parameter->sendLockStateChangedMessage();

    // A control that is not a component skips only the repaint; its lock is already stored.
    if (auto* component = dynamic_cast<juce::Component*> (&control))
    {
        for (auto* child : component->getChildren())
            child->repaint();
        component->repaint();
    }
}
