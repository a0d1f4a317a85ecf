#include "processor/QRVSubPresetTestFixture.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/QRVLookAndFeel.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/support/QRVWindowPixels.h"
#include "ui/widgets/topbar/QRVTopBarSaveButton.h"

// Where the desktop offers no save dialog (neither zenity nor kdialog), the save button's press
// opens JUCE's own file browser: it is read from the X screen as the user sees it, and wears the
// house colours, not the stock teal scheme.

namespace QRVFileBrowserLookTest
{
namespace
{

namespace Colors = QRVInterfaceDefines::Colors;

class FileBrowserLook : public QRVSubPresetFixture
{
protected:
    FileBrowserLook()
    {
        QRVTestWindow::prepareWindowSystem();
        juce::LookAndFeel::setDefaultLookAndFeel (&mLookAndFeel.get());
    }

    ~FileBrowserLook() override
    {
        for (auto* dialog : openDialogs())
            dialog->exitModalState (0);
        qrvRunMessageLoopFor (50);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    static std::vector<juce::FileChooserDialogBox*> openDialogs()
    {
        std::vector<juce::FileChooserDialogBox*> dialogs;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                dialogs.push_back (dialog);
        return dialogs;
    }

    juce::SharedResourcePointer<QRVLookAndFeel> mLookAndFeel;
};

TEST_F (FileBrowserLook, JucesOwnSaveDialogWearsTheHouseColours)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own dialog is used here";

    QRVTopBarSaveButton button { &mProcessor };
    button.mNodeID = effectNodeID;
    button.mSubPresetGroupName = group;
    button.setSize (30, 30);
    QRVTestWindow window (button);
    press (button);

    ASSERT_TRUE (qrvRunMessageLoopUntil ([] { return openDialogs().size() == 1 && openDialogs().front()->isShowing(); }, 5000));
    auto* dialog = openDialogs().front();
    juce::Image pixels;
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
    {
        pixels = qrvReadWindowPixels (dialog->getWindowHandle());
        return pixels.isValid() && pixels.getWidth() > 100;
    }, 5000));
    qrvRunMessageLoopFor (200);
    pixels = qrvReadWindowPixels (dialog->getWindowHandle());
    QRVScreenshots::save (pixels, "FileBrowser_SaveDialog");

    // The stock dark scheme's window, widget and highlight colours appear nowhere; the house's
    // widget colour (the dialog's own background) fills most of it.
    const juce::Colour stock[] = { juce::Colour (0xff323e44), juce::Colour (0xff263238), juce::Colour (0xff42a2c8), juce::Colour (0xff181f22) };
    int stockPixels = 0, windowPixels = 0;
    for (int y = 0; y < pixels.getHeight(); ++y)
        for (int x = 0; x < pixels.getWidth(); ++x)
        {
            const auto pixel = pixels.getPixelAt (x, y);
            for (const auto& colour : stock)
                stockPixels += QRVViewTestSupport::channelDistance (pixel, colour) <= 2 ? 1 : 0;
            windowPixels += QRVViewTestSupport::channelDistance (pixel, Colors::MONO_800) <= 2 ? 1 : 0;
        }
    const auto area = pixels.getWidth() * pixels.getHeight();
    EXPECT_EQ (stockPixels, 0);
    EXPECT_GT (windowPixels, area / 3) << windowPixels << " of " << area;

    // What the browser draws with comes from the house look.
    EXPECT_EQ (dialog->findColour (juce::ResizableWindow::backgroundColourId), Colors::MONO_800);
    EXPECT_EQ (dialog->findColour (juce::DirectoryContentsDisplayComponent::highlightColourId), Colors::PURPS_400);
    EXPECT_EQ (dialog->findColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId), Colors::MONO_800);
    EXPECT_EQ (dialog->findColour (juce::FileChooserDialogBox::titleTextColourId), Colors::MONO_100);

    // Cancelled: nothing saved.
    dialog->exitModalState (0);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([] { return openDialogs().empty(); }, 5000));
    EXPECT_TRUE (mMessages.isEmpty());
}

} // namespace
} // namespace QRVFileBrowserLookTest
