/*
 * Paints a mouse cursor from a picture written as text. createImage turns each character into a
 * pixel, and getCursor builds the cursor from that image once and then returns the kept one.
 */
#include "ui/eqeditor/QRVDragHandCursor.h"

#include <array>
#include <string_view>

namespace
{
    /** One character a pixel: '#' outline, '.' hand, anything else clear. */
    constexpr std::array<std::string_view, 16> handRows {
        "       ##       ",
        "    ###..###    ",
        "   #..#..#..### ",
        "   #..#..#..#..#",
        "   #..#..#..#..#",
        " ###..#..#..#..#",
        "#..#...........#",
        "#..............#",
        " #.............#",
        "  #...........# ",
        "   #..........# ",
        "    #........#  ",
        "    #........#  ",
        "    ##########  ",
        "                ",
        "                ",
    };

    // Each view has its literal's length, so a row of 15 or 17 characters fails the build. The
    // loops in createImage rely on this, as they use one size for both directions.
    constexpr bool everyRowIsAsWideAsThePictureIsHigh()
    {
        for (const auto row : handRows)
            if (row.size() != handRows.size())
                return false;
        return true;
    }
    static_assert (everyRowIsAsWideAsThePictureIsHigh());

    // Counted from 0, column 8 of row 8 is a '.' inside the palm.
    constexpr juce::Point<int> hotSpot { 8, 8 };
}

const juce::MouseCursor& QRVDragHandCursor::getCursor()
{
    if (! mCursor.has_value())
        mCursor.emplace (createImage(), hotSpot.x, hotSpot.y);
    return *mCursor;
}

juce::Image QRVDragHandCursor::createImage()
{
    const auto size = (int) handRows.size();
    // The last argument clears the image, so pixels skipped below stay transparent.
    juce::Image image (juce::Image::ARGB, size, size, true);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const auto pixel = handRows[(size_t) y][(size_t) x];
            if (pixel == '#')
                image.setPixelAt (x, y, juce::Colours::black);
            else if (pixel == '.')
                image.setPixelAt (x, y, juce::Colours::white);
        }
    }
    return image;
}

juce::Point<int> QRVDragHandCursor::getHotSpot() noexcept
{
    return hotSpot;
}
