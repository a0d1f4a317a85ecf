#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Xlib's headers come after gtest's, whose names its macros (None, Bool) would replace.
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

// Xlib's macros stay in this file: it is compiled on its own (SKIP_UNITY_BUILD_INCLUSION).

namespace QRVXWindowAtomsHostTest
{
namespace
{

// JUCE's window system, as the build compiles it, asks the X server for the atoms it names in two
// exchanges. Each atom must still be the one the server gives for its name, asked on a connection
// of this test's own, one name at a time.

struct NamedAtom
{
    const char* name;
    Atom value;
};

TEST (XWindowAtoms, EveryAtomIsTheOneTheServerGivesForItsName)
{
    const auto& atoms = juce::XWindowSystem::getInstance()->getAtoms();
    Display* const display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    // Asked only if they exist: on a server without a window manager some do not (None), and
    // another client may make one afterwards.
    const NamedAtom existing[] = {
        { "WM_PROTOCOLS", atoms.protocols },
        { "WM_TAKE_FOCUS", atoms.protocolList[juce::XWindowSystemUtilities::Atoms::TAKE_FOCUS] },
        { "WM_DELETE_WINDOW", atoms.protocolList[juce::XWindowSystemUtilities::Atoms::DELETE_WINDOW] },
        { "_NET_WM_PING", atoms.protocolList[juce::XWindowSystemUtilities::Atoms::PING] },
        { "WM_CHANGE_STATE", atoms.changeState },
        { "WM_STATE", atoms.state },
        { "_NET_WM_WINDOW_TYPE", atoms.windowType },
        { "_NET_WM_STATE", atoms.windowState },
        { "_NET_WM_STATE_HIDDEN", atoms.windowStateHidden },
    };

    for (const auto& atom : existing)
    {
        if (atom.value == None)
            continue;
        EXPECT_EQ (atom.value, XInternAtom (display, atom.name, True)) << atom.name;
    }

    const NamedAtom created[] = {
        { "_NET_WM_USER_TIME", atoms.userTime },
        { "_NET_ACTIVE_WINDOW", atoms.activeWin },
        { "_NET_WM_PID", atoms.pid },
        { "XdndAware", atoms.XdndAware },
        { "XdndEnter", atoms.XdndEnter },
        { "XdndLeave", atoms.XdndLeave },
        { "XdndPosition", atoms.XdndPosition },
        { "XdndStatus", atoms.XdndStatus },
        { "XdndDrop", atoms.XdndDrop },
        { "XdndFinished", atoms.XdndFinished },
        { "XdndSelection", atoms.XdndSelection },
        { "XdndTypeList", atoms.XdndTypeList },
        { "XdndActionList", atoms.XdndActionList },
        { "XdndActionCopy", atoms.XdndActionCopy },
        { "XdndActionPrivate", atoms.XdndActionPrivate },
        { "XdndActionDescription", atoms.XdndActionDescription },
        { "_XEMBED", atoms.XembedMsgType },
        { "_XEMBED_INFO", atoms.XembedInfo },
        { "UTF8_STRING", atoms.allowedMimeTypes[0] },
        { "text/plain;charset=utf-8", atoms.allowedMimeTypes[1] },
        { "text/plain", atoms.allowedMimeTypes[2] },
        { "text/uri-list", atoms.allowedMimeTypes[3] },
        { "XdndActionMove", atoms.allowedActions[0] },
        { "XdndActionCopy", atoms.allowedActions[1] },
        { "XdndActionLink", atoms.allowedActions[2] },
        { "XdndActionAsk", atoms.allowedActions[3] },
        { "XdndActionPrivate", atoms.allowedActions[4] },
        { "UTF8_STRING", atoms.utf8String },
        { "CLIPBOARD", atoms.clipboard },
        { "TARGETS", atoms.targets },
    };

    for (const auto& atom : created)
    {
        EXPECT_NE (atom.value, (Atom) None) << atom.name;
        EXPECT_EQ (atom.value, XInternAtom (display, atom.name, True)) << atom.name;
    }

    XCloseDisplay (display);
}

} // namespace
} // namespace QRVXWindowAtomsHostTest
