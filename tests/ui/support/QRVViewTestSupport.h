#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse gestures beyond a plain left click, delivered through the peer of the window that holds
    the component (a QRVTestWindow) as the window system delivers them, and a colour comparison
    for pixels read back from pictures. Message thread. */
namespace QRVViewTestSupport
{
    /** Whether a press continues the previous one as a multiple click (same place, within the
        double-click time) or stands alone. */
    enum class ClickCount
    {
        single,
        continuesPrevious
    };

    /** A press at a point of the component with the buttons and keys of `modifiers` (for example
        left button and ctrl), then the release. */
    void click (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers,
                ClickCount count = ClickCount::single);
    /** A drag in three steps: the press (buttons and keys of `modifiers`), moves with the button
        held (keys may change between moves, as the keyboard reports them), and the release. */
    void press (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers);
    void dragTo (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers);
    void release (juce::Component& component, juce::Point<int> position);
    /** One wheel step over a point of the component; a sideways one with `deltaX`. */
    void wheel (juce::Component& component, juce::Point<int> position, float deltaY, float deltaX = 0.0f);

    /** The pointer over a point of the component, no button held. */
    void moveTo (juce::Component& component, juce::Point<int> position);
    /** The pointer out of the component's window. */
    void moveAway (juce::Component& component);

    /** The largest difference between two colours in any of their four channels. */
    int channelDistance (juce::Colour a, juce::Colour b);
    /** The largest channelDistance between two pictures of one size, pixel by pixel. */
    int largestDifference (const juce::Image& a, const juce::Image& b);
    /** Whether two pictures have the same size and the same pixels. */
    bool identical (const juce::Image& a, const juce::Image& b);
}
