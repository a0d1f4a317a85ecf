#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

// What the synthesis units share: the two exponential approximations, safe conversions of the
// ramp steps, the set-phase request, the dither table, the noise-shaping filter and the scheme of
// the process-wide tables. Internal to the library.
namespace sigdsp::synth
{
//==============================================================================
/** ((((1.0856791e-8 x + 6.0184965e-7) x + 4.08663e-5) x + 0.0019527233) x + 0.062500305) x + 1,
    about e^(x/16), raised to the 16th power by four squarings: about e^x. */
inline float e5Pow16 (float x) noexcept
{
    float e = ((((1.0856791e-8f * x + 6.0184965e-7f) * x + 4.08663e-5f) * x + 0.0019527233f) * x + 0.062500305f) * x + 1.0f;
    for (int k = 0; k < 4; ++k)
        e *= e;
    return e;
}

/** ((5.949053e-6 x + 0.00048274797) x + 0.031261317) x + 0.99999636, about e^(x/32), raised to the
    32nd power by five squarings: about e^x. */
inline float e3Pow32 (float x) noexcept
{
    float e = ((5.949053e-6f * x + 0.00048274797f) * x + 0.031261317f) * x + 0.99999636f;
    for (int k = 0; k < 5; ++k)
        e *= e;
    return e;
}

//==============================================================================
/** x limited to [lo, hi]; NaN gives lo, so a bad control never reaches an index or a cast. */
inline float clampControl (float x, float lo, float hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

inline float clamp01 (float x) noexcept
{
    return clampControl (x, 0.0f, 1.0f);
}

/** Truncation toward zero into 64 bits, saturated; NaN gives 0. The ramp steps pass through here
    because a float-to-integer conversion out of range is undefined. */
inline std::int64_t truncToInt64 (double x) noexcept
{
    constexpr double limit = 9.2233720368547748e18; // 2^63
    if (! (x == x))
        return 0;
    if (x >= limit)
        return INT64_MAX;
    if (x <= -limit)
        return INT64_MIN;
    return static_cast<std::int64_t> (x);
}

/** Nearest integer with halves away from zero (adding +-0.5 and truncating), saturated. */
inline std::int64_t roundHalfAway (double x) noexcept
{
    return truncToInt64 (x < 0.0 ? x - 0.5 : x + 0.5);
}

/** The per-sample step of a 32-bit phase quantity, trunc((target - present) c) in double
    precision, as a wrap-around addend. */
inline std::uint32_t phaseStep (double target, double present, float c) noexcept
{
    return static_cast<std::uint32_t> (truncToInt64 ((target - present) * double (c)));
}

/** The 32-bit value as signed: the jump of a wrap-around phase lies between 2^31 - 1 and -2^31. */
inline std::int32_t asSigned (std::uint32_t x) noexcept
{
    return static_cast<std::int32_t> (x);
}

/** Arithmetic shift right of a signed 32-bit value (floor division by 2^s). */
inline std::int32_t shiftRightArithmetic (std::int32_t x, int s) noexcept
{
    return x >= 0 ? (x >> s) : ~((~x) >> s);
}

//==============================================================================
/** The frequency mapping of the oscillators: a control f in [0, 1] gives lo (hi/lo)^f, as a 32-bit
    phase increment inc0 e^(f ln(hi/lo)) with inc0 = lo 2^32/fs. */
struct PitchRange
{
    float lo = 0.0f;
    float hi = 0.0f;
    float inc0 = 0.0f;
    float lnRatio = 0.0f;

    /** lo = min(fa, fb) and hi = max(fa, fb), each clamped into [kmin fs, kmax fs]. */
    static PitchRange make (float fa, float fb, float fs, float kmin, float kmax) noexcept
    {
        PitchRange r;
        const float least = kmin * fs, most = kmax * fs;
        r.lo = clampControl (fa < fb ? fa : fb, least, most);
        r.hi = clampControl (fa < fb ? fb : fa, least, most);
        r.inc0 = float (4294967296.0 * double (r.lo) / double (fs));
        r.lnRatio = std::log (r.hi / r.lo);
        return r;
    }

    /** The increment for control f (already clamped), in phase units per sample. */
    float increment (float f) const noexcept
    {
        return inc0 * e5Pow16 (f * lnRatio);
    }
};

//==============================================================================
/** A pending phase that another call hands to the next Update: SetPhase stores the phase and then
    counts the request; Update takes the latest phase when the count moved. Release and acquire
    make the hand-off well defined when SetPhase runs on another thread. */
class SetPhaseRequest
{
public:
    /** p clamped to [0, 1] in cycles: round(p 2^30) shifted left by 2, so p = 1 wraps to 0. */
    void post (float p) noexcept
    {
        const auto quarterUnits = static_cast<std::uint32_t> (roundHalfAway (double (clamp01 (p)) * 1073741824.0));
        mPending.store (quarterUnits << 2, std::memory_order_relaxed);
        mRequests.fetch_add (1, std::memory_order_release);
    }

    /** True, with the phase, when a request arrived since the last call. */
    bool take (std::uint32_t& phase) noexcept
    {
        const unsigned requests = mRequests.load (std::memory_order_acquire);
        if (requests == mSeen)
            return false;
        mSeen = requests;
        phase = mPending.load (std::memory_order_relaxed);
        return true;
    }

private:
    std::atomic<std::uint32_t> mPending { 0 };
    std::atomic<unsigned> mRequests { 0 };
    unsigned mSeen = 0;
};

//==============================================================================
/** Sixteen tiny offsets that keep recursive states out of the subnormal range: even entries in
    [1e-15, 1.5e-15], odd ones in (-4e-16, 1e-16]. Each block takes the next pair; the first value
    goes to the samples with even index, the second to those with odd index. */
class Dither
{
public:
    /** Draws the table from the process-wide uniform noise (and so takes its lock). */
    Dither();

    /** The pair for this block; advances to the next pair. */
    const float* nextPair() noexcept
    {
        const float* pair = mValues + mIndex;
        mIndex = (mIndex + 2) & 15;
        return pair;
    }

private:
    int mIndex = 0;
    float mValues[16];
};

//==============================================================================
/** Noise-shaping filter of three states: falls by about 3 dB per octave between 0.001 and 0.1 of
    the sample rate, turning white noise into a pinkish one. */
struct NoiseShaper
{
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;

    float process (float x) noexcept
    {
        const float w = ((s1 * 2.479309f + x) + s2 * -1.9850127f) + s3 * 0.5056004f;
        const float y = ((w * 0.57735f + s1 * -1.093526f) + s2 * 0.553428f) + s3 * -0.035872f;
        s3 = s2;
        s2 = s1;
        s1 = w;
        return y;
    }
};

//==============================================================================
/** The process-wide table of a unit type: built by the first constructor and freed by the last
    destructor, both under the type's lock. Update reads the table without locking, which is safe
    because every instance holds it alive.

    Each type's lock is a std::mutex at namespace scope in the type's source file: constant
    initialised, so it exists before any code of the library runs, and trivially destroyed, so it
    outlives every static that might still create or destroy a unit at exit. */
template <typename T>
struct SharedTable
{
    std::mutex& lock;
    T*& table;
    int& instances;

    /** Builds the table (fill (table) on count values) if there is none, runs setUp (the count of
        instances before this one) and counts this instance, all under the lock. An allocation
        failure propagates with the lock released and the count unchanged. */
    template <typename Fill, typename SetUp>
    void acquire (int count, Fill&& fill, SetUp&& setUp) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (table == nullptr)
        {
            std::unique_ptr<T[]> fresh (new T[std::size_t (count)]);
            fill (fresh.get());
            table = fresh.release();
        }
        setUp (instances);
        ++instances;
    }

    template <typename Fill>
    void acquire (int count, Fill&& fill) const
    {
        acquire (count, std::forward<Fill> (fill), [] (int) {});
    }

    /** Frees the table when this is the last instance. */
    void release() const noexcept
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (instances < 2 && table != nullptr)
        {
            delete[] table;
            table = nullptr;
        }
        --instances;
    }
};
} // namespace sigdsp::synth
