#include "ui/widgets/drawing/QRVStackBlur.h"

#include <array>
#include <vector>

namespace QRVStackBlur
{
    // Each multiplier is 2^shift / (r + 1)^2 rounded up, with the shift that puts it in 257..512:
    // the largest sum, 255 (r + 1)^2, times the multiplier stays below 2^32.
    const unsigned short stackblur_mul[255] = {
        512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512,
        454, 405, 364, 328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512,
        482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271, 259, 496, 475, 456,
        437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512,
        497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328,
        320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465, 456,
        446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335,
        329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512,
        505, 497, 489, 482, 475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405,
        399, 394, 389, 383, 378, 373, 368, 364, 359, 354, 350, 345, 341, 337, 332, 328,
        324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
        268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456,
        451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388,
        385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335,
        332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292,
        289, 287, 285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259
    };

    const unsigned char stackblur_shr[255] = {
        9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17,
        17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 18, 19,
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20,
        20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21,
        21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21,
        21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
        22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
        22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 23,
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
        23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
        24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
        24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
        24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
        24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24
    };
}

namespace
{
    using juce::uint32;
    using juce::uint8;

    constexpr int maxRadius = 254;
    constexpr int maxStackSize = 2 * maxRadius + 1;

    // Lines are blurred several at a time, each a "lane" with sums of its own, side by side in
    // memory so that the compiler vectorises across lanes. In the column pass the lanes are
    // neighbouring columns as they lie; the row pass copies a band of rows into a transposed
    // buffer first (and back after), where they lie side by side too.
    constexpr int columnLanes = 64;
    constexpr int rowLanes = 16;

    struct Kernel
    {
        int radius;
        int stackSize;
        uint32 multiplier;
        uint32 shift;
    };

    Kernel makeKernel (unsigned int requestedRadius)
    {
        const auto radius = requestedRadius < 3 ? 2 : (int) juce::jmin (requestedRadius, (unsigned int) maxRadius);
        return { radius, 2 * radius + 1, QRVStackBlur::stackblur_mul[radius], QRVStackBlur::stackblur_shr[radius] };
    }

    /** Blurs `numLanes` lines in place, side by side: sample i of lane l lies at
        base + i * step + l.

        Each lane keeps a window of its 2r + 1 samples around the output in a circular stack,
        with the sum of its right half (incoming) and left half (outgoing): the triangle moves
        one sample per step by adding the incoming half and taking away the outgoing one. Samples
        beyond either end repeat the end sample. Each lane only reads and writes its own samples
        and sums, so lanes never alias one another. */
    template <int MaxLanes>
    void blurLanes (uint8* base, int numLanes, int length, int step, const Kernel& k)
    {
        std::array<uint8, (size_t) maxStackSize * MaxLanes> stack;
        std::array<uint32, MaxLanes> sum {}, sumIn {}, sumOut {};
        const int r = k.radius;
        const int last = length - 1;
        const int n = numLanes;
        auto sample = [base, step] (int index, int lane) -> uint8& { return base[(ptrdiff_t) index * step + lane]; };
        auto slot = [&stack] (int index) { return stack.data() + (size_t) index * MaxLanes; };

        for (int i = 0; i <= r; ++i)
        {
            uint8* s = slot (i);
            for (int l = 0; l < n; ++l)
            {
                const uint32 value = sample (0, l);
                s[l] = (uint8) value;
                sum[(size_t) l] += value * (uint32) (i + 1);
                sumOut[(size_t) l] += value;
            }
        }

        for (int i = 1; i <= r; ++i)
        {
            uint8* s = slot (i + r);
            const int index = juce::jmin (i, last);
            for (int l = 0; l < n; ++l)
            {
                const uint32 value = sample (index, l);
                s[l] = (uint8) value;
                sum[(size_t) l] += value * (uint32) (r + 1 - i);
                sumIn[(size_t) l] += value;
            }
        }

        int stackPos = r;
        int readPos = juce::jmin (r, last);
        const uint32 multiplier = k.multiplier;
        const uint32 shift = k.shift;

        for (int i = 0; i < last; ++i)
        {
            // The slot of the sample leaving on the left takes the one entering on the right.
            int leaving = stackPos + k.stackSize - r;
            if (leaving >= k.stackSize)
                leaving -= k.stackSize;

            if (readPos < last)
                ++readPos;

            // Before the last step the incoming sample always lies ahead of the output.
            uint8* __restrict__ output = base + (ptrdiff_t) i * step;
            const uint8* __restrict__ incoming = base + (ptrdiff_t) readPos * step;
            uint8* __restrict__ out = slot (leaving);

            for (int l = 0; l < n; ++l)
            {
                output[l] = (uint8) ((sum[(size_t) l] * multiplier) >> shift);
                const uint32 value = incoming[l];
                sum[(size_t) l] -= sumOut[(size_t) l];
                sumOut[(size_t) l] -= out[l];
                out[l] = (uint8) value;
                sumIn[(size_t) l] += value;
                sum[(size_t) l] += sumIn[(size_t) l];
            }

            if (++stackPos >= k.stackSize)
                stackPos = 0;

            // The centre sample moves from the incoming half to the outgoing half.
            const uint8* centre = slot (stackPos);
            for (int l = 0; l < n; ++l)
            {
                sumOut[(size_t) l] += centre[l];
                sumIn[(size_t) l] -= centre[l];
            }
        }

        // The last output needs no update after it.
        for (int l = 0; l < n; ++l)
            sample (last, l) = (uint8) ((sum[(size_t) l] * multiplier) >> shift);
    }
}

namespace
{
    /** Copies `rows` rows of the image into the band, sample x of row j at x * rowLanes + j, or
        back. */
    void transposeBand (uint8* firstRow, int lineStride, int rows, int width, uint8* band, bool intoBand)
    {
        for (int j = 0; j < rows; ++j)
        {
            uint8* row = firstRow + (ptrdiff_t) j * lineStride;

            if (intoBand)
                for (int x = 0; x < width; ++x)
                    band[(size_t) x * rowLanes + (size_t) j] = row[x];
            else
                for (int x = 0; x < width; ++x)
                    row[x] = band[(size_t) x * rowLanes + (size_t) j];
        }
    }
}

void QRVStackBlur::applyStackBlurBW (juce::Image& image, unsigned int radius)
{
    if (! image.isValid() || image.getFormat() != juce::Image::SingleChannel)
        return;

    const auto width = image.getWidth();
    const auto height = image.getHeight();

    if (width <= 0 || height <= 0)
        return;

    const auto kernel = makeKernel (radius);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
    jassert (bitmap.pixelStride == 1);

    std::vector<uint8> band ((size_t) width * rowLanes);

    for (int y = 0; y < height; y += rowLanes)
    {
        const int rows = juce::jmin (rowLanes, height - y);
        transposeBand (bitmap.getLinePointer (y), bitmap.lineStride, rows, width, band.data(), true);
        blurLanes<rowLanes> (band.data(), rows, width, rowLanes, kernel);
        transposeBand (bitmap.getLinePointer (y), bitmap.lineStride, rows, width, band.data(), false);
    }

    for (int x = 0; x < width; x += columnLanes)
        blurLanes<columnLanes> (bitmap.data + x, juce::jmin (columnLanes, width - x), height, bitmap.lineStride, kernel);
}
