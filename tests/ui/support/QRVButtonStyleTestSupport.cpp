/*
 * Builds buttons for style tests, paints a style straight into an image, and measures the result
 * pixel by pixel. An image from render goes to the column and bounds scans, while expectedGradient
 * and rectangleIcon supply colours and shapes to compare against. The helpers keep no state
 * between calls, but render leaves its toggle state set on the button.
 */
#include "QRVButtonStyleTestSupport.h"

#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

namespace QRVButtonStyleTestSupport
{
    std::unique_ptr<QRVButton> makeButton (QRVButtonStyle style, int width, int height, const juce::String& text)
    {
        auto button = std::make_unique<QRVButton> (nullptr);
        button->setButtonStyle (style);
        button->setButtonText (text);
        button->setSize (width, height);
        return button;
    }

    juce::Image render (QRVButton& button, bool isOn, bool isOver, bool isDown, juce::Rectangle<int> canvas)
    {
        // The on state is read from the button, so it is set first, without notifying listeners;
        // over and down go straight to paint.
        button.setToggleState (isOn, juce::dontSendNotification);
        const auto area = canvas.getUnion (button.getLocalBounds());
        // JUCE images need at least one pixel per side. Clearing to transparent lets paintedBounds
        // tell drawn pixels from untouched ones.
        juce::Image image (juce::Image::ARGB, juce::jmax (area.getWidth(), 1), juce::jmax (area.getHeight(), 1), true);
        juce::Graphics g (image);
        button.getButtonStyle()->paint (g, isOver, isDown);
        return image;
    }

    juce::Colour expectedGradient (juce::Colour from, juce::Point<float> start, juce::Colour to, juce::Point<float> end, int x, int y)
    {
        const auto axis = end - start;
        const auto toPixel = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - start;
        // The start and end points must differ, since the squared axis length is the divisor. From
        // (0, 0) to (10, 0), pixel x = 4 gives 4.5 * 10 / 100 = 0.45.
        const auto t = juce::jlimit (0.0f, 1.0f, (toPixel.x * axis.x + toPixel.y * axis.y) / (axis.x * axis.x + axis.y * axis.y));
        return from.interpolatedWith (to, t);
    }

    juce::String rectangleIcon (int width, int height, juce::Colour colour)
    {
        const auto w = juce::String (width), h = juce::String (height);
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + w + R"(" height=")" + h + R"(" viewBox="0 0 )" + w + " " + h
             + R"("><rect x="0" y="0" width=")" + w + R"(" height=")" + h + R"(" fill="#)" + colour.toDisplayString (false) + R"("/></svg>)";
    }

    juce::Range<int> columnsOf (const juce::Image& image, int y, juce::Colour colour, int tolerance)
    {
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            if (QRVViewTestSupport::channelDistance (image.getPixelAt (x, y), colour) <= tolerance)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        // Both ends are matching columns, so getLength() is one less than the columns spanned.
        // Gaps are ignored: matches at 2 and 9 alone give (2, 9).
        return { first, last };
    }

    juce::Range<int> firstRunOf (const juce::Image& image, int y, juce::Colour colour, int tolerance, int minimumLength)
    {
        int start = -1;
        // The extra step at x == width never matches, which closes a run touching the right edge.
        for (int x = 0; x <= image.getWidth(); ++x)
        {
            const bool matches = x < image.getWidth() && QRVViewTestSupport::channelDistance (image.getPixelAt (x, y), colour) <= tolerance;
            if (matches && start < 0)
                start = x;
            else if (! matches && start >= 0)
            {
                // Here x is one past the run: columns 3 to 7 end at x = 8, giving length 5.
                if (x - start >= minimumLength)
                    return { start, x - 1 };
                start = -1;
            }
        }
        return { -1, -1 };
    }

    juce::Rectangle<int> paintedBounds (const juce::Image& image)
    {
        juce::Rectangle<int> bounds;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
        return bounds;
    }
}
