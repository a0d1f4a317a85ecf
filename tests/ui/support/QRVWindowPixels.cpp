#include "ui/support/QRVWindowPixels.h"

// Xlib's macros (None, Bool, Status, ...) stay inside this file: it keeps a translation unit of its
// own in the unity build.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    /** The process has no X error handler of its own (JUCE installs one only in applications),
        and Xlib's default ends the process: a window that went meanwhile must fail the read only. */
    int ignoreError (Display*, XErrorEvent*)
    {
        return 0;
    }
}

juce::Image qrvReadWindowPixels (void* nativeWindowHandle)
{
    static Display* const display = XOpenDisplay (nullptr);
    if (display == nullptr || nativeWindowHandle == nullptr)
        return {};

    const auto window = (Window) (juce::pointer_sized_uint) nativeWindowHandle;
    const auto previousHandler = XSetErrorHandler (ignoreError);
    XSync (display, False);

    XWindowAttributes attributes {};
    XImage* image = nullptr;
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
        image = XGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap);

    XSync (display, False);
    XSetErrorHandler (previousHandler);

    if (image == nullptr)
        return {};

    juce::Image pixels (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            pixels.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                                   (juce::uint8) (pixel & 0xff)));
        }

    XDestroyImage (image);
    return pixels;
}

void qrvDropKeyboardFocus()
{
    static Display* const display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    XSetInputFocus (display, None, RevertToNone, CurrentTime);
    XSync (display, False);
}

void qrvLetKeyboardFocusFollowThePointer()
{
    static Display* const display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync (display, False);
}

void qrvSetWindowManagerState (void* nativeWindowHandle, bool iconic)
{
    static Display* const display = XOpenDisplay (nullptr);
    if (display == nullptr || nativeWindowHandle == nullptr)
        return;

    const auto window = (Window) (juce::pointer_sized_uint) nativeWindowHandle;
    const auto state = XInternAtom (display, "WM_STATE", False);
    const long data[2] { iconic ? IconicState : NormalState, (long) None };
    XChangeProperty (display, window, state, state, 32, PropModeReplace, (const unsigned char*) data, 2);
    XSync (display, False);
}
