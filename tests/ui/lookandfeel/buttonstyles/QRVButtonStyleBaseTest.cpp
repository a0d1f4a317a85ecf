#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>

// The style base: its defaults, and the rule by which every style picks one of its four state
// colours from the toggle state, the hover, the press and whether clicking toggles.

namespace ButtonStyleBaseTest
{
    namespace Colors = QRVInterfaceDefines::Colors;

    class PlainStyle : public QRVButtonStyleBase
    {
    public:
        using QRVButtonStyleBase::QRVButtonStyleBase;
        void paint (juce::Graphics&, bool, bool) override {}
    };

    TEST (QRVButtonStyleBase, DefaultsAreHouseColoursAPlainFontAndAShadowThatIsNeitherAttachedNorOn)
    {
        QRVButton button (nullptr);
        const PlainStyle style (&button);

        EXPECT_EQ (style.mColors.mOffColour, Colors::MONO_100);
        EXPECT_EQ (style.mColors.mOffHoverColour, Colors::MONO_300);
        EXPECT_EQ (style.mColors.mOnColour, Colors::PURPS_200);
        EXPECT_EQ (style.mColors.mOnHoverColour, Colors::PURPS_100);
        EXPECT_EQ (style.mOwner, &button);
        EXPECT_FLOAT_EQ (style.mFont.getHeight(), 14.0f);
        EXPECT_FALSE (style.mFont.isBold());
        EXPECT_EQ (style.mJustification.getFlags(), 36);
        EXPECT_EQ (style.mShadow->getTarget(), nullptr);
        EXPECT_FALSE (style.mShadow->isShadowEnabled());
        EXPECT_FALSE (style.mUseMusicNoteText);
        EXPECT_FLOAT_EQ (style.mCornerSize, 0.0f);
        EXPECT_EQ (style.mIcon.getDrawable(), nullptr);
        EXPECT_EQ (style.mSecondIcon.getDrawable(), nullptr);
    }

    TEST (QRVButtonStyleBase, AStateColourFollowsPressHoverAndToggle)
    {
        QRVButton button (nullptr);
        const QRVButtonStyleBase::QRVButtonColors colours { Colors::RED_100, Colors::ORANGE_100, Colors::BLUE_100, Colors::YELLOW_100 };
        const auto off = Colors::RED_100, offHover = Colors::ORANGE_100, on = Colors::BLUE_100, onHover = Colors::YELLOW_100;

        struct Case { bool toggles, isOn, over, down; juce::Colour expected; };
        const Case cases[] {
            // A press shows the other state's hover colour.
            { true, true, true, true, offHover },
            { true, false, true, true, onHover },
            { false, true, false, true, offHover },
            { false, false, true, true, onHover },
            // Hovering a toggling button: the hover colour of its state.
            { true, true, true, false, onHover },
            { true, false, true, false, offHover },
            // Hovering a button that does not toggle: the on colour, in either state.
            { false, false, true, false, on },
            { false, true, true, false, on },
            // At rest: the state's colour.
            { true, true, false, false, on },
            { true, false, false, false, off },
            { false, false, false, false, off },
        };

        for (const auto& c : cases)
        {
            button.setClickingTogglesState (c.toggles);
            button.setToggleState (c.isOn, juce::dontSendNotification);
            EXPECT_EQ (colours.getColour (&button, c.over, c.down), c.expected)
                << (c.toggles ? "toggling" : "not toggling") << (c.isOn ? " on" : " off") << (c.over ? " over" : "") << (c.down ? " down" : "");
        }
    }
}
