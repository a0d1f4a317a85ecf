#include "engine/dsp/analysis/QRVSimdFFT.h"

#include "engine/dsp/analysis/QRVSimdFFTKernels.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using Kernels = QRVSimdFFTKernels<QRVSimdFFTVectorNative>;

constexpr int maxRadices = 13;
constexpr double twoPi = 6.283185307179586476925286766559;

/** Splits the lane length into radices, tried in a fixed order and each taken as often as it
    divides; a 2 goes to the front so that it runs on the longest sub-transforms. False when a
    prime other than 2, 3 and 5 remains or the list would be too long. */
bool factorise (int laneLength, bool isReal, int* factors)
{
    static constexpr int realOrder[] { 4, 2, 3, 5 };
    static constexpr int complexOrder[] { 5, 3, 4, 2 };
    const int* order = isReal ? realOrder : complexOrder;
    int* radices = factors + 2;
    int remaining = laneLength, count = 0;

    for (int t = 0; t < 4; ++t)
    {
        const int radix = order[t];

        while (remaining > 1 && remaining % radix == 0)
        {
            if (count == maxRadices)
                return false;

            if (radix == 2 && count > 0)
            {
                std::memmove (radices + 1, radices, size_t (count) * sizeof (int));
                radices[0] = 2;
            }
            else
            {
                radices[count] = radix;
            }

            ++count;
            remaining /= radix;
        }
    }

    factors[0] = laneLength;
    factors[1] = count;
    return remaining == 1;
}

/** cos and sin of W^(mk), W = e^(-2 pi i/N), for m = 1, 2, 3, column k in lane k mod 4 of the
    six vectors of group k / 4. */
void fillFinalizeTwiddles (simdfft_setup& setup)
{
    for (int k = 0; k < setup.vector_pairs; ++k)
    {
        const int group = k / 4, lane = k % 4;

        for (int m = 1; m <= 3; ++m)
        {
            const auto angle = float (-twoPi * m * k / setup.size);
            const int index = 2 * (3 * group + m - 1) * 4 + lane;
            setup.finalize_twiddles[index] = float (std::cos (double (angle)));
            setup.finalize_twiddles[index + 4] = float (std::sin (double (angle)));
        }
    }
}

/** The lane passes' twiddles: per stage of radix r and each j = 1 .. r - 1, a block of the
    cos and sin of q * phi_j, phi_j = j * l1 * 2 pi / n. Real stages store q = 1 .. (ido - 1)/2
    in blocks of ido floats and the last stage none; complex stages store q = 0 .. ido - 1 in
    blocks of 2 ido floats, and one more pair after the very last block. */
void fillStageTwiddles (simdfft_setup& setup, bool isReal)
{
    const int n = setup.factors[0], numRadices = setup.factors[1];
    const auto step = float (twoPi / n);
    float* tw = setup.stage_twiddles;
    float lastPhi = 0.0f;
    int lastIdo = 0;

    auto store = [] (float* pair, float angle)
    {
        pair[0] = float (std::cos (double (angle)));
        pair[1] = float (std::sin (double (angle)));
    };

    for (int stage = 0, l1 = 1; stage < (isReal ? numRadices - 1 : numRadices); ++stage)
    {
        const int radix = setup.factors[2 + stage], ido = n / (l1 * radix);

        for (int j = 1; j < radix; ++j)
        {
            const float phi = float (j * l1) * step;

            if (isReal)
            {
                for (int q = 1; q <= (ido - 1) / 2; ++q)
                    store (tw + 2 * (q - 1), float (q) * phi);
                tw += ido;
            }
            else
            {
                for (int q = 0; q < ido; ++q)
                    store (tw + 2 * q, float (q) * phi);
                tw += 2 * ido;
            }

            lastPhi = phi;
            lastIdo = ido;
        }

        l1 *= radix;
    }

    if (! isReal)
        store (tw, float (lastIdo) * lastPhi);
}
} // namespace

//==============================================================================
simdfft_setup* simdfft_new_setup (int N, int kind)
{
    const bool isReal = kind == SIMDFFT_REAL;

    // Whole blocks of four columns: 32 real or 16 complex points.
    if (N <= 0 || N % (isReal ? 32 : 16) != 0)
        return nullptr;

    int factors[15] {};
    if (! factorise (N / 4, isReal, factors))
        return nullptr;

    auto* setup = static_cast<simdfft_setup*> (std::malloc (sizeof (simdfft_setup)));
    if (setup == nullptr)
        return nullptr;

    setup->size = N;
    setup->kind = isReal ? SIMDFFT_REAL : SIMDFFT_COMPLEX;
    setup->vector_pairs = (isReal ? N / 2 : N) / 4;
    std::memcpy (setup->factors, factors, sizeof (factors));

    const size_t numVectors = 2 * size_t (setup->vector_pairs);
    setup->data = static_cast<float*> (simdfft_aligned_malloc (numVectors * 4 * sizeof (float)));
    if (setup->data == nullptr)
    {
        std::free (setup);
        return nullptr;
    }

    setup->finalize_twiddles = setup->data;
    setup->stage_twiddles = setup->data + (numVectors * 3 / 4) * 4;
    std::memset (setup->data, 0, numVectors * 4 * sizeof (float));

    fillFinalizeTwiddles (*setup);
    fillStageTwiddles (*setup, isReal);
    return setup;
}

void simdfft_destroy_setup (simdfft_setup* setup)
{
    if (setup == nullptr)
        return;

    simdfft_aligned_free (setup->data);
    std::free (setup);
}

void simdfft_transform (const simdfft_setup* setup, const float* input, float* output, float* work, int direction)
{
    Kernels::transform (*setup, input, output, work, direction, false);
}

void simdfft_transform_ordered (const simdfft_setup* setup, const float* input, float* output, float* work,
                                int direction)
{
    Kernels::transform (*setup, input, output, work, direction, true);
}

void simdfft_zreorder (const simdfft_setup* setup, const float* input, float* output, int direction)
{
    Kernels::reorder (*setup, input, output, direction);
}

void simdfft_zconvolve_accumulate (const simdfft_setup* setup, const float* a, const float* b, float* ab,
                                   float scaling)
{
    Kernels::convolveAccumulate (*setup, a, b, ab, scaling);
}

//==============================================================================
// The raw address of the system block sits in the 8 bytes just before the aligned one.

void* simdfft_aligned_malloc (size_t numBytes)
{
    void* raw = std::malloc (numBytes + 64);
    if (raw == nullptr)
        return nullptr;

    const auto aligned = (reinterpret_cast<std::uintptr_t> (raw) & ~std::uintptr_t (63)) + 64;
    reinterpret_cast<void**> (aligned)[-1] = raw;
    return reinterpret_cast<void*> (aligned);
}

void simdfft_aligned_free (void* block)
{
    if (block != nullptr)
        std::free (static_cast<void**> (block)[-1]);
}

int simdfft_simd_size (void)
{
    return 4;
}

void simdfft_validate_simd (void)
{
    using V = QRVSimdFFTVectorNative;
    using Vec = V::Vec;

    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float (i);

    Vec v[4];
    std::memcpy (v, values, sizeof (values));

    // Prints the lanes of up to four vectors with a format that takes them all.
    auto print = [] (const char* format, Vec v0, Vec v1 = V::zero(), Vec v2 = V::zero(), Vec v3 = V::zero())
    {
        double lanes[16];
        const Vec vectors[4] { v0, v1, v2, v3 };
        for (int i = 0; i < 16; ++i)
            lanes[i] = double (V::lane (vectors[i / 4], i % 4));

        std::printf (format, lanes[0], lanes[1], lanes[2], lanes[3], lanes[4], lanes[5], lanes[6], lanes[7],
                     lanes[8], lanes[9], lanes[10], lanes[11], lanes[12], lanes[13], lanes[14], lanes[15]);
    };

    Vec a, b;
    print ("VZERO=[%2g %2g %2g %2g]\n", V::zero());
    print ("VADD(4:7,8:11)=[%2g %2g %2g %2g]\n", v[1] + v[2]);
    print ("VMUL(4:7,8:11)=[%2g %2g %2g %2g]\n", v[1] * v[2]);
    print ("VMADD(4:7,8:11,0:3)=[%2g %2g %2g %2g]\n", v[1] * v[2] + v[0]);
    V::interleave2 (v[1], v[2], a, b);
    print ("INTERLEAVE2(4:7,8:11)=[%2g %2g %2g %2g] [%2g %2g %2g %2g]\n", a, b);
    V::uninterleave2 (v[1], v[2], a, b);
    print ("UNINTERLEAVE2(4:7,8:11)=[%2g %2g %2g %2g] [%2g %2g %2g %2g]\n", a, b);
    print ("LD_PS1(15)=[%2g %2g %2g %2g]\n", V::splat (values[15]));
    print ("VSWAPHL(4:7,8:11)=[%2g %2g %2g %2g]\n", V::swapHighLow (v[1], v[2]));
    V::transpose4 (v[0], v[1], v[2], v[3]);
    print ("VTRANSPOSE4(0:3,4:7,8:11,12:15)=[%2g %2g %2g %2g] [%2g %2g %2g %2g] [%2g %2g %2g %2g] [%2g %2g %2g %2g]\n",
           v[0], v[1], v[2], v[3]);
    std::fflush (stdout);
}
