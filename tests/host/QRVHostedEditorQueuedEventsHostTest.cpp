#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedEditorScale.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVXServerInput.h"

#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <string>
#include <vector>

// The built VST3's editor in JUCE's VST3 hosting, which lends the plug-in its run loop: the plug-in's
// copy of JUCE handles its X events on the host's message thread, when the host's loop finds the
// plug-in's X connection readable. A timer of the plug-in that asks the X server where the pointer
// is (JUCE's and the editor's pointer watches do so several times a second) reads the pointer
// events that came before the reply into Xlib's queue, where no readable connection announces
// them. Here the host's loop wakes for the plug-in's messages alone while a pointer move waits
// on the connection, as a loop does when the move arrives just after it has looked, until the
// plug-in has read the move; then the loop runs as ever, the pointer held still: the editor must
// handle the move at once, not with the next X event, which may never come.

namespace QRVHostedEditorQueuedEventsHostTest
{
namespace
{

/** A place on the equaliser graph of the 746 x 431 main view, at scale 1. */
const juce::Point<int> graphSpot { 300, 150 };
/** The preset bar's save button in the same view, and the area its hover look changes. */
const juce::Point<int> saveButton { 492 + 12, 2 + 12 };
const juce::Rectangle<int> saveButtonArea { 488, 0, 32, 30 };

/** The descriptors that this process's run loop watches, the X server's connections among them
    or not. */
std::vector<int> watchedDescriptors (bool xConnections)
{
    std::vector<int> result;
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        sockaddr_un address {};
        socklen_t length = sizeof (address);
        const auto isX = ::getpeername (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0
                         && length > sizeof (sa_family_t)
                         && std::string (address.sun_path + 1, length - sizeof (sa_family_t) - 1).find (".X11-unix") != std::string::npos;
        if (isX == xConnections)
            result.push_back (fd);
    }
    return result;
}

/** The bytes that wait on a connection, unread by anyone. */
int bytesWaiting (int fd)
{
    int bytes = 0;
    return ::ioctl (fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

/** The host's editor in a frame of its own on the desktop. */
struct FramedEditor
{
    explicit FramedEditor (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        // Room for the editor dragged larger.
        frame.setBounds (40, 40, editor->getWidth() + 200, editor->getHeight() + 120);
        frame.addAndMakeVisible (*editor);
        window = std::make_unique<QRVTestWindow> (frame);
    }

    ~FramedEditor()
    {
        editor.reset();
        window.reset();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component frame;
    std::unique_ptr<QRVTestWindow> window;
};

TEST (HostedEditorQueuedEvents, APointerMoveThatATimerReadIntoXlibsQueueReachesTheEditorAtOnce)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const QRVTemporaryDataHome dataHome;
    ASSERT_TRUE (qrvStoreEditorScale (1.0));
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    // The plug-in's descriptors join the host's loop with the editor.
    const auto hostX = watchedDescriptors (true);
    const auto hostMessages = watchedDescriptors (false);
    FramedEditor hosted (*plugin);
    ASSERT_NE (hosted.editor, nullptr);
    std::vector<int> pluginX, pluginMessages;
    for (const auto fd : watchedDescriptors (true))
        if (std::find (hostX.begin(), hostX.end(), fd) == hostX.end())
            pluginX.push_back (fd);
    for (const auto fd : watchedDescriptors (false))
        if (std::find (hostMessages.begin(), hostMessages.end(), fd) == hostMessages.end())
            pluginMessages.push_back (fd);
    ASSERT_EQ (pluginX.size(), 1u) << "the plug-in's X connection is not in the host's loop";
    ASSERT_FALSE (pluginMessages.empty()) << "the plug-in's message queue is not in the host's loop";

    const auto bounds = hosted.editor->getScreenBounds();
    const auto buttonPicture = [&] { return x->grab (saveButtonArea + bounds.getPosition()); };

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        // The pointer on the graph, and the button as it looks without it.
        x->moveTo (bounds.getPosition() + graphSpot);
        juce::Image atRest;
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
        {
            const auto previous = atRest;
            qrvRunMessageLoopFor (200);
            atRest = buttonPicture();
            return previous.isValid() && QRVViewTestSupport::identical (previous, atRest);
        }, qrvHangGuardMs)) << "the editor never came to rest";

        // The move onto the button waits on the plug-in's connection while the host's loop serves
        // the plug-in's messages only, until a timer of the plug-in has read the move.
        x->moveToUnhandled (bounds.getPosition() + saveButton);
        ASSERT_GT (bytesWaiting (pluginX[0]), 0) << "the move never reached the plug-in's connection";
        const auto start = juce::Time::getMillisecondCounter();
        while (bytesWaiting (pluginX[0]) > 0 && juce::Time::getMillisecondCounter() - start < (juce::uint32) qrvHangGuardMs)
        {
            juce::Thread::sleep (10);
            for (const auto fd : pluginMessages)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
        }
        ASSERT_EQ (bytesWaiting (pluginX[0]), 0) << "no timer of the plug-in read its connection";

        ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
        {
            return QRVViewTestSupport::largestDifference (buttonPicture(), atRest) > 40;
        }, qrvHangGuardMs)) << "the editor never showed the button's hover look";
    }
}

TEST (HostedEditorQueuedEvents, TheEditorsCornerDraggedLargerResizesTheHostsEditor)
{
    // The host confirms each new size within the plug-in's handling of the drag's moves, which
    // dispatches no X event of its own there.
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const QRVTemporaryDataHome dataHome;
    ASSERT_TRUE (qrvStoreEditorScale (1.0));
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    FramedEditor hosted (*plugin);
    ASSERT_NE (hosted.editor, nullptr);
    auto& editor = *hosted.editor;
    const auto before = editor.getBounds();
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
    {
        x->moveTo (editor.getScreenBounds().getCentre());
        return QRVHostedEditorPicture::showsPresetBarSeparators (x->grab (editor.getScreenBounds()));
    }, qrvHangGuardMs)) << "the hosted editor never painted";

    const auto corner = editor.getScreenBounds().getBottomRight() - juce::Point<int> (4, 4);
    x->drag (corner, corner + juce::Point<int> (96, 60));
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return editor.getWidth() > before.getWidth() + 40; }, qrvHangGuardMs))
        << "the host's editor kept " << editor.getWidth() << " x " << editor.getHeight();
    // The editor keeps its aspect ratio.
    EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), (double) before.getWidth() / before.getHeight(), 0.01);
}

} // namespace
} // namespace QRVHostedEditorQueuedEventsHostTest
