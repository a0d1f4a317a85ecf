/*
 * Blurs a single-channel image in place with a triangle-weighted window, first along every row and
 * then down the columns of that result. Both passes keep running sums, so the cost per pixel
 * doesn't grow with the radius. makeKernel picks the window size and the multiplier and shift that
 * stand in for a division by the total weight, (r + 1)^2. Samples beyond an edge repeat the edge
 * pixel. The row and column passes are the same algorithm, so a change to one belongs in the other
 * too.
 */
#include "ui/widgets/QRVStackBlur.h"

#include <array>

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

    // Indexed by radius together with stackblur_mul; the two entries work only as a pair. For
    // radius 2 the weights 1 2 3 2 1 add up to 9, and 456 / 2^12 is just over 1/9. Rounding up
    // keeps flat areas at their value: 255 * 9 * 456 >> 12 is 255 again.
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

    // The last index of the two 255-entry tables; it also sizes the fixed window buffers.
    constexpr int maxRadius = 254;
    constexpr int maxStackSize = 2 * maxRadius + 1;
    // Columns blurred side by side: each row of a strip is one short contiguous run, which keeps
    // the column pass in cache and lets the compiler vectorise it across columns.
    constexpr int stripWidth = 64;

    // What both passes need for one radius, worked out once per image.
    struct Kernel
    {
        int radius;
        int stackSize;
        uint32 multiplier;
        uint32 shift;
    };

    Kernel makeKernel (unsigned int requestedRadius)
    {
        // Requests of 0, 1 and 2 all become 2, so even 0 blurs; 300 becomes 254. The limit is
        // applied while the value is still unsigned, so a huge request can't turn negative in the
        // cast.
        const auto radius = requestedRadius < 3 ? 2 : (int) juce::jmin (requestedRadius, (unsigned int) maxRadius);
        return { radius, 2 * radius + 1, QRVStackBlur::stackblur_mul[radius], QRVStackBlur::stackblur_shr[radius] };
    }

    /** One row, in place. The window holds the 2r + 1 samples around the output pixel; the sums of
        its right half (incoming) and left half (outgoing) turn the triangle one step per pixel. */
    void blurRow (uint8* row, int width, const Kernel& k)
    {
        // A ring buffer left uninitialised: the two loops below fill slots 0 to 2r, which are all
        // the slots this radius uses.
        std::array<uint8, maxStackSize> stack;
        const int r = k.radius;
        const int last = width - 1;
        uint32 sum = 0, sumIn = 0, sumOut = 0;

        // The left half and the centre start as copies of the first pixel, with weights 1 to r +
        // 1. The centre counts in sumOut, not in sumIn.
        for (int i = 0; i <= r; ++i)
        {
            stack[(size_t) i] = row[0];
            sum += row[0] * (uint32) (i + 1);
            sumOut += row[0];
        }

        // The right half has weights r down to 1. A row shorter than the radius repeats its last
        // pixel here instead of reading past the end.
        for (int i = 1; i <= r; ++i)
        {
            const uint32 pixel = row[juce::jmin (i, last)];
            stack[(size_t) (i + r)] = (uint8) pixel;
            sum += pixel * (uint32) (r + 1 - i);
            sumIn += pixel;
        }

        // stackPos is the slot of the centre sample; readPos is the pixel that entered the window
        // last.
        int stackPos = r;
        int readPos = juce::jmin (r, last);

        for (int x = 0; x < width; ++x)
        {
            // With radius 2, the row 0 0 90 0 0 starts with sum 90 and sumIn 90, and 90 * 456 >>
            // 12 gives 10. The next steps bring the sum to 180 and 270, so the row becomes 10 20
            // 30 20 10.
            row[x] = (uint8) ((sum * k.multiplier) >> k.shift);
            // Takes one weight off every sample in the left half and the centre. This must happen
            // before sumOut changes, as the leaving sample still has weight 1 in the sum.
            sum -= sumOut;

            // The slot of the sample leaving on the left takes the one entering on the right.
            int leaving = stackPos + k.stackSize - r;
            // One subtraction is enough, since stackPos is below stackSize. At the start with
            // radius 2, 2 + 5 - 2 = 5 wraps to slot 0, the oldest sample.
            if (leaving >= k.stackSize)
                leaving -= k.stackSize;

            // Must read the slot before the entering sample overwrites it.
            sumOut -= stack[(size_t) leaving];

            // Stops at the last pixel, so the right edge is repeated once the window runs past it.
            if (readPos < last)
                ++readPos;

            // Only the final step reads a pixel already written, and its sums are never used.
            stack[(size_t) leaving] = row[readPos];
            sumIn += row[readPos];
            // Adds one weight to every sample in the right half, the new one included, which
            // enters with weight 1.
            sum += sumIn;

            if (++stackPos >= k.stackSize)
                stackPos = 0;

            // The centre sample moves from the incoming half to the outgoing half.
            sumOut += stack[(size_t) stackPos];
            sumIn -= stack[(size_t) stackPos];
        }
    }

    /** Columns [firstColumn, firstColumn + numColumns) at once, in place: the row algorithm with
        one set of sums per column. */
    void blurColumnStrip (uint8* data, int lineStride, int height, int firstColumn, int numColumns, const Kernel& k)
    {
        // One ring buffer for all columns: each slot is a run of stripWidth bytes, one per column.
        // The spacing stays the same when a narrower last strip fills only part of each run.
        std::array<uint8, (size_t) maxStackSize * stripWidth> stack;
        // Zeroed because the loops below add to them from the start.
        std::array<uint32, stripWidth> sum {}, sumIn {}, sumOut {};
        const int r = k.radius;
        const int last = height - 1;
        const int n = numColumns;
        auto* base = data + firstColumn;
        auto rowAt = [base, lineStride] (int y) { return base + (size_t) y * (size_t) lineStride; };
        auto slot = [&stack] (int index) { return stack.data() + (size_t) index * stripWidth; };

        // Fills the left half and the centre from the top row, as blurRow does from its first
        // pixel.
        for (int i = 0; i <= r; ++i)
        {
            const uint8* src = rowAt (0);
            uint8* s = slot (i);
            for (int c = 0; c < n; ++c)
            {
                s[c] = src[c];
                sum[(size_t) c] += src[c] * (uint32) (i + 1);
                sumOut[(size_t) c] += src[c];
            }
        }

        // Fills the right half, repeating the bottom row when the image is lower than the radius.
        for (int i = 1; i <= r; ++i)
        {
            const uint8* src = rowAt (juce::jmin (i, last));
            uint8* s = slot (i + r);
            for (int c = 0; c < n; ++c)
            {
                s[c] = src[c];
                sum[(size_t) c] += src[c] * (uint32) (r + 1 - i);
                sumIn[(size_t) c] += src[c];
            }
        }

        int stackPos = r;
        int readPos = juce::jmin (r, last);

        for (int y = 0; y < height; ++y)
        {
            int leaving = stackPos + k.stackSize - r;
            if (leaving >= k.stackSize)
                leaving -= k.stackSize;

            // Advanced before the sums are updated, so the inner loop has its source row ready.
            // The source lies below the row being written except on the last step, where they are
            // the same row and the sums no longer matter.
            if (readPos < last)
                ++readPos;

            uint8* dst = rowAt (y);
            const uint8* src = rowAt (readPos);
            uint8* out = slot (leaving);

            // The order within a column matters: write the output, drop the outgoing weights, take
            // the old sample out of its slot, and only then store the new one.
            for (int c = 0; c < n; ++c)
            {
                dst[c] = (uint8) ((sum[(size_t) c] * k.multiplier) >> k.shift);
                sum[(size_t) c] -= sumOut[(size_t) c];
                sumOut[(size_t) c] -= out[c];
                out[c] = src[c];
                sumIn[(size_t) c] += src[c];
                sum[(size_t) c] += sumIn[(size_t) c];
            }

            if (++stackPos >= k.stackSize)
                stackPos = 0;

            const uint8* centre = slot (stackPos);
            for (int c = 0; c < n; ++c)
            {
                sumOut[(size_t) c] += centre[c];
                sumIn[(size_t) c] -= centre[c];
            }
        }
    }
}

void QRVStackBlur::applyStackBlurBW (juce::Image& image, unsigned int radius)
{
    // An invalid image or one in another format is left untouched.
    if (! image.isValid() || image.getFormat() != juce::Image::SingleChannel)
        return;

    const auto width = image.getWidth();
    const auto height = image.getHeight();

    if (width <= 0 || height <= 0)
        return;

    const auto kernel = makeKernel (radius);
    // Gives direct access to the image's own pixels, so no separate result has to be copied back.
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
    // Both passes step one byte per pixel and would mix in other bytes at a wider stride.
    jassert (bitmap.pixelStride == 1);

    for (int y = 0; y < height; ++y)
        blurRow (bitmap.getLinePointer (y), width, kernel);

    // The last strip takes what is left: a width of 100 gives strips of 64 and 36 columns.
    for (int x = 0; x < width; x += stripWidth)
        blurColumnStrip (bitmap.data, bitmap.lineStride, height, x, juce::jmin (stripWidth, width - x), kernel);
}
