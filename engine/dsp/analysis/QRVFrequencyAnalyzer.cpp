#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace
{
    // The curve may pass the top and the bottom edge by this much.
    constexpr float levelMarginDecibels = 6.0f;

    /** A symmetric Hann window of the given length (at least 2), scaled so that its mean is 1. */
    juce::Array<float> makeHannWindow (int length)
    {
        juce::Array<float> window;
        window.resize (length);
        if (window.getRawDataPointer() == nullptr)
            throw std::bad_alloc();

        float* values = window.getRawDataPointer();
        const double lastIndex = length - 1;
        float sum = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            const float cosine = std::cos (static_cast<float> (juce::MathConstants<double>::twoPi * i / lastIndex));
            values[i] = static_cast<float> (0.5 - 0.5 * static_cast<double> (cosine));
            sum += values[i];
        }

        juce::FloatVectorOperations::multiply (values, static_cast<float> (length) / sum, length);
        return window;
    }

    /** The Hann window of a length, made once per process and shared by every analyser that takes
        it (a host may create many instances, each with two analysers). */
    std::shared_ptr<const juce::Array<float>> sharedHannWindow (int length)
    {
        static std::mutex mutex;
        static std::map<int, std::shared_ptr<const juce::Array<float>>> windows;

        const std::lock_guard<std::mutex> lock (mutex);

        if (const auto found = windows.find (length); found != windows.end())
            return found->second;

        // Made before it is listed: a failed allocation leaves the list as it was.
        auto window = std::make_shared<const juce::Array<float>> (makeHannWindow (length));
        windows.emplace (length, window);
        return window;
    }

    /** Magnitudes of a broken window (NaN or infinite samples) count as silence, so that one bad
        block cannot pin the held peaks for good. */
    inline float finiteOrZero (float magnitude) noexcept
    {
        return magnitude <= std::numeric_limits<float>::max() ? magnitude : 0.0f;
    }
}

//==============================================================================
/** Shared by the analyser and the watches of its views: a watch whose view is deleted reaches
    the analyser through it, for as long as the analyser lives. */
struct QRVFrequencyAnalyzer::RequesterLink
{
    std::mutex mMutex;
    QRVFrequencyAnalyzer* mAnalyzer = nullptr;
};

/** Holds one view's wish and follows the view, so that a view deleted while it asks stops
    asking at once. The view is held by weak reference: a new view at the same address is a new
    requester. A watch deletes itself with its view; the analyser deletes the others when it is
    destroyed on the message thread, and otherwise leaves them to their views. */
class QRVFrequencyAnalyzer::RequesterWatch : private juce::ComponentListener
{
public:
    RequesterWatch (std::shared_ptr<RequesterLink> link, juce::Component& requester)
        : mLink (std::move (link)),
          mRequester (&requester)
    {
        requester.addComponentListener (this);
    }

    bool isFor (const juce::Component* requester) const noexcept
    {
        return mRequester.get() == requester;
    }

    /** Stops listening to the view. Message thread. */
    void detach()
    {
        if (auto* requester = mRequester.get())
            requester->removeComponentListener (this);
    }

    bool mWish = false;

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);

        {
            const std::lock_guard<std::mutex> lock (mLink->mMutex);
            if (mLink->mAnalyzer != nullptr)
                mLink->mAnalyzer->_requesterDeleted (this);
        }

        delete this;
    }

    std::shared_ptr<RequesterLink> mLink;
    juce::WeakReference<juce::Component> mRequester;
};

//==============================================================================
QRVFrequencyAnalyzer::QRVFrequencyAnalyzer (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      juce::Thread ("Analyzer"),
      mRequesterLink (std::make_shared<RequesterLink>())
{
    mRequesterLink->mAnalyzer = this;
    _initializeFIFOAndFFT();
}

QRVFrequencyAnalyzer::~QRVFrequencyAnalyzer()
{
    // Views first: a view deleted on the message thread meanwhile could otherwise start the
    // thread again for the views still asking.
    _releaseRequesters();
    _stopThread();
}

void QRVFrequencyAnalyzer::prepareToPlay (double sampleRate)
{
    const juce::ScopedLock magnitudes (mMagnitudeLock);

    if (std::isfinite (sampleRate) && sampleRate > 0.0 && sampleRate != mSampleRate)
    {
        const double previousRate = mSampleRate;
        mSampleRate = sampleRate;

        try
        {
            _initializeFIFOAndFFT();
        }
        catch (...)
        {
            mSampleRate = previousRate;
            throw;
        }
    }

    mSpectralSlope.setSlopeDBOct (mSpectralSlope.getSlopeDBOct(), mSpectralSlope.getReferenceFrequency(), mSampleRate);
    mFIFO->_clear();
}

void QRVFrequencyAnalyzer::setHzRange (float lowestFrequency, float highestFrequency, float decades)
{
    const bool usable = std::isfinite (lowestFrequency) && std::isfinite (highestFrequency) && std::isfinite (decades)
                     && lowestFrequency < highestFrequency && highestFrequency > 0.0f && decades > 0.0f;
    if (! usable)
        return;

    const juce::ScopedLock magnitudes (mMagnitudeLock);

    mMinHz = lowestFrequency;
    mMaxHz = highestFrequency;
    mDecades = decades;

    const int count = _displayBinCountFor (mMaxHz);
    const bool countChanged = count != mNumDisplayBins;
    mNumDisplayBins = count;

    // The x positions follow the range even when the bin count stays.
    _updateXPositions();

    if (countChanged)
        mHeldMagnitudes.assign (static_cast<size_t> (count), 0.0f);
}

void QRVFrequencyAnalyzer::setDbRange (float bottomDecibels, float topDecibels)
{
    if (! (std::isfinite (bottomDecibels) && std::isfinite (topDecibels) && bottomDecibels < topDecibels))
        return;

    const juce::ScopedLock magnitudes (mMagnitudeLock);
    mMinDb = bottomDecibels;
    mMaxDb = topDecibels;
}

void QRVFrequencyAnalyzer::setProcessActive (juce::Component* requester, juce::Rectangle<int> localBounds, bool wish)
{
    if (requester == nullptr)
        return;

    if (wish)
    {
        const juce::Rectangle<float> bounds (0.0f, 0.0f,
                                             static_cast<float> (std::max (0, localBounds.getWidth())),
                                             static_cast<float> (std::max (0, localBounds.getHeight())));
        // Only this thread writes the bounds, so reading them here needs no lock.
        if (bounds != mBounds)
        {
            const juce::ScopedLock magnitudes (mMagnitudeLock);
            const juce::ScopedLock path (mPathLock);
            mBounds = bounds;
            _updateXPositions();
        }
    }

    auto found = std::find_if (mActiveRequests.begin(), mActiveRequests.end(),
                               [requester] (const RequesterWatch* watch) { return watch->isFor (requester); });

    if (found == mActiveRequests.end())
    {
        mActiveRequests.reserve (mActiveRequests.size() + 1);
        mActiveRequests.push_back (new RequesterWatch (mRequesterLink, *requester));
        found = mActiveRequests.end() - 1;
    }

    (*found)->mWish = wish;
    _updateActivity();
}

int QRVFrequencyAnalyzer::processPendingWindows()
{
    int count = 0;
    while (_analyseNextWindow())
        ++count;

    return count;
}

int QRVFrequencyAnalyzer::getNumDisplayBins() const
{
    const juce::ScopedLock magnitudes (mMagnitudeLock);
    return mNumDisplayBins;
}

std::vector<float> QRVFrequencyAnalyzer::getXPositions() const
{
    const juce::ScopedLock magnitudes (mMagnitudeLock);
    return mXPositions;
}

std::vector<int> QRVFrequencyAnalyzer::getBinsPerPoint() const
{
    const juce::ScopedLock magnitudes (mMagnitudeLock);
    return mBinsPerPoint;
}

std::vector<float> QRVFrequencyAnalyzer::getPointYs() const
{
    const juce::ScopedLock magnitudes (mMagnitudeLock);
    return { mPointY.begin(), mPointY.end() };
}

//==============================================================================
void QRVFrequencyAnalyzer::run()
{
    while (! threadShouldExit())
    {
        if (! _analyseNextWindow())
            mWakeUp.wait();
    }
}

//==============================================================================
void QRVFrequencyAnalyzer::_initializeFIFOAndFFT()
{
    const double unroundedLength = std::clamp (mWindowSeconds * mSampleRate,
                                               static_cast<double> (minimumWindowLength),
                                               static_cast<double> (maximumWindowLength));
    const int windowLength = static_cast<int> (std::lround (unroundedLength));
    const int fftSize = juce::nextPowerOfTwo (windowLength);

    int fftOrder = 0;
    while ((1 << fftOrder) < fftSize)
        ++fftOrder;

    // Everything that allocates comes first, so that running out of memory keeps the old sizing.
    auto fifo = std::make_unique<QRVFrequencyAnalyzerFIFO> (*this, mOverlap, windowLength, fftSize);
    auto window = sharedHannWindow (windowLength);
    auto fft = std::make_unique<QRVFFT> (fftOrder);

    const juce::ScopedLock magnitudes (mMagnitudeLock);

    mWindowLength = windowLength;
    mFFTSize = fftSize;
    mFFTOrder = fftOrder;
    mFIFO = std::move (fifo);
    mWindow = std::move (window);
    mFFT = std::move (fft);

    mSpectralSlope.setNumBins (fftSize / 2 + 1);
    mSpectralSlope.setSlopeDBOct (mSpectralSlope.getSlopeDBOct(), mSpectralSlope.getReferenceFrequency(),
                                  mSpectralSlope.getSampleRate());

    mNumDisplayBins = _displayBinCountFor (mMaxHz);
    _updateXPositions();
    mHeldMagnitudes.assign (static_cast<size_t> (mNumDisplayBins), 0.0f);
}

int QRVFrequencyAnalyzer::_displayBinCountFor (float highestFrequency) const noexcept
{
    const float binWidth = static_cast<float> (mSampleRate) / static_cast<float> (mFFTSize);
    const float halfSize = static_cast<float> (mFFTSize / 2);
    return std::max (1, static_cast<int> (std::min (halfSize, std::ceil (highestFrequency / binWidth))));
}

void QRVFrequencyAnalyzer::_updateXPositions()
{
    const float width = mBounds.getWidth();
    const size_t expectedPoints = static_cast<size_t> (std::min (std::round (width), static_cast<float> (mNumDisplayBins))) + 1;

    mXPositions.clear();
    mBinsPerPoint.clear();
    mXPositions.reserve (expectedPoints);
    mBinsPerPoint.reserve (expectedPoints);

    // Until a view gives the analyser its width (an instance whose editor never opens), every bin
    // lies at x 0: one point holds them all, found without a logarithm per bin.
    if (! (width > 0.0f))
    {
        mXPositions.push_back (0.0f);
        mBinsPerPoint.push_back (mNumDisplayBins);
        mPointY.resize (1);
        return;
    }

    const float spread = mDecades == 3.0f ? 999.0f : std::pow (10.0f, mDecades) - 1.0f;
    const float range = mMaxHz - mMinHz;
    float previousColumn = -1.0f;

    for (int bin = 0; bin < mNumDisplayBins; ++bin)
    {
        const float frequency = static_cast<float> (bin * mSampleRate) / static_cast<float> (mFFTSize);
        const float position = (std::clamp (frequency, mMinHz, mMaxHz) - mMinHz) / range;
        const float x = width * std::log10 (position * spread + 1.0f) / mDecades;
        const float column = std::round (x);

        if (column == previousColumn)
        {
            ++mBinsPerPoint.back();
        }
        else
        {
            mBinsPerPoint.push_back (1);
            mXPositions.push_back (x);
        }

        previousColumn = column;
    }

    mPointY.resize (mXPositions.size());
}

//==============================================================================
bool QRVFrequencyAnalyzer::_analyseNextWindow()
{
    const juce::ScopedLock magnitudes (mMagnitudeLock);

    auto& frame = mFIFO->getFFTBuffer();
    float* left = frame.getChannel (0);
    float* right = frame.getChannel (1);

    if (! mFIFO->readWindow (left, right))
        return false;

    const int windowed = std::min (mWindow->size(), mWindowLength);

    for (float* channel : { left, right })
    {
        std::fill (channel + mWindowLength, channel + mFFTSize, 0.0f);
        juce::FloatVectorOperations::multiply (channel, mWindow->begin(), windowed);
        _transformToMagnitudes (channel);
    }

    _holdPeaks (left, right);
    _computePointYs();
    juce::Path outline = _buildOutline();

    {
        const juce::ScopedLock path (mPathLock);
        mSpectrumPath.swapWithPath (outline);
        mNewPathReady = true;
    }

    // The previous path is freed here, outside the path lock.
    return true;
}

void QRVFrequencyAnalyzer::_transformToMagnitudes (float* channel) noexcept
{
    mFFT->performRealForwardInPlace (channel);

    // The canonical order packs the Nyquist term into [1]; give it a bin of its own at [N] so
    // that every bin is a (re, im) pair. The channel holds 2N values.
    channel[mFFTSize] = channel[1];
    channel[1] = 0.0f;
    channel[mFFTSize + 1] = 0.0f;

    // Bin k is written at [k], below the pairs [2j], [2j + 1] of the bins j >= k still unread.
    for (int bin = 0; bin < mNumDisplayBins; ++bin)
    {
        const float re = channel[2 * bin];
        const float im = channel[2 * bin + 1];
        channel[bin] = std::sqrt (re * re + im * im);
    }

    // A tilt applies only while the slope stage has a table (its slope is not 0).
    if (const float* weights = mSpectralSlope.getWeights(); weights != nullptr && mSpectralSlope.getNumWeights() >= mNumDisplayBins)
        juce::FloatVectorOperations::multiply (channel, weights, mNumDisplayBins);
}

void QRVFrequencyAnalyzer::_holdPeaks (const float* left, const float* right) noexcept
{
    float* held = mHeldMagnitudes.data();

    for (int bin = 0; bin < mNumDisplayBins; ++bin)
    {
        const float loudest = std::max (finiteOrZero (left[bin]), finiteOrZero (right[bin]));
        held[bin] = std::max (held[bin] * peakDecayPerWindow, loudest);
    }
}

void QRVFrequencyAnalyzer::_computePointYs() noexcept
{
    const float height = mBounds.getHeight();
    const float bottom = mBounds.getBottom();
    const float decibelRange = mMaxDb - mMinDb;
    const float fftSize = static_cast<float> (mFFTSize);
    const float* held = mHeldMagnitudes.data();

    int bin = 0;
    for (size_t point = 0; point < mPointY.size(); ++point)
    {
        const int count = mBinsPerPoint[point];
        float sum = 0.0f;
        for (int i = 0; i < count; ++i)
            sum += held[bin + i];
        bin += count;

        const float magnitude = sum / (static_cast<float> (count) * fftSize);
        const float decibels = magnitude > 0.0f ? 20.0f * std::log10 (magnitude)
                                                : -std::numeric_limits<float>::infinity();
        const float level = std::clamp (decibels, mMinDb - levelMarginDecibels, mMaxDb + levelMarginDecibels);
        mPointY[point] = bottom - height * (level - mMinDb) / decibelRange;
    }
}

juce::Path QRVFrequencyAnalyzer::_buildOutline() const
{
    const size_t numPoints = mPointY.size();
    if (numPoints < 2)
        return {};

    // Point 0 (DC and everything up to the lowest frequency) is not drawn; the edges extend the
    // first and the last drawn level, and the sides and the bottom lie outside the area so that a
    // fill shows only what is under the curve.
    const float radius = std::ceil (mBounds.getWidth() / 50.0f);
    const auto outer = mBounds.expanded (2.0f * radius);

    juce::Path outline;
    outline.startNewSubPath (outer.getX(), outer.getBottom());
    outline.lineTo (outer.getX(), mPointY[1]);

    for (size_t point = 1; point < numPoints; ++point)
        outline.lineTo (mXPositions[point], mPointY[point]);

    outline.lineTo (outer.getRight(), mPointY[numPoints - 1]);
    outline.lineTo (outer.getRight(), outer.getBottom());
    outline.lineTo (outer.getX(), outer.getBottom());
    outline.closeSubPath();

    return outline.createPathWithRoundedCorners (radius);
}

//==============================================================================
void QRVFrequencyAnalyzer::_updateActivity()
{
    const bool wanted = std::any_of (mActiveRequests.begin(), mActiveRequests.end(),
                                     [] (const RequesterWatch* watch) { return watch->mWish; });

    if (wanted && ! mIsActive.load())
    {
        {
            // Only what was written from now on is analysed. The FIFO is emptied from the
            // reader's side, so a block that the audio thread is still writing cannot clash.
            const juce::ScopedLock magnitudes (mMagnitudeLock);
            mFIFO->_discardWaiting();
        }

        mIsActive.store (true);

        if (! startThread (juce::Thread::Priority::normal))
            mIsActive.store (false);
    }
    else if (! wanted && mIsActive.load())
    {
        mIsActive.store (false);
        _stopThread();

        const juce::ScopedLock path (mPathLock);
        mSpectrumPath.clear();
    }
}

void QRVFrequencyAnalyzer::_stopThread()
{
    mIsActive.store (false);

    // The thread sleeps on our own event, not on juce::Thread's: wake it after raising the flag.
    // It is waited for without a limit: juce::Thread::stopThread kills a thread that has not ended
    // within its time-out, which a loaded machine can reach with a thread that was merely not
    // scheduled, and a killed thread aborts the process. The loop ends as soon as it runs.
    signalThreadShouldExit();
    mWakeUp.signal();
    waitForThreadToExit (-1);
    stopThread (0);
}

void QRVFrequencyAnalyzer::_requesterDeleted (RequesterWatch* watch)
{
    mActiveRequests.erase (std::remove (mActiveRequests.begin(), mActiveRequests.end(), watch),
                           mActiveRequests.end());
    _updateActivity();
}

void QRVFrequencyAnalyzer::_releaseRequesters()
{
    {
        // From here on a view's deletion no longer reaches this analyser.
        const std::lock_guard<std::mutex> lock (mRequesterLink->mMutex);
        mRequesterLink->mAnalyzer = nullptr;
    }

    // Views live on the message thread: only there can the watches be taken off them. Elsewhere
    // each watch stays on its view and goes with it.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        for (auto* watch : mActiveRequests)
        {
            watch->detach();
            delete watch;
        }
    }

    mActiveRequests.clear();
}
