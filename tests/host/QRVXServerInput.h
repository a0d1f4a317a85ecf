#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

/** The test display worked as a person at it would: pointer and keys go in through the X server's
    XTest extension, so each event reaches whichever window lies under the pointer (or holds the
    focus), whether JUCE made it in this test or in a hosted plug-in's own copy of JUCE; pictures
    come back from the screen itself.

    Between events it runs this thread's message loop for a moment: a hosted VST3 editor handles
    its X events on the host's message thread. Message thread. */
class QRVXServerInput
{
public:
    /** The display of $DISPLAY, or null when there is none or it lacks XTest; `whyNot` then says
        which. Creates the window-manager atoms that JUCE 7.0.5 looks up but never creates, and
        keeps its connection for the whole run (a bare X server forgets its atoms with its last
        client). */
    static QRVXServerInput* get (juce::String& whyNot);

    ~QRVXServerInput();

    //==============================================================================
    /** Moves the pointer to a point of the screen. */
    void moveTo (juce::Point<int> screenPosition);
    /** Moves the pointer and waits until the server has handled the move, the events it makes sent
        to their windows' programs, but lets no window of this process react: the message loop
        does not run. */
    void moveToUnhandled (juce::Point<int> screenPosition);
    /** Left button down and up at a point. */
    void click (juce::Point<int> screenPosition);
    /** Right button down and up at a point: a context menu's gesture. */
    void rightClick (juce::Point<int> screenPosition);
    /** Two left clicks at a point, quicker than any double-click interval. */
    void doubleClick (juce::Point<int> screenPosition);
    /** Left button down at `from`, moved in steps to `to`, up there. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 12);
    /** The first half of a drag: left button down at `from`, moved in steps to `to`, still held. */
    void press (juce::Point<int> from, juce::Point<int> to, int steps = 12);
    /** The left button up wherever the pointer is. */
    void release();

    /** The wheel's four directions as X numbers its buttons: 4 and 5 up and down, 6 and 7 left
        and right (a tilted wheel, a touchpad's horizontal scroll). */
    enum class Wheel : unsigned int
    {
        up = 4,
        down = 5,
        left = 6,
        right = 7
    };
    /** One step of the wheel at a point: its button down and up. */
    void wheel (juce::Point<int> screenPosition, Wheel direction);

    /** Presses keys named by their X keysym names ("Control_L", "z", "Return") in order and lets
        them go in reverse order: a chord such as Ctrl+Z. */
    void pressKeys (const juce::StringArray& keysymNames);
    /** Types letters, digits and spaces, holding Shift for capitals. */
    void typeText (const juce::String& text);

    //==============================================================================
    /** Another program's copy: a client of its own, on a thread of its own, owns the CLIPBOARD
        selection with `text` (as UTF8_STRING or STRING) and hands it to whoever asks, until the
        next offer or the end of the run. */
    void offerClipboardText (const juce::String& text);
    /** Another program's paste: the CLIPBOARD's text as UTF8_STRING, asked for by a client of its
        own while this thread's message loop runs; empty when no owner answers within `timeoutMs`. */
    juce::String readClipboardText (int timeoutMs);

    //==============================================================================
    /** The first viewable window whose WM_NAME is `name`, searched depth-first from the root; 0 for none. */
    unsigned long findWindowNamed (const juce::String& name) const;
    /** The first viewable window of exactly that size inside `ancestor` (itself excluded),
        searched depth-first; 0 for none: the view another program embeds in its own window. */
    unsigned long findWindowSized (unsigned long ancestor, juce::Point<int> size) const;
    /** The window's area on the screen (its border excluded). */
    juce::Rectangle<int> getScreenBounds (unsigned long window) const;
    /** Gives the keyboard focus to a window, as a window manager does when it is clicked. */
    void focus (unsigned long window);
    /** The screen's pixels in that area, as the X server holds them now. */
    juce::Image grab (juce::Rectangle<int> screenArea) const;

private:
    explicit QRVXServerInput (void* display);

    /** Button 1 (left), 3 (right), 4 and 5 (wheel up and down), 6 and 7 (wheel left and right). */
    void _button (bool down, unsigned int button = 1);
    void _key (const juce::String& keysymName, bool down);
    /** Sends what is queued, waits until the server has handled it, then lets the windows react. */
    void _settle (int milliseconds);

    void* mDisplay = nullptr;
    class ClipboardOwner;
    std::unique_ptr<ClipboardOwner> mClipboardOwner;

    JUCE_DECLARE_NON_COPYABLE (QRVXServerInput)
};
