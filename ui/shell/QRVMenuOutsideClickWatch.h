#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Ends the open menus when a button goes down outside every window of the plug-in. Embedded in a
    host, a click on the host's own window reaches no window of the plug-in's JUCE, and JUCE's
    menus look for it only once the pointer has been over them: a menu opened beside the pointer
    (every context menu, a dropdown's list) stayed open over the host until the user moved into
    it. While a menu is open, this asks the X server a few dozen times a second whether a button
    is down, and where the pointer is, as JUCE's menus do; a press that JUCE sees itself (on one
    of its windows) is left to JUCE, and so is the press that opened the menu. A press shorter
    than the interval can pass unseen, as it can by JUCE's own look. Message thread. */
class QRVMenuOutsideClickWatch : private juce::Timer
{
public:
    QRVMenuOutsideClickWatch();
    ~QRVMenuOutsideClickWatch() override;

    static constexpr int intervalMs = 20;

    /** One check now (the timer runs it too); true when it ended the open menus. */
    bool checkNow();

private:
    void timerCallback() override;

    /** Whether the buttons were seen up since the menus opened: only a later press ends them. */
    bool mButtonsUpSinceMenuOpened = false;

    JUCE_DECLARE_NON_COPYABLE (QRVMenuOutsideClickWatch)
};
