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
