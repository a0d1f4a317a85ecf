#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QRVParameterControlBase;
class QRVProcessorInterface;

/** The context menu of a control bound to a host parameter: "Reset" returns the parameter to its
    default, "Lock" / "Unlock" (for lockable controls) flips its lock for the session.

    A control builds it on the stack in its mouse-down and calls showAt. The menu opens
    asynchronously (modal loops are off): the choice is carried out later, on the message thread,
    and only while the clicked component still exists; it looks the parameter up again then, so a
    control that lost its parameter meanwhile changes nothing. */
class QRVParameterOptionsPopupMenu : public juce::PopupMenu
{
public:
    enum ItemIDs
    {
        resetItemID = 2,
        lockItemID = 3
    };

    /** `isKnobOrSlider`: true from the knob container and the read-out slider, false from the
        dropdown; the items do not depend on it. */
    QRVParameterOptionsPopupMenu (QRVParameterControlBase* control, bool isKnobOrSlider);

    /** Opens the menu at the event's position inside the component; returns at once. */
    void showAt (juce::Component* component, const juce::MouseEvent& event);

    /** Carries out a chosen item for the control; 0 (dismissed) and unknown ids change nothing.
        Message thread. */
    static void performChoice (int result, QRVParameterControlBase& control);

private:
    static juce::String _getParameterID (int parameterIndex);
    static void _reset (QRVParameterControlBase& control);
    static void _toggleLock (QRVParameterControlBase& control);

    const int mParameterIndex;
    QRVParameterControlBase* const mControl;
};
