#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedEditorScale.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVXServerInput.h"

#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"

#include <gtest/gtest.h>

// The filter menu of the built plug-in's editor in JUCE's VST3 and LV2 hosting, worked through the
// X server: a right click on a filter point opens it at the pointer, at the editor's scale, and
// Escape, a click on the host's own window or the editor's closing by the host ends it.

namespace QRVHostedEditorMenuHostTest
{
namespace
{

/** A place on the equaliser graph of the 746 x 431 main view, at scale 1, away from every other view. */
const juce::Point<int> graphSpot { 300, 150 };

/** The instance's editor in a top-level window of the host, with a title bar of the host's own
    above it, painted on the screen. */
class EditorWindow
{
public:
    EditorWindow (juce::AudioPluginInstance& plugin, QRVXServerInput& x)
        : mEditor (plugin.createEditorIfNeeded()),
          mWindow ("Tiravo menus", juce::Colours::black, 0)
    {
        if (mEditor == nullptr)
            return;

        mWindow.setUsingNativeTitleBar (false);
        mWindow.setTitleBarHeight (30);
        mWindow.setContentNonOwned (mEditor.get(), true);
        mWindow.setTopLeftPosition (40, 40);
        mWindow.setVisible (true);

        int step = 0;
        mPainted = qrvRunMessageLoopUntil ([&]
        {
            x.moveTo (mEditor->getScreenBounds().getCentre() + juce::Point<int> (step++ % 2, 0));
            return QRVHostedEditorPicture::paintedShare (x.grab (mEditor->getScreenBounds())) > 0.9;
        }, qrvHangGuardMs);
        qrvRunMessageLoopFor (300);
    }

    /** As a host closes the plug-in's window: the editor goes while the window stands. */
    ~EditorWindow()
    {
        mWindow.clearContentComponent();
        mEditor.reset();
    }

    void closeEditor()
    {
        mWindow.clearContentComponent();
        mEditor.reset();
    }

    bool isPainted() const { return mPainted; }
    /** A point of the host's title bar, outside the plug-in's views. */
    juce::Point<int> titleBar() const { return mWindow.getScreenPosition() + juce::Point<int> (10, 10); }
    juce::Point<int> onScreen (juce::Point<int> mainViewPoint, double scale) const
    {
        return mEditor->getScreenPosition() + (mainViewPoint.toDouble() * scale).roundToInt();
    }
    juce::Rectangle<int> editorOnScreen() const { return mEditor->getScreenBounds(); }
    unsigned long nativeWindow() const { return (unsigned long) (juce::pointer_sized_uint) mWindow.getPeer()->getNativeHandle(); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    juce::DocumentWindow mWindow;
    bool mPainted = false;
};

enum class Ending
{
    escape,
    clickOnTheHost,
    editorClosed
};

class HostedEditorMenu : public ::testing::TestWithParam<const char*>
{
protected:
    QRVHostedPluginFormat format() const { return juce::String (GetParam()) == "VST3" ? qrvVst3Format() : qrvLv2Format(); }
};

TEST_P (HostedEditorMenu, OpensAtThePointerAtTheEditorsScaleAndEndsOnEscapeAClickOnTheHostOrTheEditorsClosing)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const QRVTemporaryDataHome dataHome;
    juce::Rectangle<int> sizeAtScaleOne;

    for (const double scale : { 1.0, 1.5 })
    {
        for (const auto ending : { Ending::escape, Ending::clickOnTheHost, Ending::editorClosed })
        {
            SCOPED_TRACE ("scale " + juce::String (scale) + ", ending " + juce::String ((int) ending));
            ASSERT_TRUE (qrvStoreEditorScale (scale));
            auto plugin = qrvCreateHostedPlugin (format(), 48000.0, 512);
            ASSERT_NE (plugin, nullptr);
            plugin->prepareToPlay (48000.0, 512);

            auto window = std::make_unique<EditorWindow> (*plugin, *x);
            ASSERT_TRUE (window->isPainted()) << "the plug-in's window does not show its editor";
            // The window manager's part: a click into a window gives it the keyboard.
            x->focus (window->nativeWindow());

            // A double click makes a filter whose point lies under the pointer; the right click
            // on it opens its menu.
            const auto spot = window->onScreen (graphSpot, scale);
            x->doubleClick (spot);
            qrvRunMessageLoopFor (300);
            x->rightClick (spot);

            unsigned long menu = 0;
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return (menu = x->findWindowNamed ("menu")) != 0; }, 5000))
                << "no menu opened";
            qrvRunMessageLoopFor (200);
            const auto bounds = x->getScreenBounds (menu);
            if (ending == Ending::escape)
                QRVScreenshots::save (x->grab (bounds.getUnion (window->editorOnScreen())),
                                      juce::String ("hosted_filter_menu_") + GetParam() + "_" + juce::String (scale));

            // JUCE places a menu that fits below and right of the pointer with its corner there.
            EXPECT_LE (bounds.getPosition().getDistanceFrom (spot), 3) << bounds.toString() << " for a click at " << spot.toString();
            if (scale == 1.0)
                sizeAtScaleOne = bounds.withZeroOrigin();
            else
            {
                EXPECT_NEAR (bounds.getWidth(), sizeAtScaleOne.getWidth() * scale, 2.0) << "the menu follows the editor's scale";
                EXPECT_NEAR (bounds.getHeight(), sizeAtScaleOne.getHeight() * scale, 2.0) << "the menu follows the editor's scale";
            }

            if (ending == Ending::escape)
                x->pressKeys ({ "Escape" });
            else if (ending == Ending::clickOnTheHost)
            {
                // A press held as long as a hand holds one.
                x->press (window->titleBar(), window->titleBar(), 1);
                qrvRunMessageLoopFor (150);
                x->release();
            }
            else
                window->closeEditor();

            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return x->findWindowNamed ("menu") == 0; }, 3000)) << "the menu stays open";

            window.reset();
            plugin.reset();
            // Whatever of a menu stayed runs on without its editor and instance.
            qrvRunMessageLoopFor (200);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorMenu, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVHostedEditorMenuHostTest
