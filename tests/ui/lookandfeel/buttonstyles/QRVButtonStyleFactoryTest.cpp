/*
 * Holds the button to a fixed pairing of style numbers and painter classes. One table joins each
 * number to a function that recognises its class, and two of the three tests walk that table with
 * buttons dressed by a shared helper, one looking at the painter's type and owner, the other at
 * what it draws. The third test leaves the table aside and shows a button that counts its own
 * layouts and paints in a real window, since it has to see what a style change sets off. Each test
 * makes its own buttons, so the tests do not depend on their order.
 */
#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "ui/lookandfeel/buttonstyles/QRVBSDrasp_MBWidgetTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_ContentPopupRow.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_CurveCursorModeButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_DistortionTabLeft.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_DistortionTabRight.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_InstrumentPowerButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_InstrumentTabButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_LeftBarNavButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_MBWidgetTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_OnlineOfflineButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_TagChoicePresetPopup.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_TextAndSVGCentered.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_ActionableIssuePanelButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_CheckBox.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_EngineTabs.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatDualSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGAlt.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGBackplate.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGFill.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGPrimaryColor.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatStroke.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_MiniRadioWithText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicSVGAlt1.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextAlt1.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextAlt2.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextRed.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicV2.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelPrimary.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PackBrowserRow.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PresetBrowserRow.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PresetBrowserTag.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextOne.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextOneLabelled.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextTwo.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_VerticalPill.h"
#include "ui/support/QRVButtonStyleTestSupport.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>
#include <set>
#include <typeindex>

// The style factory: every number from 0 to 40 builds its own class, every one of them paints at
// no size, at one pixel and at 100 x 30 in every state, and a number that names no style keeps the
// painter in place while the button still lays itself out again.

namespace ButtonStyleFactoryTest
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using namespace QRVButtonStyleTestSupport;

    // Wraps the type check in a plain function, so that isA<QRVBS_CheckBox> can stand in a table
    // as a pointer. A null painter gives false. The cast also succeeds for a class derived from
    // Style, so a match alone does not prove the exact class; the set of type ids in the first
    // test covers that side.
    template <typename Style>
    bool isA (const QRVButtonStyleBase* style)
    {
        return dynamic_cast<const Style*> (style) != nullptr;
    }

    // One row of the table. It stays an aggregate so that rows can be written as plain braces.
    struct Entry
    {
        QRVButtonStyle style;
        // Points at one instantiation of isA, which captures nothing, so a bare function pointer
        // is enough.
        bool (*matches) (const QRVButtonStyleBase*);
    };

    // The position of a row is its number: the first test reads entries[number] and expects the
    // style there to have that value, so FlatSVG in row 5 must equal 5. A new style therefore goes
    // in at the index of its value, and the count of 41 and the loop bound of 40 in the first test
    // move with it.
    const Entry entries[] {
        { QRVButtonStyle::NeumorphicText, isA<QRVBS_NeumorphicText> },
        { QRVButtonStyle::NeumorphicTextRed, isA<QRVBS_NeumorphicTextRed> },
        { QRVButtonStyle::NeumorphicTextAlt1, isA<QRVBS_NeumorphicTextAlt1> },
        { QRVButtonStyle::NeumorphicTextAlt2, isA<QRVBS_NeumorphicTextAlt2> },
        { QRVButtonStyle::NeumorphicV2, isA<QRVBS_NeumorphicV2> },
        { QRVButtonStyle::FlatSVG, isA<QRVBS_FlatSVG> },
        { QRVButtonStyle::FlatSVGAlt, isA<QRVBS_FlatSVGAlt> },
        { QRVButtonStyle::FlatSVGFill, isA<QRVBS_FlatSVGFill> },
        { QRVButtonStyle::FlatSVGBackplate, isA<QRVBS_FlatSVGBackplate> },
        { QRVButtonStyle::FlatSVGPrimaryColor, isA<QRVBS_FlatSVGPrimaryColor> },
        { QRVButtonStyle::FlatDualSVG, isA<QRVBS_FlatDualSVG> },
        { QRVButtonStyle::FlatSVGText, isA<QRVBS_FlatSVGText> },
        { QRVButtonStyle::FlatStroke, isA<QRVBS_FlatStroke> },
        { QRVButtonStyle::NeumorphicSVG, isA<QRVBS_NeumorphicSVG> },
        { QRVButtonStyle::NeumorphicSVGAlt1, isA<QRVBS_NeumorphicSVGAlt1> },
        { QRVButtonStyle::TextOne, isA<QRVBS_TextOne> },
        { QRVButtonStyle::TextOneLabelled, isA<QRVBS_TextOneLabelled> },
        { QRVButtonStyle::TextTwo, isA<QRVBS_TextTwo> },
        { QRVButtonStyle::MiniRadioWithText, isA<QRVBS_MiniRadioWithText> },
        { QRVButtonStyle::ActionableIssuePanelButton, isA<QRVBS_ActionableIssuePanelButton> },
        { QRVButtonStyle::CheckBox, isA<QRVBS_CheckBox> },
        { QRVButtonStyle::PresetBrowserTag, isA<QRVBS_PresetBrowserTag> },
        { QRVButtonStyle::PresetBrowserRow, isA<QRVBS_PresetBrowserRow> },
        { QRVButtonStyle::PackBrowserRow, isA<QRVBS_PackBrowserRow> },
        { QRVButtonStyle::EngineTabs, isA<QRVBS_EngineTabs> },
        { QRVButtonStyle::VerticalPill, isA<QRVBS_VerticalPill> },
        { QRVButtonStyle::DraspMBWidgetTab, isA<QRVBSDrasp_MBWidgetTab> },
        { QRVButtonStyle::InstrumentTabButton, isA<QRVBSStrova_InstrumentTabButton> },
        { QRVButtonStyle::LeftBarNavButton, isA<QRVBSStrova_LeftBarNavButton> },
        { QRVButtonStyle::InstrumentPowerButton, isA<QRVBSStrova_InstrumentPowerButton> },
        { QRVButtonStyle::CurveCursorModeButton, isA<QRVBSStrova_CurveCursorModeButton> },
        { QRVButtonStyle::MBWidgetTab, isA<QRVBSStrova_MBWidgetTab> },
        { QRVButtonStyle::DistortionTabLeft, isA<QRVBSStrova_DistortionTabLeft> },
        { QRVButtonStyle::DistortionTabRight, isA<QRVBSStrova_DistortionTabRight> },
        { QRVButtonStyle::TextAndSVGCentered, isA<QRVBSStrova_TextAndSVGCentered> },
        { QRVButtonStyle::OnlineOfflineButton, isA<QRVBSStrova_OnlineOfflineButton> },
        { QRVButtonStyle::ContentPopupRow, isA<QRVBSStrova_ContentPopupRow> },
        { QRVButtonStyle::TagChoicePresetPopup, isA<QRVBSStrova_TagChoicePresetPopup> },
        { QRVButtonStyle::OskelTab, isA<QRVBS_OskelTab> },
        { QRVButtonStyle::OskelText, isA<QRVBS_OskelText> },
        { QRVButtonStyle::OskelPrimary, isA<QRVBS_OskelPrimary> },
    };

    /** A button of the style with a text, both icons and a label, as a fully dressed owner gives. */
    std::unique_ptr<QRVButton> makeDressedButton (QRVButtonStyle style)
    {
        auto button = std::make_unique<QRVButton> (nullptr);
        // From another number first, so that style 0 is built by the factory too.
        button->setButtonStyle ((QRVButtonStyle) 41);
        button->setButtonStyle (style);
        button->setButtonText ("Style C#");
        // Fetched after both style calls, because a change to a number with a style of its own
        // replaces the painter object. Icons, label and note flag are set on the painter itself
        // and would be lost with an earlier one.
        auto* painter = button->getButtonStyle();
        painter->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
        painter->mSecondIcon.setData (BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize);
        painter->setLabel ("Label", Colors::MONO_400);
        painter->mUseMusicNoteText = true;
        // Returning the pointer moves only the pointer. The button keeps its address, so the
        // painter's link back to its owner still holds in the caller.
        return button;
    }

    TEST (ButtonStyleFactory, EveryNumberFrom0To40BuildsItsOwnClass)
    {
        // Asserted before the loop, which reads up to entries[40]; with a shorter table it would
        // read past the end.
        ASSERT_EQ (std::size (entries), 41u);
        // Equal types fall together in the set, so its final size counts distinct classes.
        std::set<std::type_index> classes;

        for (int number = 0; number <= 40; ++number)
        {
            SCOPED_TRACE (number);
            const auto& entry = entries[number];
            // Stops at the first row out of place, so that a slip in the table is not mistaken for
            // a factory that builds the wrong class.
            ASSERT_EQ ((int) entry.style, number);

            auto button = makeDressedButton (entry.style);
            EXPECT_EQ (button->mButtonStyleType, entry.style);
            ASSERT_NE (button->getButtonStyle(), nullptr);
            EXPECT_TRUE (entry.matches (button->getButtonStyle()));
            EXPECT_EQ (button->getButtonStyle()->mOwner, button.get());
            // The dereferenced painter is polymorphic, so typeid gives the class that was really
            // built and not the base.
            classes.insert (typeid (*button->getButtonStyle()));
        }

        // Two numbers sharing one class would leave 40 here, even if both rows had matched.
        EXPECT_EQ (classes.size(), 41u) << "one class per number";
    }

    TEST (ButtonStyleFactory, EveryStylePaintsAtNoSizeAtOnePixelAndAt100By30InEveryState)
    {
        // Painted into a canvas larger than the button: some styles draw beyond their button
        // (a fixed plate, outer tabs reaching below), and nothing may read or write out of bounds.
        const juce::Rectangle<int> canvas (240, 60);

        // 41 styles at 3 sizes in 8 states make 984 renders, hence the trace that names style and
        // size when one fails.
        for (const auto& entry : entries)
            for (const auto size : { juce::Rectangle<int> (0, 0), juce::Rectangle<int> (1, 1), juce::Rectangle<int> (100, 30) })
            {
                SCOPED_TRACE ("style " + juce::String ((int) entry.style) + " at " + size.toString());
                // A new button for each size, so nothing a painter worked out for the former size
                // can carry over.
                auto button = makeDressedButton (entry.style);
                button->setSize (size.getWidth(), size.getHeight());

                // Gathered over all eight states, as a style may draw nothing in some of them. In
                // the expression below the render stands left of the ||; with the flag first,
                // short-circuiting would skip the remaining states once one had drawn something.
                bool paintedSomething = false;
                for (const bool on : { false, true })
                    for (const bool over : { false, true })
                        for (const bool down : { false, true })
                            paintedSomething = ! paintedBounds (render (*button, on, over, down, canvas)).isEmpty() || paintedSomething;

                // Through the component too, as a window paints it.
                if (! size.isEmpty())
                    button->createComponentSnapshot (button->getLocalBounds());

                // Visible output is asked for at 100 x 30 only. At the two smaller sizes the test
                // wants no more than that painting gets through.
                if (size.getWidth() == 100)
                {
                    EXPECT_TRUE (paintedSomething) << "a dressed button shows in at least one state";
                }
            }
    }

    TEST (ButtonStyleFactory, AnUnknownNumberKeepsThePainterAndStillLaysTheButtonOut)
    {
        // Counts layouts and paints and passes both on to the real button, so its behaviour is
        // unchanged.
        class CountingButton : public QRVButton
        {
        public:
            using QRVButton::QRVButton;
            void resized() override { ++mLayouts; QRVButton::resized(); }
            void paintButton (juce::Graphics& g, bool over, bool down) override { ++mPaints; QRVButton::paintButton (g, over, down); }
            int mLayouts = 0, mPaints = 0;
        };

        CountingButton button (nullptr);
        button.setSize (100, 30);
        QRVTestWindow window (button);
        // Waits for the first paint, so that the counts read later start from a button already on
        // screen.
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&button] { return button.mPaints > 0; }));
        button.setButtonStyle (QRVButtonStyle::EngineTabs);
        // Kept to compare identity: the unknown numbers must leave this very object in place, not
        // build an equal one.
        auto* engineTabs = button.getButtonStyle();
        const auto before = render (button, true, false, false);

        // The second 41 follows 1000, so it is a change again although the number was used before.
        // It also leaves 41 as the present number for the check after the loop.
        for (const int number : { 41, -1, 1000, 41 })
        {
            SCOPED_TRACE (number);
            // Read just before the call and compared right after it without running the message
            // loop, so the layout has to happen inside setButtonStyle.
            const auto layouts = button.mLayouts;
            button.setButtonStyle ((QRVButtonStyle) number);
            EXPECT_EQ (button.mButtonStyleType, (QRVButtonStyle) number);
            EXPECT_EQ (button.getButtonStyle(), engineTabs) << "the old painter stays";
            EXPECT_EQ (button.mLayouts, layouts + 1) << "laid out again";

            // Painting, unlike layout, arrives through the message loop. The count is copied first
            // and the loop then runs until the live count passes it.
            const auto paints = button.mPaints;
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&button, paints] { return button.mPaints > paints; })) << "and painted again";
        }

        // Still painting as before; the present number again does nothing at all.
        EXPECT_TRUE (identical (render (button, true, false, false), before));
        // The last pass left 41 as the present number, so setting it once more must not add a
        // layout.
        const auto layouts = button.mLayouts;
        button.setButtonStyle ((QRVButtonStyle) 41);
        EXPECT_EQ (button.mLayouts, layouts);

        // A real number again builds anew, even the one whose painter stayed.
        button.setButtonStyle (QRVButtonStyle::EngineTabs);
        EXPECT_NE (button.getButtonStyle(), engineTabs);
        EXPECT_TRUE (isA<QRVBS_EngineTabs> (button.getButtonStyle()));
    }
}
