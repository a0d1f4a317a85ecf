#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVMessageListener.h"
#include "ui/widgets/drawing/QRVComponentShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The base of nearly every view: a JUCE component that knows its instance (the locator), listens
    on the message bus, owns a drop shadow that sits behind it in its parent (off until switched
    on) and can have a per-frame callback.

    The per-frame callback follows the display's refresh, thinned to the machine-wide frame rate:
    a refresh calls onVBlankCallback when more than the frame interval less 2 ms has passed since
    the last call, by the clock, whatever the refresh rate (under Xvfb JUCE refreshes at 100 Hz).

    Message thread only. */
class QRVComponent : public juce::Component,
                     protected QRVProcessorAccess,
                     public QRVMessageListener
{
public:
    explicit QRVComponent (QRVProcessorInterface* processorInterface);
    ~QRVComponent() override;

    /** Drawn at 0.75 opacity while it or a parent is disabled, else at 1.0. */
    void enablementChanged() override;

    /** Called at most once per frame interval while switched on and on screen. Empty here. */
    virtual void onVBlankCallback() {}
    /** Switches the per-frame callback on or off; the same state again does nothing. */
    void setCallVBlankCallback (bool shouldCall);
    bool isCallingVBlankCallback() const noexcept { return mCallsVBlankCallback; }

    /** The component's bounds in the coordinates of its editor: position and size alike go
        through every transform between the two (the editor's scale included). Empty at (0, 0)
        outside an editor. */
    juce::Rectangle<float> getBoundsRelativeToEditor() const;

    /** The component's shadow, attached to it; owners and subclasses switch it on and choose its
        mode. */
    std::unique_ptr<QRVComponentShadow> mComponentShadow;

private:
    void _paceFrame();

    std::unique_ptr<juce::VBlankAttachment> mVBlankAttachment;
    bool mCallsVBlankCallback = false;
    /** Time of the last onVBlankCallback by the high-resolution millisecond counter. */
    double mLastCallbackTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVComponent)
};
