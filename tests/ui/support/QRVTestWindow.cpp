#include "QRVTestWindow.h"

// The three Xlib calls used below, declared here rather than through <X11/Xlib.h>, whose macros
// (None, Bool, Status, ...) would leak into whatever is compiled after this file.
extern "C"
{
    struct _XDisplay;
    _XDisplay* XOpenDisplay (const char* displayName);
    unsigned long XInternAtom (_XDisplay* display, const char* atomName, int onlyIfExists);
    int XSync (_XDisplay* display, int discard);
}

namespace
{
    /** JUCE 7.0.5 sets its windows' WM_PROTOCOLS by an atom it only looks up, never creates: on a
        bare X server (Xvfb without a window manager) the atom does not exist yet, and creating
        the window fails with BadAtom. Create the window-manager atoms JUCE looks up, on a
        connection kept open for the whole run (an X server that loses its last client forgets
        its atoms). */
    void ensureWindowManagerAtoms()
    {
        static _XDisplay* const display = [] {
            auto* connection = XOpenDisplay (nullptr);

            if (connection != nullptr)
                for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                          "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE" })
                    XInternAtom (connection, name, 0);

            if (connection != nullptr)
                XSync (connection, 0);

            return connection;
        }();

        juce::ignoreUnused (display);
    }
}

QRVTestWindow::QRVTestWindow (juce::Component& content)
    : mContent (content)
{
    ensureWindowManagerAtoms();
    mContent.addToDesktop (0);
    mContent.setVisible (true);
    mTime = juce::Time::currentTimeMillis();
}

QRVTestWindow::~QRVTestWindow()
{
    mContent.removeFromDesktop();
}

void QRVTestWindow::click (juce::Point<float> position)
{
    _send (position, juce::ModifierKeys());
    _send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    _send (position, juce::ModifierKeys());
}

void QRVTestWindow::_send (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    auto* peer = mContent.getPeer();
    jassert (peer != nullptr);

    // Far enough apart that no two presses count as a double click.
    mTime += 1000;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, mTime);
}

juce::Image QRVTestWindow::snapshot() const
{
    return mContent.createComponentSnapshot (mContent.getLocalBounds(), true, 1.0f);
}

void QRVTestWindow::prepareWindowSystem()
{
    static const bool ready = []
    {
        juce::Component placeholder;
        placeholder.setSize (1, 1);
        const QRVTestWindow window (placeholder);
        return true;
    }();
    juce::ignoreUnused (ready);
}
