/*
 * Works windows on an X display as a user would: it sends pointer and key events through XTest,
 * finds windows, reads their bounds and pixels, and takes either side of a clipboard exchange.
 * get() opens one shared connection, on which the gestures and lookups run. Gestures are built
 * from small steps that end in _settle, which hands the event to the server and then runs the
 * message loop so that windows of this process can react. Lookups run under a ScopedErrorTrap,
 * since a window may vanish at any moment. The clipboard code uses separate connections, because
 * there it plays another program.
 */
#include "host/QRVXServerInput.h"

#include "support/QRVTestEnvironment.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <poll.h>
#include <thread>

#if TIRAVO_HAS_XTEST
 #include <X11/extensions/XTest.h>
#else
// Built without libXtst: the display is never opened for input (get() says why), so these are
// never called.
static int XTestQueryExtension (Display*, int*, int*, int*, int*) { return False; }
static int XTestFakeMotionEvent (Display*, int, int, int, unsigned long) { return 0; }
static int XTestFakeButtonEvent (Display*, unsigned int, Bool, unsigned long) { return 0; }
static int XTestFakeKeyEvent (Display*, unsigned int, Bool, unsigned long) { return 0; }
#endif

// Xlib's macros stay in this file: it is compiled on its own (SKIP_UNITY_BUILD_INCLUSION).

namespace
{
    Display* _display (void* display) { return static_cast<Display*> (display); }

    /** The atoms JUCE 7.0.5 sets on its windows by looking them up only: on a bare X server
        (Xvfb without a window manager) they do not exist yet and window creation fails. */
    void _createWindowManagerAtoms (Display* display)
    {
        // The last argument, False, makes the server create a name it does not know; True would
        // only look it up, which is the very case that fails.
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    // Searches depth first and tests a window before its children, returning the first visible
    // match or 0. XQueryTree lists siblings from the bottom of the stack up, so of two siblings
    // with the same name the lower one is found.
    Window _findNamed (Display* display, Window window, const juce::String& name)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
        {
            // JUCE writes WM_NAME as UTF8_STRING, which XFetchName does not return.
            XTextProperty windowName {};
            if (XGetWMName (display, window, &windowName) != 0 && windowName.value != nullptr)
            {
                // Format 8 means that nitems counts bytes, which is the length fromUTF8 expects. A
                // property of another format is never a match.
                const bool matches = windowName.format == 8
                                  && name == juce::String::fromUTF8 (reinterpret_cast<const char*> (windowName.value), (int) windowName.nitems);
                XFree (windowName.value);
                if (matches)
                    return window;
            }
        }

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int numChildren = 0;
        // Also the way out when the window closed after its parent listed it: that branch counts
        // as holding no match and the search goes on with the next sibling.
        if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return 0;

        Window found = 0;
        for (unsigned int i = 0; i < numChildren && found == 0; ++i)
            found = _findNamed (display, children[i], name);

        // The list is allocated by Xlib for each window visited and is null for a window without
        // children.
        if (children != nullptr)
            XFree (children);
        return found;
    }

    // isAncestor is true only for the window where the search starts, which must not match itself:
    // looking for 400 by 300 inside a window of just that size has to give the child. The
    // recursion passes false, so every descendant is tested.
    Window _findSized (Display* display, Window window, int width, int height, bool isAncestor)
    {
        XWindowAttributes attributes;
        if (! isAncestor && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable
            && attributes.width == width && attributes.height == height)
            return window;

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int numChildren = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return 0;

        Window found = 0;
        for (unsigned int i = 0; i < numChildren && found == 0; ++i)
            found = _findSized (display, children[i], width, height, false);

        if (children != nullptr)
            XFree (children);
        return found;
    }

    /** Xlib's default handler ends the process, and a window may go while it is looked at (a
        dialog that closes): such a request only fails. */
    int _ignoreError (Display*, XErrorEvent*) { return 0; }

    /** Keeps the ignoring handler for one group of requests, and waits for their errors inside. */
    class ScopedErrorTrap
    {
    public:
        // The handler belongs to the whole process, not to one connection, so while a trap lives,
        // errors from other displays are ignored too. Keep its scope as short as the requests it
        // guards.
        explicit ScopedErrorTrap (Display* display)
            : mDisplay (display), mPrevious (XSetErrorHandler (_ignoreError))
        {
        }

        ~ScopedErrorTrap()
        {
            // Requests are buffered and errors come back later. Without this wait, the error of a
            // request that has no reply, such as XSetInputFocus, could arrive after the previous
            // handler is back and end the process.
            XSync (mDisplay, False);
            XSetErrorHandler (mPrevious);
        }

    private:
        Display* mDisplay;
        XErrorHandler mPrevious;
    };

    /** Pause between the events of one gesture: long enough for the receiving event loop to
        see them apart, far below a double-click interval. */
    constexpr int eventGapMs = 30;
}

//==============================================================================
/** A clipboard owner as another program is one: a connection and a thread of its own, which
    answer each request for the CLIPBOARD until it goes. */
class QRVXServerInput::ClipboardOwner
{
public:
    // All set-up happens on the calling thread, and the serving thread starts last. From then
    // until the join in the destructor only that thread touches the connection, so Xlib needs no
    // locking here.
    explicit ClipboardOwner (const juce::String& text)
        : mText (text.toStdString()), mDisplay (XOpenDisplay (nullptr))
    {
        // Without a display no thread is started and nothing is offered; the destructor copes with
        // both.
        if (mDisplay == nullptr)
            return;

        // Never mapped, so never seen: a selection needs a window as its owner, and this one is
        // only that.
        mWindow = XCreateSimpleWindow (mDisplay, DefaultRootWindow (mDisplay), 0, 0, 1, 1, 0, 0, 0);
        mClipboard = XInternAtom (mDisplay, "CLIPBOARD", False);
        mUtf8 = XInternAtom (mDisplay, "UTF8_STRING", False);
        mTargets = XInternAtom (mDisplay, "TARGETS", False);
        XSetSelectionOwner (mDisplay, mClipboard, mWindow, CurrentTime);
        // Once the constructor returns, the server has processed the claim, so a paste sent right
        // afterwards over another connection finds this owner.
        XSync (mDisplay, False);
        mThread = std::thread ([this] { _serve(); });
    }

    ~ClipboardOwner()
    {
        // The order matters: the thread must have ended before its window and connection go. It
        // looks at the flag between events and waits 20 ms at most in poll, so the join is short.
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mDisplay != nullptr)
        {
            XDestroyWindow (mDisplay, mWindow);
            XCloseDisplay (mDisplay);
        }
    }

private:
    void _serve()
    {
        pollfd descriptor { ConnectionNumber (mDisplay), POLLIN, 0 };
        while (! mStop)
        {
            // XPending also counts events that Xlib has already read from the socket. Polling
            // without asking it first could wait on a quiet socket while a request lies in the
            // queue.
            if (XPending (mDisplay) == 0)
            {
                poll (&descriptor, 1, 20);
                continue;
            }

            XEvent event;
            XNextEvent (mDisplay, &event);
            // Other events, such as the notice that another program has taken the clipboard, are
            // read and dropped so that they do not pile up.
            if (event.type == SelectionRequest)
                _answer (event.xselectionrequest);
        }
    }

    void _answer (const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply {};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // None tells the requestor that the conversion was refused. It stays so for every target
        // that neither branch below handles.
        reply.property = None;

        // Old clients may leave the property out; the convention is then to use the target's atom
        // as the property's name.
        const auto property = request.property != None ? request.property : request.target;
        if (request.target == mUtf8 || request.target == XA_STRING)
        {
            XChangeProperty (mDisplay, request.requestor, property, request.target, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (mText.data()), (int) mText.size());
            reply.property = property;
        }
        else if (request.target == mTargets)
        {
            // Tells a requestor which forms it may ask for. With format 32 Xlib expects an array
            // of C longs, even where a long has 64 bits, and an Atom is one; the 3 counts
            // elements, not bytes.
            const Atom targets[] { mTargets, mUtf8, XA_STRING };
            XChangeProperty (mDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (targets), 3);
            reply.property = property;
        }

        // With an empty event mask the event goes to the client that created the requestor's
        // window, which is the one waiting for it.
        XSendEvent (mDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&reply));
        XFlush (mDisplay);
    }

    // Set before the thread starts and constant from then on, so the thread reads it without a
    // lock. Only mStop is written while the thread runs, hence the atomic.
    const std::string mText;
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    Atom mClipboard = None, mUtf8 = None, mTargets = None;
    std::atomic<bool> mStop { false };
    std::thread mThread;
};

// Returns the one shared instance, or null with the reason in whyNot. The result of the first call
// holds for the whole process: a display that could not be opened then is not tried again.
QRVXServerInput* QRVXServerInput::get (juce::String& whyNot)
{
    // The lambda runs in the first call only, so it writes its reason into that caller's string
    // alone.
    static const std::unique_ptr<QRVXServerInput> instance = [&whyNot]() -> std::unique_ptr<QRVXServerInput>
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
        {
            whyNot = "no X display (run the tests under xvfb-run)";
            return nullptr;
        }

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
        {
            XCloseDisplay (display);
            whyNot = TIRAVO_HAS_XTEST ? "the X server offers no XTest extension" : "the tests were built without libXtst (package libxtst-dev)";
            return nullptr;
        }

        // Has to come before the first JUCE window is created, so a test calls get() before it
        // opens one.
        _createWindowManagerAtoms (display);
        // A key is down for as long as the test holds it, however long a loaded machine takes
        // between the press and the release: the server repeats no key on its own.
        XAutoRepeatOff (display);
        XSync (display, False);
        return std::unique_ptr<QRVXServerInput> (new QRVXServerInput (display));
    }();

    // Reached by later calls after a failed first one, when the detailed reason went to the
    // earlier caller.
    if (instance == nullptr && whyNot.isEmpty())
        whyNot = "the X display could not be opened for input";
    return instance.get();
}

// Takes over the open connection, which the destructor closes.
QRVXServerInput::QRVXServerInput (void* display)
    : mDisplay (display)
{
}

QRVXServerInput::~QRVXServerInput()
{
    XCloseDisplay (_display (mDisplay));
}

//==============================================================================
void QRVXServerInput::moveTo (juce::Point<int> screenPosition)
{
    // Screen -1 stands for the screen the pointer is on already.
    XTestFakeMotionEvent (_display (mDisplay), -1, screenPosition.x, screenPosition.y, CurrentTime);
    _settle (eventGapMs);
}

// Differs from moveTo in that the message loop does not run: when this returns, the server has
// moved the pointer, but a window of this process has not yet handled the event.
void QRVXServerInput::moveToUnhandled (juce::Point<int> screenPosition)
{
    XTestFakeMotionEvent (_display (mDisplay), -1, screenPosition.x, screenPosition.y, CurrentTime);
    XSync (_display (mDisplay), False);
}

void QRVXServerInput::click (juce::Point<int> screenPosition)
{
    moveTo (screenPosition);
    _button (true);
    _button (false);
}

void QRVXServerInput::rightClick (juce::Point<int> screenPosition)
{
    moveTo (screenPosition);
    _button (true, 3);
    _button (false, 3);
}

void QRVXServerInput::doubleClick (juce::Point<int> screenPosition)
{
    // The server stamps each event with its own time as it takes it: sent together, the four are
    // milliseconds apart however long the receiving event loop takes over the first click (a
    // pause of the test's loop between them could make two single clicks of a double click).
    moveTo (screenPosition);
    auto* display = _display (mDisplay);
    for (int i = 0; i < 2; ++i)
    {
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
    }
    _settle (eventGapMs);
}

void QRVXServerInput::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    press (from, to, steps);
    release();
}

// Leaves the button held at the end point, so a test can look at the state in mid-drag; release()
// has to follow.
void QRVXServerInput::press (juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo (from);
    _button (true);
    // Multiplies before it divides, so rounding never adds up and the last step lands exactly on
    // the end point: 10 pixels in 4 steps go to 2, 5, 7 and 10. With 0 steps the button goes down
    // at the start and nothing moves.
    for (int step = 1; step <= steps; ++step)
        moveTo (from + (to - from) * step / steps);
}

void QRVXServerInput::release()
{
    _button (false);
}

// X reports a wheel as buttons: one press and release is one notch, and the enum's value is the
// button number.
void QRVXServerInput::wheel (juce::Point<int> screenPosition, Wheel direction)
{
    moveTo (screenPosition);
    _button (true, (unsigned int) direction);
    _button (false, (unsigned int) direction);
}

void QRVXServerInput::_button (bool down, unsigned int button)
{
    XTestFakeButtonEvent (_display (mDisplay), button, down ? True : False, CurrentTime);
    _settle (eventGapMs);
}

//==============================================================================
void QRVXServerInput::pressKeys (const juce::StringArray& keysymNames)
{
    // All keys go down in the given order and come up in reverse, so modifiers belong first: for
    // Control_L and v, Control is down before v and still down when v comes up.
    for (const auto& name : keysymNames)
        _key (name, true);
    for (int i = keysymNames.size(); --i >= 0;)
        _key (keysymNames[i], false);
}

// Meant for letters, digits and spaces: a letter or digit is its own keysym name, while a space
// has to be spelt out. A capital is typed as Shift with the lower-case key, so "A" becomes Shift_L
// and a.
void QRVXServerInput::typeText (const juce::String& text)
{
    for (const auto character : text)
    {
        if (character == ' ')
            pressKeys ({ "space" });
        else if (juce::CharacterFunctions::isUpperCase (character))
            pressKeys ({ "Shift_L", juce::String::charToString (juce::CharacterFunctions::toLowerCase (character)) });
        else
            pressKeys ({ juce::String::charToString (character) });
    }
}

void QRVXServerInput::_key (const juce::String& keysymName, bool down)
{
    auto* display = _display (mDisplay);
    const auto keysym = XStringToKeysym (keysymName.toRawUTF8());
    // Two things can give 0: a name that X does not know, and a keysym that no key of the present
    // layout produces.
    const auto keycode = keysym != NoSymbol ? XKeysymToKeycode (display, keysym) : 0;
    jassert (keycode != 0);
    XTestFakeKeyEvent (display, keycode, down ? True : False, CurrentTime);
    _settle (eventGapMs);
}

//==============================================================================
void QRVXServerInput::offerClipboardText (const juce::String& text)
{
    // The old owner is ended first, its thread joined and its connection closed, so two owners
    // never run side by side. The text stays on offer until the next call or until this object
    // goes.
    mClipboardOwner.reset();
    mClipboardOwner = std::make_unique<ClipboardOwner> (text);
}

juce::String QRVXServerInput::readClipboardText (int timeoutMs)
{
    // A connection of its own, as another program's: the answer comes to its window alone.
    auto* display = XOpenDisplay (nullptr);
    // An empty result has several causes: no display, no owner, a refusal, a timeout, or a
    // clipboard that holds empty text.
    if (display == nullptr)
        return {};

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const auto property = XInternAtom (display, "QRV_PASTE", False);
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
    // Asks the owner to write the text into our property; a SelectionNotify event tells when that
    // is done.
    XConvertSelection (display, XInternAtom (display, "CLIPBOARD", False), utf8, property, window, CurrentTime);
    XFlush (display);

    juce::String text;
    // The message loop has to run during the wait, because the clipboard's owner may be a window
    // of this same process, which can answer only from that loop.
    qrvRunMessageLoopUntil ([&]
    {
        XEvent event;
        if (! XCheckTypedWindowEvent (display, window, SelectionNotify, &event))
            return false;

        // None means that nobody owns the clipboard or that the owner refused. The wait ends all
        // the same, with the text left empty.
        if (event.xselection.property != None)
        {
            Atom type = None;
            int format = 0;
            unsigned long numItems = 0, bytesAfter = 0;
            unsigned char* data = nullptr;
            // The length is given in units of 4 bytes, so at most 65536 * 4 = 262144 bytes are
            // read. True deletes the property once it has been read to its end.
            if (XGetWindowProperty (display, window, property, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                                    &numItems, &bytesAfter, &data) == Success && data != nullptr)
            {
                if (format == 8)
                    text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) numItems);
                XFree (data);
            }
        }
        return true;
    }, timeoutMs);

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return text;
}

//==============================================================================
unsigned long QRVXServerInput::findWindowNamed (const juce::String& name) const
{
    auto* display = _display (mDisplay);
    const ScopedErrorTrap trap (display);
    return _findNamed (display, DefaultRootWindow (display), name);
}

// Returns 0 for an ancestor of 0, so the result of a failed search can be passed straight in.
unsigned long QRVXServerInput::findWindowSized (unsigned long ancestor, juce::Point<int> size) const
{
    auto* display = _display (mDisplay);
    const ScopedErrorTrap trap (display);
    return ancestor == 0 ? 0 : _findSized (display, (Window) ancestor, size.x, size.y, true);
}

juce::Rectangle<int> QRVXServerInput::getScreenBounds (unsigned long window) const
{
    auto* display = _display (mDisplay);
    const ScopedErrorTrap trap (display);
    XWindowAttributes attributes;
    // Empty bounds stand for no window, or for one that closed after it was found.
    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own (0, 0) to the root gives the place on the screen: 5, 20
    // inside a frame at 100, 100 is 105, 120.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

void QRVXServerInput::focus (unsigned long window)
{
    {
        // The inner scope ends the trap before _settle runs the message loop, so errors from the
        // application's own requests meet the usual handler. The server refuses the focus to a
        // window that is not viewable, and that refusal is what is ignored here.
        const ScopedErrorTrap trap (_display (mDisplay));
        XSetInputFocus (_display (mDisplay), window, RevertToParent, CurrentTime);
    }
    _settle (eventGapMs);
}

// Reads the root window, so the picture shows what is on the screen there, including any window
// that covers the one of interest. The area must not be empty and must lie wholly on the screen.
juce::Image QRVXServerInput::grab (juce::Rectangle<int> screenArea) const
{
    auto* display = _display (mDisplay);
    XSync (display, False);

    auto* xImage = XGetImage (display, DefaultRootWindow (display), screenArea.getX(), screenArea.getY(),
                              (unsigned int) screenArea.getWidth(), (unsigned int) screenArea.getHeight(), AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    // A 24-bit TrueColor screen (the tests' Xvfb): red, green and blue in the masks' bytes.
    juce::Image image (juce::Image::RGB, screenArea.getWidth(), screenArea.getHeight(), false);
    for (int y = 0; y < screenArea.getHeight(); ++y)
        for (int x = 0; x < screenArea.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (xImage, x, y);
            // Each mask picks one byte and the shift brings it down to 0..255: the pixel 0x336699
            // gives red 0x33, green 0x66 and blue 0x99. The shifts are fixed, so a screen with its
            // masks elsewhere would need others.
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & xImage->red_mask) >> 16),
                                                  (juce::uint8) ((pixel & xImage->green_mask) >> 8),
                                                  (juce::uint8) (pixel & xImage->blue_mask)));
        }

    // Frees the pixel data together with the structure, so nothing may read xImage after this.
    XDestroyImage (xImage);
    return image;
}

//==============================================================================
void QRVXServerInput::_settle (int milliseconds)
{
    // Sends what Xlib still buffers and waits until the server has processed it. The pause that
    // follows then starts after the event has happened, and the gap between two events is real.
    XSync (_display (mDisplay), False);
    qrvRunMessageLoopFor (milliseconds);
}
