/*
 * Runs real forward FFTs in place, using engine setups that a process-wide pool builds once per
 * size. Construction clamps the order, sizes the scratch and then fetches the setup; each
 * transform combines that shared setup with the object's own scratch.
 */
#include "engine/dsp/analysis/QRVFFT.h"

#include <juce_core/juce_core.h>

#include <algorithm>

//==============================================================================
QRVFFT::QRVFFTSetup::QRVFFTSetup (int size)
    : mSize (size),
      mEngineSetup (simdfft_new_setup (size, SIMDFFT_REAL))
{
    if (mEngineSetup == nullptr)
        throw std::bad_alloc();
}

QRVFFT::QRVFFTSetup::~QRVFFTSetup()
{
    simdfft_destroy_setup (mEngineSetup);
}

//==============================================================================
QRVFFT::QRVGlobalFFTSetupPool& QRVFFT::QRVGlobalFFTSetupPool::getInstance()
{
    static QRVGlobalFFTSetupPool pool;
    return pool;
}

std::shared_ptr<QRVFFT::QRVFFTSetup> QRVFFT::QRVGlobalFFTSetupPool::getSetup (int size)
{
    const std::lock_guard<std::mutex> lock (mMutex);

    // Indexing inserts a null entry for a new size, so null means not built yet.
    auto& setup = mSetups[size];
    if (setup == nullptr)
    {
        try
        {
            setup = std::make_shared<QRVFFTSetup> (size);
        }
        catch (...)
        {
            // Drops the null placeholder, so a failed build leaves the map as it was.
            mSetups.erase (size);
            throw;
        }
    }

    return setup;
}

//==============================================================================
QRVFFT::QRVFFT (int order)
    : mOrder (std::clamp (order, minimumOrder, maximumOrder)),
      mSize (1 << mOrder)
{
    jassert (order == mOrder);

    // Order 13 (8192 points) still gets no buffer; order 14 allocates 16384 floats.
    if (mSize > largestStackScratchSize)
        mWork.resize (static_cast<size_t> (mSize));

    mSetup = QRVGlobalFFTSetupPool::getInstance().getSetup (mSize);
}

void QRVFFT::performRealForwardInPlace (float* data) noexcept
{
    // A null work pointer makes the engine use stack scratch.
    simdfft_transform_ordered (mSetup->getEngineSetup(), data, data,
                               mWork.empty() ? nullptr : mWork.data(), SIMDFFT_FORWARD);
}
