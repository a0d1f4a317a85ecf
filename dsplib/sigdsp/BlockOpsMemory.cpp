#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Memory contract, raw float files, table lookups and the index-carrying sort.
namespace sigdsp
{
namespace
{
using contract::holds;

constexpr std::size_t blockAlignment = 16;

/** A block of count elements of the given size aligned to 16 bytes; null for a negative count or
    when the allocator fails. The size is computed in 64-bit arithmetic. */
void* allocateAligned (int count, std::size_t elementSize) noexcept
{
    if (count < 0)
        return nullptr;
    const std::uint64_t bytes = std::uint64_t (count) * elementSize;
    // aligned_alloc wants a multiple of the alignment.
    const std::uint64_t rounded = (bytes + blockAlignment - 1) & ~std::uint64_t (blockAlignment - 1);
    return std::aligned_alloc (blockAlignment, std::size_t (rounded));
}

inline bool hasPath (const char* path) noexcept
{
    return path != nullptr && path[0] != '\0';
}

/** The 32-bit fixed-point image of a position in table entries, modulo 2^32: the float value is
    truncated toward zero and wraps like an integer. Finite values beyond the 64-bit range are
    multiples of 2^32 (so 0), as is anything that is not finite. */
std::uint32_t toPhase (float value) noexcept
{
    constexpr float limit = 9.2233720368547758e18f; // 2^63
    if (! (std::fabs (value) < limit))
        return 0;
    return std::uint32_t (static_cast<std::uint64_t> (static_cast<std::int64_t> (value)));
}

/** Position of a De Bruijn multiple's top five bits for x = 2^k (sequence 0x077CB531). */
constexpr int deBruijnPosition[32] = { 0,  1,  28, 2,  29, 14, 24, 3,  30, 22, 20, 15, 25, 17, 4,  8,
                                       31, 27, 13, 23, 21, 19, 16, 7,  26, 12, 18, 6,  11, 5,  10, 9 };

inline void exchange (float* d, int* idx, int i, int j) noexcept
{
    std::swap (d[i], d[j]);
    std::swap (idx[i], idx[j]);
}

/** Hoare partition of d[lo..hi] around d[lo] for a descending order; returns j such that every
    value of lo..j is at least every value of j + 1..hi, with lo <= j < hi. */
int partitionDescending (float* d, int* idx, int hi, int lo) noexcept
{
    const float pivot = d[lo];
    int i = lo - 1;
    int j = hi + 1;
    for (;;)
    {
        do
            --j;
        while (pivot > d[j]);
        do
            ++i;
        while (d[i] > pivot);
        if (i >= j)
            return j;
        exchange (d, idx, i, j);
    }
}
} // namespace

//==============================================================================
float* BlockOps::sseallocf (int n) { return static_cast<float*> (allocateAligned (n, sizeof (float))); }
double* BlockOps::sseallocd (int n) { return static_cast<double*> (allocateAligned (n, sizeof (double))); }
int* BlockOps::ssealloci (int n) { return static_cast<int*> (allocateAligned (n, sizeof (int))); }
void BlockOps::ssefree (void* p) { std::free (p); }

//==============================================================================
int BlockOps::save (const float* d, int n, const char* path, bool append)
{
    if (! hasPath (path))
        return -1;
    const int count = std::max (n, 0);
    if (! holds (count == 0 || d != nullptr))
        return -1;

    std::FILE* file = std::fopen (path, append ? "a+b" : "wb");
    if (file == nullptr)
        return -1;
    const std::size_t written = count > 0 ? std::fwrite (d, sizeof (float), std::size_t (count), file) : 0;
    // Buffered values reach the file only at close; a failing close loses them.
    if (std::fclose (file) != 0)
        return -1;
    return int (written);
}

int BlockOps::load (float* d, int n, const char* path, int offset)
{
    if (! hasPath (path) || offset < 0)
        return -1;
    const int count = std::max (n, 0);
    if (! holds (count == 0 || d != nullptr))
        return -1;

    std::FILE* file = std::fopen (path, "rb");
    if (file == nullptr)
        return -1;
    if (std::fseek (file, long (offset) * long (sizeof (float)), SEEK_SET) != 0)
    {
        std::fclose (file);
        return -1;
    }
    const std::size_t read = count > 0 ? std::fread (d, sizeof (float), std::size_t (count), file) : 0;
    std::fclose (file);
    return int (read);
}

int BlockOps::getsize (const char* path)
{
    if (! hasPath (path))
        return -1;
    std::FILE* file = std::fopen (path, "rb");
    if (file == nullptr)
        return -1;
    if (std::fseek (file, 0, SEEK_END) != 0)
    {
        std::fclose (file);
        return -1;
    }
    const long bytes = std::ftell (file);
    std::fclose (file);
    if (bytes < 0)
        return -1;
    // Measured in 64 bits: a count that does not fit an int is a failure, never a wrapped value.
    const long long count = static_cast<long long> (bytes) / static_cast<long long> (sizeof (float));
    return count <= INT_MAX ? int (count) : -1;
}

//==============================================================================
int BlockOps::twopownton (int x)
{
    const std::uint32_t hash = (static_cast<std::uint32_t> (x) * 0x077CB531u) >> 27;
    return deBruijnPosition[hash];
}

int BlockOps::mtabinv (const float* t, float x, int n)
{
    int r = 0;
    int m = n;
    while (m > 1)
    {
        const int h = m >> 1;
        if (x >= t[r + h])
            r += h;
        m -= h;
    }
    return r;
}

float BlockOps::linlookup (float* d, int n, const float* t, int e, float start, float step)
{
    if (! holds (e >= 1 && e <= 30))
        return start;

    // The top e bits of the phase index the table; the bits below them are the fraction.
    const int shift = 32 - e;
    const float scale = std::ldexp (1.0f, shift);
    std::uint32_t phase = toPhase (start * scale + 0.5f);
    const std::uint32_t increment = toPhase (step * scale + 0.5f);
    const std::uint32_t fractionMask = (std::uint32_t (1) << shift) - 1u;

    for (int k = 0; k < n; ++k)
    {
        const std::uint32_t index = phase >> shift;
        const std::uint32_t field = phase & fractionMask;
        const std::uint32_t mantissa = shift >= 23 ? field >> (shift - 23) : field << (23 - shift);
        // A float in [1, 2) with the fraction bits as its mantissa, minus 1.
        const std::uint32_t bits = 0x3f800000u | mantissa;
        float oneToTwo;
        std::memcpy (&oneToTwo, &bits, sizeof oneToTwo);
        const float fraction = oneToTwo - 1.0f;

        const float lower = t[index];
        d[k] = (t[index + 1] - lower) * fraction + lower;
        phase += increment;
    }

    const float toEntries = float (1u << e) * 2.3283064365386963e-10f; // 2^e * 2^-32
    return float (phase) * toEntries;
}

//==============================================================================
void BlockOps::isort (float* d, int* idx, int n)
{
    if (n < 1)
        return;
    for (int k = 0; k < n; ++k)
        idx[k] = k;
    qs (d, idx, n - 1, 0);
}

void BlockOps::qs (float* d, int* idx, int hi, int lo)
{
    // The smaller side recurses and the larger one loops, so the depth stays logarithmic even for
    // already ordered input, where the first element as pivot splits off one value at a time.
    while (hi - lo > 1)
    {
        const int j = partitionDescending (d, idx, hi, lo);
        if (j - lo < hi - j)
        {
            qs (d, idx, j, lo);
            lo = j + 1;
        }
        else
        {
            qs (d, idx, hi, j + 1);
            hi = j;
        }
    }
    if (hi - lo == 1 && d[hi] > d[lo])
        exchange (d, idx, hi, lo);
}
} // namespace sigdsp
