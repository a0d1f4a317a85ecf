/*
 * Builds a dropdown with three items in a real window and reads back the list options, the list
 * window's place on screen and the text box. The tests write to the dropdown's style and then call
 * updateFromDropdownStyle() before they read a result. One test asks the look-and-feel for its
 * options directly, without a list; another opens the list through openList(), which measures and
 * closes it again. The list is recognised only as a showing desktop component other than the
 * scene, so no other window may be showing.
 */
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/lookandfeel/QRVDD_LookAndFeel.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVDropdown.h"
#include "ui/widgets/controls/QRVLabel.h"

#include <gtest/gtest.h>

// The dropdown's private look-and-feel in real windows: the options of the item list (target area
// through transforms, offsets, direction, width, item height), where the list really opens, and
// the text box it makes for a dropdown's combo box and for a plain one.

namespace QRVDD_LookAndFeelTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;
        using namespace QRVViewTestSupport;
        using Direction = juce::PopupMenu::Options::PopupDirection;

        // Searches from the end of the desktop's components, where JUCE keeps the front-most. The
        // exception is compared by address with top-level components, so the scene itself has to
        // be the desktop window.
        juce::Component* findMenuWindow (const juce::Component& except)
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* c = desktop.getComponent (i); c != &except && c->isShowing())
                    return c;
            return nullptr;
        }

        // Looks at direct children only, which is where a combo box keeps the label its
        // look-and-feel made. Null when there is no QRVLabel among them.
        QRVLabel* textBoxOf (juce::ComboBox& box)
        {
            for (auto* child : box.getChildren())
                if (auto* label = dynamic_cast<QRVLabel*> (child))
                    return label;
            return nullptr;
        }

        class DD_LookAndFeel : public ::testing::Test
        {
        protected:
            DD_LookAndFeel()
            {
                // Room above and below the dropdown for a list in either direction.
                mScene.setBounds (200, 300, 320, 120);
                mDropdown.setBounds (20, 40, 200, 28);
                mScene.addAndMakeVisible (mDropdown);
                for (int id = 1; id <= 3; ++id)
                    box().addItem ("Item " + juce::String (id), id);
                box().setSelectedId (2, juce::dontSendNotification);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
                // JUCE gives the focus only to a component that is showing, so this has to follow
                // the creation of the window.
                mScene.setWantsKeyboardFocus (true);
                mScene.grabKeyboardFocus();
            }

            ~DD_LookAndFeel() override
            {
                // Runs while the dropdown still exists, since members go only after this body. A
                // list closes through the message loop, hence the wait of at most a second before
                // the window is removed.
                juce::PopupMenu::dismissAllActiveMenus();
                qrvRunMessageLoopUntil ([this] { return findMenuWindow (mScene) == nullptr; }, 1000);
                mWindow.reset();
            }

            QRVDropdownBase& box() { return mDropdown.getComboBox(); }
            // Looked up afresh at each call; the combo box must have a QRVLabel child, as the
            // result is dereferenced at once.
            QRVLabel& textBox() { return *textBoxOf (box()); }

            /** Opens the list with a click on the text and returns its window's area on screen. */
            juce::Rectangle<int> openList()
            {
                mScene.grabKeyboardFocus();
                // Half way down the 28-pixel-high combo box, near its left end.
                click (box(), { 20, 14 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
                juce::Component* menu = nullptr;
                // The condition stores the window as it polls. After two seconds without a list
                // the pointer stays null and the returned area is empty, which callers can test
                // for.
                qrvRunMessageLoopUntil ([&] { return (menu = findMenuWindow (mScene)) != nullptr; }, 2000);
                qrvRunMessageLoopFor (50);
                const auto area = menu != nullptr ? menu->getScreenBounds() : juce::Rectangle<int>();
                // Cleared even when no list appeared, while mLastList then keeps the picture of
                // the previous opening.
                mLastItemHeights.clear();
                if (menu != nullptr)
                {
                    mLastList = menu->createComponentSnapshot (menu->getLocalBounds());
                    // The area, the picture and the heights are all taken before the dismissal,
                    // because the menu window does not outlive it.
                    for (auto* item : menu->getChildren())
                        if (item->isVisible())
                            mLastItemHeights.add (item->getHeight());
                }
                juce::PopupMenu::dismissAllActiveMenus();
                // Without this wait the next openList() could find the old window and measure
                // that.
                qrvRunMessageLoopUntil ([this] { return findMenuWindow (mScene) == nullptr; }, 2000);
                // The combo box hears that its list closed a moment later.
                qrvRunMessageLoopFor (100);
                return area;
            }

            // The order matters: the dropdown is given the locator's address, and the window the
            // scene, so each user is declared after, and destroyed before, what it uses.
            QRVTestLocator mLocator;
            juce::Component mScene;
            QRVDropdown mDropdown { &mLocator };
            std::unique_ptr<QRVTestWindow> mWindow;
            juce::Image mLastList;
            juce::Array<int> mLastItemHeights;
        };

        TEST_F (DD_LookAndFeel, TheListOptionsTargetTheTextBoxOnScreenMovedByTheOffsets)
        {
            // Covers no offset, a vertical one, a negative horizontal one with the upward
            // direction, and a scaled dropdown.
            struct Case { int offsetX; int offsetY; Direction direction; float sceneScale; };
            for (const auto& c : { Case { 0, 0, Direction::downwards, 1.0f }, Case { 0, 4, Direction::downwards, 1.0f },
                                   Case { -7, 3, Direction::upwards, 1.0f }, Case { 5, 0, Direction::downwards, 2.0f } })
            {
                SCOPED_TRACE (juce::String (c.offsetX) + ", " + juce::String (c.offsetY) + ", scale " + juce::String (c.sceneScale));
                mDropdown.setTransform (juce::AffineTransform::scale (c.sceneScale));
                auto& style = mDropdown.getStyle();
                style.mPopupOffsetX = c.offsetX;
                style.mPopupOffsetY = c.offsetY;
                style.mPopupDirection = c.direction;
                mDropdown.updateFromDropdownStyle();

                auto& lookAndFeel = *mDropdown.mDropdownLookAndFeel;
                const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box(), textBox());

                // The text box (35, 0, 130, 28) of the dropdown at (20, 40), scaled about the scene's
                // origin, in a scene at (200, 300) on screen.
                const auto s = c.sceneScale;
                // At scale 2 the area starts at 200 + 2 * 55 = 310 and 300 + 2 * 40 = 380 and
                // measures 260 by 56; the offset of 5 then moves it to x = 315. Offsets are added
                // after the scaling, so they count in screen pixels.
                const auto expected = juce::Rectangle<float> (200.0f + s * 55.0f, 300.0f + s * 40.0f, s * 130.0f, s * 28.0f)
                                          .toNearestInt().translated (c.offsetX, c.offsetY);
                EXPECT_EQ (options.getTargetScreenArea(), expected);
                EXPECT_EQ (options.getPreferredPopupDirection(), c.direction);
                EXPECT_EQ (options.getTargetComponent(), &box());
                // The same in the scaled case: the width comes from the combo box's own 130
                // pixels, not from the doubled area on screen.
                EXPECT_EQ (options.getMinimumWidth(), 156) << "1.2 times the combo box's 130";
                EXPECT_EQ (options.getMaximumNumColumns(), 1);
                EXPECT_EQ (options.getStandardItemHeight(), 21);
                // The id selected in the fixture's constructor.
                EXPECT_EQ (options.getItemThatMustBeVisible(), 2);
            }
            mDropdown.setTransform ({});
        }

        TEST_F (DD_LookAndFeel, TheListOpensBelowOrAboveTheTextBoxShiftedByTheOffset)
        {
            const auto textOnScreen = textBox().getScreenBounds();
            const auto plain = openList();
            // Stops here if no list opened, since the comparisons below would be made against an
            // empty rectangle.
            ASSERT_FALSE (plain.isEmpty());
            QRVScreenshots::save (mLastList, "dropdown-list");
            EXPECT_GE (plain.getY(), textOnScreen.getBottom() - 1) << "below the text box";
            EXPECT_GE (plain.getWidth(), 156);

            // The items keep the house look at the combo box's standard height of 21.
            QRVLookAndFeel house;
            int idealWidth = 0, idealHeight = 0;
            house.getIdealPopupMenuItemSize ("Item 1", false, 21, idealWidth, idealHeight);
            EXPECT_EQ (mLastItemHeights, juce::Array<int> ({ idealHeight, idealHeight, idealHeight }));

            auto& style = mDropdown.getStyle();
            style.mPopupOffsetY = 4;
            mDropdown.updateFromDropdownStyle();
            const auto shifted = openList();
            EXPECT_EQ (shifted.getY(), plain.getY() + 4);
            EXPECT_EQ (shifted.getX(), plain.getX());

            // Back to no offset, so that the upward list is judged by its direction alone.
            style.mPopupOffsetY = 0;
            style.mPopupDirection = Direction::upwards;
            mDropdown.updateFromDropdownStyle();
            const auto above = openList();
            EXPECT_LE (above.getBottom(), textOnScreen.getY() + 1) << "above the text box, where there is room";
            // Changing the direction moves the list but does not resize it.
            EXPECT_EQ (above.getHeight(), plain.getHeight());
        }

        TEST_F (DD_LookAndFeel, ADropdownsTextBoxCarriesTheStyleAndAPlainComboBoxGetsTheDefaults)
        {
            auto& style = mDropdown.getStyle();
            style.mLabelText = "Type";
            style.mLabelColour = Colors::PURPS_200;
            style.mTextColour = Colors::ORANGE_100;
            style.mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM().withHeight (17.0f);
            // These two settings live on the combo box, not in the style; the same update has to
            // bring both to the label.
            box().mStringsToRemove = { "Item" };
            box().mDarkenTextOnHover = false;
            mDropdown.updateFromDropdownStyle();

            auto& label = textBox();
            EXPECT_EQ (label.mPrefixText, "Type");
            EXPECT_EQ (label.mPrefixColour, Colors::PURPS_200);
            EXPECT_EQ (label.mTextColour, Colors::ORANGE_100);
            EXPECT_EQ (label.getFont(), style.mFont);
            EXPECT_EQ (label.mStringsToRemove, juce::StringArray ({ "Item" }));
            EXPECT_FALSE (label.mDarkenOnHover);
            EXPECT_FALSE (label.mUpperCase);
            // The label still holds the whole text although "Item" is among the strings to remove,
            // so the removal does not alter the stored text.
            EXPECT_EQ (label.getText(), "Item 2");

            // A plain combo box with this look: a label that darkens and strips nothing; no body drawn.
            QRVDD_LookAndFeel lookAndFeel (&mLocator);
            juce::ComboBox plain;
            plain.setSize (120, 24);
            // Setting the look makes JUCE's combo box ask it for a new text box, so the label can
            // only be looked up after this line.
            plain.setLookAndFeel (&lookAndFeel);
            auto* plainLabel = textBoxOf (plain);
            ASSERT_NE (plainLabel, nullptr);
            EXPECT_TRUE (plainLabel->mDarkenOnHover);
            EXPECT_TRUE (plainLabel->mStringsToRemove.isEmpty());
            EXPECT_EQ (plainLabel->getBounds(), plain.getLocalBounds());
            EXPECT_EQ (plainLabel->getJustificationType(), juce::Justification (juce::Justification::centred));

            // The snapshot starts out transparent and the box has no items or text, so any pixel
            // with alpha would come from a body, outline or arrow. The assertion stops at the
            // first one instead of reporting up to 120 * 24 = 2880.
            const auto shot = plain.createComponentSnapshot (plain.getLocalBounds());
            for (int y = 0; y < shot.getHeight(); ++y)
                for (int x = 0; x < shot.getWidth(); ++x)
                    ASSERT_EQ (shot.getPixelAt (x, y).getAlpha(), 0) << "nothing drawn at " << x << ", " << y;
            // Detached while both objects are alive, as JUCE expects no component to refer to a
            // look that is being destroyed.
            plain.setLookAndFeel (nullptr);
        }
    }
}
