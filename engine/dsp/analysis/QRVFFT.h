#pragma once

#include "engine/dsp/analysis/QRVSimdFFT.h"
#include "engine/dsp/QRVAlignedAllocator.h"

#include <map>
#include <memory>
#include <mutex>

/** A real forward transform of one power-of-two size, on the SIMD FFT engine.

    The engine's tables (a setup) are built once per size per process and shared through
    QRVGlobalFFTSetupPool; a QRVFFT adds only its own work buffer, so any number of them may
    transform at once on different threads. Transforms up to 8192 points take their scratch from
    the stack, larger ones from the work buffer made here: transforming never allocates. */
class QRVFFT
{
public:
    /** The engine's setup of a real transform of one size; owned here, destroyed with it. */
    class QRVFFTSetup
    {
    public:
        /** Throws std::bad_alloc when the engine gives no setup for the size (it refuses sizes
            that are not multiples of 32 with N/4 a product of 2, 3 and 5, and fails when out of
            memory). */
        explicit QRVFFTSetup (int size);
        ~QRVFFTSetup();

        int getSize() const noexcept                        { return mSize; }
        const simdfft_setup* getEngineSetup() const noexcept { return mEngineSetup; }

    private:
        int mSize;
        simdfft_setup* mEngineSetup;

        QRVFFTSetup (const QRVFFTSetup&) = delete;
        QRVFFTSetup& operator= (const QRVFFTSetup&) = delete;
    };

    /** The process-wide setups, keyed by size. Setups are never removed, so each lives until
        process exit (or until the last transform that holds one ends) and is shared by every
        transform of its size in every plug-in instance. */
    class QRVGlobalFFTSetupPool
    {
    public:
        /** The one pool; made on first use, thread-safely. */
        static QRVGlobalFFTSetupPool& getInstance();

        /** The setup of a real transform of the size: the stored one, or a new one stored now.
            Any thread; locks the pool; allocates on first use of a size. Throws std::bad_alloc
            as QRVFFTSetup does (nothing is stored then). */
        std::shared_ptr<QRVFFTSetup> getSetup (int size);

    private:
        QRVGlobalFFTSetupPool() = default;

        std::map<int, std::shared_ptr<QRVFFTSetup>> mSetups;
        std::mutex mMutex;
    };

    static constexpr int minimumOrder = 5;       // 32 points, the engine's smallest real size
    static constexpr int maximumOrder = 26;
    static constexpr int largestStackScratchSize = 8192;

    /** A transform of 2^order points; orders outside minimumOrder..maximumOrder are clamped into
        it. Allocates (setup on first use of the size, work buffer above 8192 points); throws
        std::bad_alloc when memory runs out. */
    explicit QRVFFT (int order);

    int getOrder() const noexcept { return mOrder; }
    int getSize() const noexcept  { return mSize; }
    const std::shared_ptr<QRVFFTSetup>& getSetup() const noexcept { return mSetup; }

    /** Forward real transform of getSize() floats in place, unnormalised, canonical order:
        [0] Re X[0], [1] Re X[N/2], then Re X[k], Im X[k] at [2k], [2k + 1]. The data must start on
        a 16-byte boundary. Never allocates or locks; one call at a time per object. */
    void performRealForwardInPlace (float* data) noexcept;

private:
    int mOrder;
    int mSize;
    QRVAlignedVector<float, 64> mWork;
    std::shared_ptr<QRVFFTSetup> mSetup;
};
