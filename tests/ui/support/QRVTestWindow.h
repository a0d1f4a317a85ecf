#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A real top-level window on the test display (Xvfb) showing one component, with mouse clicks
    delivered through the window's peer as the windowing system would. Message thread. */
class QRVTestWindow
{
public:
    /** Puts `content` on the desktop at its present size; it must outlive the window. */
    explicit QRVTestWindow (juce::Component& content);
    ~QRVTestWindow();

    /** JUCE looks the window system's atoms up once, when its desktop is first made: a window
        made before any view creates them on a bare X server. Once per process; later calls do
        nothing. */
    static void prepareWindowSystem();

    /** Left button down and up at a point of the content. */
    void click (juce::Point<float> position);

    /** The content as it paints now, at one pixel per unit. */
    juce::Image snapshot() const;

private:
    void _send (juce::Point<float> position, juce::ModifierKeys modifiers);

    juce::Component& mContent;
    juce::int64 mTime = 0;

    JUCE_DECLARE_NON_COPYABLE (QRVTestWindow)
};
