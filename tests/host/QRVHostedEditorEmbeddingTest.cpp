#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVTestWindow.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

// Xlib's macros stay in this file: it is compiled on its own (SKIP_UNITY_BUILD_INCLUSION).

// JUCE's embedding of a foreign X window, as its VST3 and LV2 hosting embed a plug-in's editor.

namespace QRVHostedEditorEmbeddingTest
{
namespace
{

constexpr int closingWidth = 500;

/** A host's frame around an embedded editor: the embedding fills it, and a frame made
    `closingWidth` wide closes the embedding, in the middle of handling the X events. */
struct Frame : juce::Component
{
    void resized() override
    {
        if (getWidth() >= closingWidth)
            embedding.reset();
        else if (embedding != nullptr)
            embedding->setBounds (getLocalBounds());
    }

    std::unique_ptr<juce::XEmbedComponent> embedding;
};

bool isEmbedded (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree (children);
    return parent != root;
}

TEST (HostedEditorEmbedding, AnEditorThatResizesItselfAsTheEmbeddingClosesLeavesNothingToRunOnFreedMemory)
{
    // In one batch of X events the editor resizes itself and the frame closes the embedding. JUCE
    // lays an embedding that does not follow its editor's size out again in a message of its own,
    // which runs after the batch, on the embedding that is gone by then. AddressSanitizer reports
    // that read; an ordinary build mostly crashes on it.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no X display";
    QRVTestWindow::prepareWindowSystem();

    const Window editor = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 300, 150, 0, 0, 0);
    XSync (display, False);

    {
        Frame frame;
        frame.embedding = std::make_unique<juce::XEmbedComponent> (editor, false, false);
        frame.addAndMakeVisible (*frame.embedding);
        frame.setSize (300, 150);
        QRVTestWindow window (frame);
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return isEmbedded (display, editor); }))
            << "the frame never took the editor in";
        qrvRunMessageLoopFor (100);

        XResizeWindow (display, editor, 320, 160);
        XResizeWindow (display, (Window) frame.getPeer()->getNativeHandle(), closingWidth, 150);
        XSync (display, False);

        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return frame.embedding == nullptr; }))
            << "the frame never closed the embedding";
        // The message posted for the editor's resize runs here.
        qrvRunMessageLoopFor (200);
        EXPECT_FALSE (isEmbedded (display, editor)) << "the closed embedding gave the editor back";
    }

    XDestroyWindow (display, editor);
    XCloseDisplay (display);
}

} // namespace
} // namespace QRVHostedEditorEmbeddingTest
