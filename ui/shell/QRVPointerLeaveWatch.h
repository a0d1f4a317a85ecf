#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mends a pointer leave or entry that the window never heard of. Embedded in some hosts (GTK3
    hosts that embed through XEmbed, such as jalv.gtk3), the editor's X window misses the
    LeaveNotify after a drag or a quick exit: JUCE then still thinks the pointer is over a view,
    which keeps its hover look and its tooltip until the next click. It can miss the entry too:
    JUCE then places the pointer on no view, and the view under it shows no hover until the
    pointer moves again. A few times a second, while no button is down, this asks the X server
    where the pointer really is. When it has moved since the last round, lies outside the watched
    window and JUCE still places it on a view of that window, or when it lies on the window (and
    on none of the instance's own windows above it) and JUCE places it on no view, it hands the
    window a move to the real position, which gives the view its exit or its entry as the real
    crossing would. It takes no focus and sends nothing to the host.

    Message thread. */
class QRVPointerLeaveWatch : private juce::Timer
{
public:
    explicit QRVPointerLeaveWatch (juce::Component& windowContent);
    ~QRVPointerLeaveWatch() override;

    static constexpr int intervalMs = 100;

    /** One check now (the timer runs it too); true when it had to send a missed leave or entry. */
    bool checkNow();

private:
    void timerCallback() override;

    juce::Component& mContent;
    juce::Point<float> mLastPointer;
    bool mHasLastPointer = false;

    JUCE_DECLARE_NON_COPYABLE (QRVPointerLeaveWatch)
};
