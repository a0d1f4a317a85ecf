#pragma once

#include <juce_graphics/juce_graphics.h>

/** The pixels of a mapped X window as the X server holds them now, its child windows included
    (an embedded plug-in view among them). An invalid image when the window cannot be read. */
juce::Image qrvReadWindowPixels (void* nativeWindowHandle);

/** Takes the keyboard focus away from every window of the process (to none), as when the user
    works in another application: JUCE then no longer counts the process as in the foreground. */
void qrvDropKeyboardFocus();

/** Gives the keyboard focus back to whichever window lies under the pointer, as a bare X server
    starts out: what a test that dropped the focus leaves for the next ones. */
void qrvLetKeyboardFocusFollowThePointer();

/** Sets a window's WM_STATE as a window manager does when it minimises the window (iconic) or
    shows it again (normal), from a connection of its own; the window hears of it by a
    PropertyNotify. */
void qrvSetWindowManagerState (void* nativeWindowHandle, bool iconic);
