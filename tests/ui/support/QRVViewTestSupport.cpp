/*
 * Turns gestures on a component into mouse events for the peer of its top-level window. A gesture
 * usually goes through inWindow, which converts the point, and send, which finds the peer and
 * stamps the event from one clock shared by all gestures. The keyboard state is global too: click,
 * press and dragTo set it, click and release clear it, so a press needs its release or the keys
 * stay held for later tests. The picture comparisons share none of this state.
 */
#include "ui/support/QRVViewTestSupport.h"

#include "ui/support/QRVTestWindow.h"

#include <gtest/gtest.h>

namespace QRVViewTestSupport
{
    namespace
    {
        /** JUCE looks the window system's atoms up once, when its desktop is first made; a test
            window made first creates them. Whichever test runs first (a tooltip, a menu, a
            window) then finds them. */
        class WindowSystemFirst : public ::testing::Environment
        {
        public:
            void SetUp() override
            {
                QRVTestWindow::prepareWindowSystem();
            }
        };

        // Static initialisation registers the environment before the tests start; GoogleTest takes
        // ownership of the pointer and deletes it.
        [[maybe_unused]] auto* const windowSystemFirst = ::testing::AddGlobalTestEnvironment (new WindowSystemFirst());

        /** Event times of our own: a second apart, so that presses count as separate clicks
            unless a gesture asks otherwise. */
        juce::int64 nextEventTime (ClickCount count)
        {
            // The clock starts at the real time, then moves by its own steps. After one click, a
            // second that continues it presses 50 + 50 + 50 = 150 ms after the first press; a
            // single one presses 50 + 1000 + 50 = 1100 ms after it.
            static juce::int64 time = juce::Time::currentTimeMillis();
            time += count == ClickCount::continuesPrevious ? 50 : 1000;
            return time;
        }

        void send (juce::Component& component, juce::Point<float> positionInWindow, juce::ModifierKeys modifiers, ClickCount count)
        {
            auto* peer = component.getTopLevelComponent()->getPeer();
            jassert (peer != nullptr);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInWindow, modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    nextEventTime (count));
        }

        juce::Point<float> inWindow (juce::Component& component, juce::Point<int> position)
        {
            // Offsets and transforms of the parents count: with the component at (10, 20) in an
            // unscaled window, its point (5, 5) becomes (15, 25).
            return component.getTopLevelComponent()->getLocalPoint (&component, position).toFloat();
        }
    }

    void click (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers, ClickCount count)
    {
        const auto where = inWindow (component, position);
        const auto keysOnly = modifiers.withoutMouseButtons();

        // JUCE takes the keys of a mouse event from the keyboard's state, as the window system
        // reports it with every event: hold them there for the gesture.
        juce::ModifierKeys::currentModifiers = keysOnly;
        // The pointer arrives with no button held, so that the next event is a change from up to
        // down at this place.
        send (component, where, keysOnly, count);
        send (component, where, modifiers, ClickCount::continuesPrevious);
        send (component, where, keysOnly, ClickCount::continuesPrevious);
        juce::ModifierKeys::currentModifiers = {};
    }

    void press (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers)
    {
        const auto where = inWindow (component, position);
        juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
        send (component, where, modifiers.withoutMouseButtons(), ClickCount::single);
        send (component, where, modifiers, ClickCount::continuesPrevious);
    }

    void dragTo (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers)
    {
        juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
        send (component, inWindow (component, position), modifiers, ClickCount::continuesPrevious);
    }

    void release (juce::Component& component, juce::Point<int> position)
    {
        // No modifiers are passed in: the keys are those left by the last press or dragTo.
        const auto keys = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        send (component, inWindow (component, position), keys, ClickCount::continuesPrevious);
        juce::ModifierKeys::currentModifiers = {};
    }

    void wheel (juce::Component& component, juce::Point<int> position, float deltaY, float deltaX)
    {
        auto* peer = component.getTopLevelComponent()->getPeer();
        jassert (peer != nullptr);
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inWindow (component, position),
                                nextEventTime (ClickCount::single), details);
    }

    void moveTo (juce::Component& component, juce::Point<int> position)
    {
        send (component, inWindow (component, position), {}, ClickCount::single);
    }

    void moveAway (juce::Component& component)
    {
        // Already in window coordinates, whose origin is the window's top left corner, so a
        // negative point lies outside.
        send (component, { -50.0f, -50.0f }, {}, ClickCount::single);
    }

    int channelDistance (juce::Colour a, juce::Colour b)
    {
        // Colours that differ by 4 in red and 25 in blue are 25 apart, not 29.
        return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                           std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue() - (int) b.getBlue()));
    }

    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                largest = juce::jmax (largest, channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
        return largest;
    }

    bool identical (const juce::Image& a, const juce::Image& b)
    {
        // Bounds come first: largestDifference walks the size of `a` alone and would skip the
        // surplus of a larger `b`.
        return a.getBounds() == b.getBounds() && largestDifference (a, b) == 0;
    }
}
