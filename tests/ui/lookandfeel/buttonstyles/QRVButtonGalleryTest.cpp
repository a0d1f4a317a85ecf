/*
 * Makes a StateButton for each pair of style and state, sets them out as a grid with a row per
 * style and a column per state, and takes one snapshot through a test window. A row's index is
 * cast to the style number, so the order of the table decides which style is built. cellOrigin
 * ties the parts together: the names that Gallery paints, the bounds of the buttons and the pixels
 * read back are all placed by it. The colour checks therefore name a column, a row and an offset
 * inside the button.
 */
#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "ui/lookandfeel/buttonstyles/QRVBSDrasp_MBWidgetTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_MBWidgetTab.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>

// The gallery of the whole style family: every style built through the factory, in the states
// off, hovered, on, on and hovered, pressed and disabled, on the editor's backdrop in a real
// window, written as one picture for people to look at, with a few colours read back from it.

namespace ButtonGalleryTest
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using QRVViewTestSupport::channelDistance;

    /** Buttons that paint a chosen hover and press state, for every state at once. */
    class StateButton : public QRVButton
    {
    public:
        using QRVButton::QRVButton;
        // The states JUCE passes in are dropped, since no pointer rests on these buttons, and the
        // chosen ones go to the real QRVButton painting. Both members have to be set before the
        // snapshot.
        void paintButton (juce::Graphics& g, bool, bool) override { QRVButton::paintButton (g, mOver, mDown); }
        bool mOver = false, mDown = false;
    };

    // The name is only printed beside the row; the index picks the style. Moving a row therefore
    // puts its size and text on another style, and shifts the row numbers used in the colour
    // checks.
    struct Row
    {
        const char* name;
        int width, height;
        const char* text;
        // When true, both icon slots of the style are filled, with the same two pictures for every
        // such row.
        bool icon;
    };

    // One row per style number, in order: a size and content that suit the style.
    const Row rows[] {
        { "NeumorphicText", 110, 28, "Text", false },
        { "NeumorphicTextRed", 110, 28, "Text red", false },
        { "NeumorphicTextAlt1", 110, 28, "Alt 1", false },
        { "NeumorphicTextAlt2", 110, 28, "Alt 2", false },
        { "NeumorphicV2", 110, 28, "Loading", true },
        { "FlatSVG", 28, 28, "", true },
        { "FlatSVGAlt", 28, 28, "", true },
        { "FlatSVGFill", 28, 28, "", true },
        { "FlatSVGBackplate", 28, 28, "", true },
        { "FlatSVGPrimaryColor", 28, 28, "", true },
        { "FlatDualSVG", 28, 28, "", true },
        { "FlatSVGText", 110, 28, "Icon text", true },
        { "FlatStroke", 110, 28, "Stroke", true },
        { "NeumorphicSVG", 28, 28, "", true },
        { "NeumorphicSVGAlt1", 44, 28, "", true },
        { "TextOne", 110, 28, "Preset", false },
        { "TextOneLabelled", 110, 28, "Preset", false },
        { "TextTwo", 110, 28, "Preset", false },
        { "MiniRadioWithText", 110, 28, "Radio", false },
        { "ActionableIssuePanelButton", 110, 28, "Fix", false },
        { "CheckBox", 110, 24, "Check", false },
        { "PresetBrowserTag", 110, 22, "Tag", false },
        { "PresetBrowserRow", 150, 28, "Preset row", false },
        { "PackBrowserRow", 150, 42, "qr - pack", true },
        { "EngineTabs", 120, 30, "Engine", true },
        { "VerticalPill", 24, 44, "Pill", false },
        { "DraspMBWidgetTab (6)", 120, 30, "Band", true },
        { "InstrumentTabButton", 90, 40, "Synth", true },
        { "LeftBarNavButton", 70, 44, "Browse", true },
        { "InstrumentPowerButton", 100, 22, "Power", true },
        { "CurveCursorModeButton", 32, 32, "", true },
        { "MBWidgetTab (1)", 90, 30, "Band", true },
        { "DistortionTabLeft", 100, 26, "", true },
        { "DistortionTabRight", 100, 26, "", true },
        { "TextAndSVGCentered", 120, 28, "Browse", true },
        { "OnlineOfflineButton", 212, 22, "", false },
        { "ContentPopupRow", 150, 28, "Content row", true },
        { "TagChoicePresetPopup", 124, 30, "Genre", false },
        { "OskelTab", 110, 26, "Tab", false },
        { "OskelText", 110, 26, "Text", false },
        { "OskelPrimary", 110, 26, "Primary", true },
    };

    // on and enabled are set through the button's ordinary setters, while over and down go into
    // StateButton's members.
    struct Column
    {
        const char* name;
        bool on, over, down, enabled;
    };

    // The colour checks use these positions: 0 is off, 1 hovered, 2 on, 3 on and hovered, 5
    // disabled. "pressed" also sets over, as a real press happens with the pointer on the button.
    const Column columns[] {
        { "off", false, false, false, true },
        { "hovered", false, true, false, true },
        { "on", true, false, false, true },
        { "on, hovered", true, true, false, true },
        { "pressed", false, true, true, true },
        { "disabled", false, false, false, false },
    };

    // A cell has to hold the largest button after the inset of cellOrigin: 10 + 212 is 222 of 240
    // across, and 6 + 44 is 50 of 54 down. A larger button would run into its neighbour.
    constexpr int labelWidth = 190, cellWidth = 240, cellHeight = 54, top = 30;

    // Column 2 of row 35 starts at x = 190 + 480 + 10 = 680 and y = 30 + 1890 + 6 = 1926.
    juce::Point<int> cellOrigin (int column, int row) { return { labelWidth + column * cellWidth + 10, top + row * cellHeight + 6 }; }

    /** The editor's backdrop with the row and column names. */
    class Gallery : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            // The checks on see-through colours count on this exact backdrop, as they blend with
            // MONO_800.
            g.fillAll (Colors::MONO_800);
            g.setColour (Colors::MONO_300);
            g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
            for (size_t c = 0; c < std::size (columns); ++c)
                g.drawText (columns[c].name, cellOrigin ((int) c, 0).x, 8, cellWidth - 20, 14, juce::Justification::left);
            for (size_t r = 0; r < std::size (rows); ++r)
                g.drawText (juce::String ((int) r) + "  " + rows[r].name, 10, cellOrigin (0, (int) r).y, labelWidth - 20, 22, juce::Justification::left);
        }
    };

    TEST (ButtonGallery, EveryStyleInEveryStateInOnePicture)
    {
        // A row added or dropped by mistake would otherwise go unnoticed until the cast below gave
        // a wrong style number.
        ASSERT_EQ (std::size (rows), 41u);
        Gallery gallery;
        // With 6 columns and 41 rows this comes to 1630 x 2244.
        gallery.setSize (labelWidth + (int) std::size (columns) * cellWidth, top + (int) std::size (rows) * cellHeight);

        // The gallery does not own its children. Declared after it, the buttons are destroyed
        // first, and the window, declared later still, goes before both.
        std::vector<std::unique_ptr<StateButton>> buttons;
        for (size_t r = 0; r < std::size (rows); ++r)
            for (size_t c = 0; c < std::size (columns); ++c)
            {
                const auto& row = rows[r];
                const auto& column = columns[c];
                auto button = std::make_unique<StateButton> (nullptr);
                // The style comes first, because the icons, the label and the tab position below
                // are set on the object it puts in place.
                button->setButtonStyle ((QRVButtonStyle) r);
                button->setButtonText (row.text);
                auto* style = button->getButtonStyle();
                if (row.icon)
                {
                    style->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
                    style->mSecondIcon.setData (BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize);
                }
                style->setLabel ("Label", Colors::MONO_400);
                // Only the two widget tab styles have a tab position, so the casts give null for
                // the other rows. The numbers match those in brackets in the row names.
                if (auto* drasp = dynamic_cast<QRVBSDrasp_MBWidgetTab*> (style))
                    drasp->mTabPosition = 6;
                if (auto* strova = dynamic_cast<QRVBSStrova_MBWidgetTab*> (style))
                    strova->mTabPosition = 1;

                // Nothing is to react to the state being set up, so no notification is sent.
                button->setToggleState (column.on, juce::dontSendNotification);
                button->mOver = column.over;
                button->mDown = column.down;
                button->setBounds ({ cellOrigin ((int) c, (int) r), cellOrigin ((int) c, (int) r) + juce::Point<int> (row.width, row.height) });
                gallery.addAndMakeVisible (*button);
                button->setEnabled (column.enabled);
                buttons.push_back (std::move (button));
            }

        QRVTestWindow window (gallery);
        const auto picture = window.snapshot();
        // The picture must match the gallery pixel for pixel, or the offsets below would land in
        // the wrong cells.
        ASSERT_EQ (picture.getBounds(), gallery.getLocalBounds());
        EXPECT_TRUE (QRVScreenshots::save (picture, "button-gallery").existsAsFile());

        const auto at = [&picture] (int column, int row, int x, int y)
        {
            const auto origin = cellOrigin (column, row);
            return picture.getPixelAt (origin.x + x, origin.y + y);
        };
        // A channelDistance of up to 3 is let through, which leaves room for rounding when colours
        // are blended.
        const auto near = [] (juce::Colour actual, juce::Colour expected) { return channelDistance (actual, expected) <= 3; };
        // A disabled button is expected to show three quarters of its colour and one quarter of
        // the backdrop.
        const auto disabled = [] (juce::Colour colour) { return Colors::MONO_800.interpolatedWith (colour, 0.75f); };

        // The two-plate switch: the chosen plate purple, the other grey (darker when hovered).
        EXPECT_TRUE (near (at (0, 35, 90, 3), Colors::PURPS_200));
        // The switch is 212 wide, so x = 90 is on the left plate and x = 195 on the right one.
        // When off, the left plate is the chosen one.
        EXPECT_TRUE (near (at (0, 35, 195, 3), Colors::MONO_700));
        EXPECT_TRUE (near (at (1, 35, 195, 3), Colors::MONO_700.darker (0.4f)));
        // Switching on swaps the two: the right plate turns purple and the left one grey.
        EXPECT_TRUE (near (at (2, 35, 195, 3), Colors::PURPS_200));
        EXPECT_TRUE (near (at (2, 35, 90, 3), Colors::MONO_700));
        // The tag chooser's near-black pill, at 0.75 over the backdrop when disabled.
        EXPECT_TRUE (near (at (0, 37, 60, 4), Colors::MONO_900));
        EXPECT_TRUE (near (at (5, 37, 60, 4), disabled (Colors::MONO_900)));
        // The widget tabs: PURPS_200 on, three quarters of it over the backdrop when on and hovered;
        // PURPS_300 for the other family's tab.
        EXPECT_TRUE (near (at (2, 26, 115, 27), Colors::PURPS_200));
        // 0xBF is 191 of 255, about 0.749, so the backdrop still makes up a quarter of the colour.
        EXPECT_TRUE (near (at (3, 26, 115, 27), Colors::MONO_800.interpolatedWith (Colors::PURPS_200, (float) 0xBF / 255.0f)));
        EXPECT_TRUE (near (at (2, 31, 85, 5), Colors::PURPS_300));
        EXPECT_TRUE (near (at (0, 31, 85, 5), Colors::MONO_800)) << "off: the backdrop shows through";
        // The slanted left tab is purple at rest and grey when hovered.
        EXPECT_TRUE (near (at (0, 32, 90, 13), Colors::PURPS_200));
        EXPECT_TRUE (near (at (1, 32, 90, 13), Colors::MONO_400));
        // The popup row: grey when on.
        EXPECT_TRUE (near (at (2, 36, 140, 14), Colors::MONO_700));
        // The Oskel primary plate.
        EXPECT_TRUE (near (at (0, 40, 100, 20), juce::Colour (0xFF494949u)));
    }
}
