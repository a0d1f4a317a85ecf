#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "engine/dsp/analysis/QRVFFT.h"
#include "engine/dsp/analysis/QRVFFTBuffer.h"
#include "engine/dsp/filters/QRVSpectralSlope.h"
#include "engine/dsp/QRVAlignedAllocator.h"
#include "platform/QRVWakeUpEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** Turns one stereo signal into a spectrum outline that the equaliser editor draws behind its
    filter curves.

    Aims:
    - The audio thread only copies each block into the FIFO and, when a whole analysis window is
      waiting, signals the analyser's thread: no allocation, no lock it could wait on.
    - The analyser's thread ("Analyzer") reads Hann-windowed windows that overlap by two thirds,
      transforms both channels, holds per-bin peaks that fall by 0.7 per window (the louder
      channel wins), merges bins into at most one point per pixel column on a logarithmic axis
      and publishes a closed, corner-rounded juce::Path under the path lock.
    - The thread runs only while at least one view asks for spectra (setProcessActive): a view
      that wishes false, or is destroyed, stops asking; when none asks, the thread is stopped and
      the path emptied.

    Threads and locks:
    - Audio thread: isActive() and getFIFO().processBlock(), nothing else.
    - Analyser thread: the analysis, one window at a time, holding mMagnitudeLock for the whole
      window and mPathLock (always second) only to swap in the new path.
    - Message thread: setProcessActive(); the painter (message thread or OpenGL render thread)
      reads the path and the bounds under getPathLock().
    - The owner: construction, prepareToPlay(), setHzRange() and setDbRange() on any thread but
      the audio thread. They may run while the analyser's thread runs (they take mMagnitudeLock);
      prepareToPlay() rebuilds the FIFO, so the owner keeps FIFO writes out while it runs (the
      effect node holds its callback lock around both). Destruction stops the thread; nothing
      may call into the analyser while it is destroyed. */
class QRVFrequencyAnalyzer : public QRVProcessorAccess,
                             public juce::Thread
{
public:
    /** The ring between the audio thread (the one writer) and the analyser's thread (the one
        reader). Both indices are atomic and stored after the data is copied; one slot always
        stays empty. */
    class QRVFrequencyAnalyzerFIFO
    {
    public:
        /** A zeroed ring of hop x overlap + 2 x fftSize samples per channel, hop being
            windowLength / overlap. Allocates. */
        QRVFrequencyAnalyzerFIFO (QRVFrequencyAnalyzer& owner, int overlap, int windowLength, int fftSize);

        /** Audio thread, one writer. Copies what fits of the block (all but one free slot) and
            drops the rest without report; wakes the analyser's thread when at least a window is
            waiting. At most four memcpy calls, one atomic store and a lock-free signal. */
        void processBlock (const float* left, const float* right, int numSamples) noexcept;

        /** Reader side. When a whole window is waiting: copies windowLength samples per channel,
            from the read index onward, to the start of the two destinations, moves the read index
            on by one hop (so that windows overlap) and returns true; otherwise returns false. */
        bool readWindow (float* left, float* right) noexcept;

        /** Samples waiting between the read and the write index. Any thread. */
        int getNumReady() const noexcept;

        int getOverlap() const noexcept       { return mOverlap; }
        int getWindowLength() const noexcept  { return mWindowLength; }
        int getFFTSize() const noexcept       { return mFFTSize; }
        int getHopSize() const noexcept       { return mHopSize; }
        int getFFTBufferSize() const noexcept { return mFFTBufferSize; }
        int getCapacity() const noexcept      { return mCapacity; }

        /** Where the analyser's thread builds each frame: 2 channels x 2 x fftSize samples. */
        QRVFFTBuffer& getFFTBuffer() noexcept { return mFFTBuffer; }

    private:
        friend class QRVFrequencyAnalyzer;

        /** Zeroes both buffers, then sets the write index and the read index to 0. Only while
            nobody writes or reads. */
        void _clear() noexcept;

        /** Reader side: drops everything waiting (read index := write index). Safe while the
            audio thread writes. */
        void _discardWaiting() noexcept;

        int _numReady (int readIndex, int writeIndex) const noexcept;

        int mOverlap;
        int mWindowLength;
        int mFFTSize;
        int mHopSize;
        int mFFTBufferSize;
        int mCapacity;

        struct RingIndices
        {
            int mSize = 0;
            std::atomic<int> mReadIndex { 0 };
            std::atomic<int> mWriteIndex { 0 };
        };
        RingIndices mFifo;

        juce::AudioBuffer<float> mRingBuffer;
        // The ring's channels as raw pointers: the audio thread never goes through the
        // AudioBuffer, whose write accessors also write its cleared flag.
        float* mRing[2] = {};
        QRVFFTBuffer mFFTBuffer;
        QRVFrequencyAnalyzer& mOwner;

        static_assert (std::atomic<int>::is_always_lock_free, "the audio thread stores the write index");
    };

    //==============================================================================
    /** Sized for 48000 Hz; the thread is not started. Allocates. */
    explicit QRVFrequencyAnalyzer (QRVProcessorInterface* processorInterface);

    /** Lets go of the views that asked, then stops the thread (waiting at most 1000 ms). Any
        thread but the audio thread; views that outlive the analyser stay safe to delete. */
    ~QRVFrequencyAnalyzer() override;

    /** Sizes the analyser for a sample rate when it differs from the current one, then empties
        the FIFO (both buffers zeroed, write index then read index set to 0). A rate that is not a
        finite positive number keeps the current sizing. Not on the audio thread; allocates when
        the rate changes (std::bad_alloc reaches the caller and leaves the old sizing). The owner
        keeps FIFO writes out while it runs; the analyser's thread may be running. */
    void prepareToPlay (double sampleRate);

    /** The frequency range of the x axis and the decades it spans. Recomputes the layout; the
        held peaks start again from 0 when the number of display bins changes. Ignored unless all
        three are finite, the lowest frequency lies below the highest and the decades are
        positive. Not on the audio thread; allocates. */
    void setHzRange (float lowestFrequency, float highestFrequency, float decades);

    /** The levels at the bottom and at the top of the drawing area; the curve may pass either
        edge by up to 6 dB. Ignored unless both are finite and the bottom lies below the top.
        Not on the audio thread. */
    void setDbRange (float bottomDecibels, float topDecibels);

    /** Records the view's wish and starts or stops the thread: it runs while at least one view
        that is still alive wishes it. With a true wish the drawing area becomes (0, 0, width,
        height) of the view's local bounds. A view destroyed while it wishes stops wishing at
        once (its wish is keyed by the view itself, not by its address). A null view is ignored.
        Message thread; starting the thread allocates, stopping it waits at most 1000 ms. */
    void setProcessActive (juce::Component* requester, juce::Rectangle<int> localBounds, bool wish);

    /** Whether the owner should feed the FIFO. Any thread, the audio thread included. */
    bool isActive() const noexcept { return mIsActive.load(); }

    /** The FIFO of the current sizing; the audio thread writes each block through it while
        isActive(). It is rebuilt by prepareToPlay() when the rate changes. */
    QRVFrequencyAnalyzerFIFO& getFIFO() noexcept { return *mFIFO; }

    /** Analyses every whole window waiting in the FIFO on the calling thread, as the analyser's
        thread does between wake-ups, and returns how many it analysed. Only while the thread is
        not running (tests and benchmarks drive the analysis with it). Allocates for each path. */
    int processPendingWindows();

    //==============================================================================
    // The reader's side (the editor's paint routine).

    /** The lock under which the path, the bounds and the new-path flag are read. */
    juce::CriticalSection& getPathLock() noexcept { return mPathLock; }
    /** The last published outline, in the coordinates of getBounds(); empty before the first
        publish and after every stop. Read under getPathLock(). */
    const juce::Path& getSpectrumPath() const noexcept { return mSpectrumPath; }
    /** The drawing area. Read under getPathLock(). */
    juce::Rectangle<float> getBounds() const noexcept { return mBounds; }
    /** Raised at each publish. Read and cleared under getPathLock(). */
    bool isNewPathReady() const noexcept { return mNewPathReady; }
    void clearNewPathReady() noexcept    { mNewPathReady = false; }

    //==============================================================================
    // Sizing and layout, for inspection. The copies lock mMagnitudeLock and allocate.

    double getSampleRate() const noexcept { return mSampleRate; }
    int getWindowLength() const noexcept  { return mWindowLength; }
    int getFFTOrder() const noexcept      { return mFFTOrder; }
    int getFFTSize() const noexcept       { return mFFTSize; }
    int getOverlap() const noexcept       { return mOverlap; }
    const QRVFFT& getFFT() const noexcept { return *mFFT; }

    int getNumDisplayBins() const;
    std::vector<float> getXPositions() const;
    std::vector<int> getBinsPerPoint() const;
    /** The y of every display point of the last analysed window. */
    std::vector<float> getPointYs() const;

    //==============================================================================
    /** Bounds of the window length, whatever the sample rate. */
    static constexpr int minimumWindowLength = 32;
    static constexpr int maximumWindowLength = 1 << 20;

    /** The factor by which a held peak falls per analysed window (about -3.1 dB). */
    static constexpr float peakDecayPerWindow = 0.7f;

private:
    class RequesterWatch;
    struct RequesterLink;

    void run() override;

    void _initializeFIFOAndFFT();
    void _updateXPositions();
    int _displayBinCountFor (float highestFrequency) const noexcept;

    bool _analyseNextWindow();
    void _transformToMagnitudes (float* channel) noexcept;
    void _holdPeaks (const float* left, const float* right) noexcept;
    void _computePointYs() noexcept;
    juce::Path _buildOutline() const;

    void _updateActivity();
    void _stopThread();
    void _requesterDeleted (RequesterWatch* watch);
    void _releaseRequesters();

    double mSampleRate = 48000.0;
    const double mWindowSeconds = 4096.0 / 48000.0;
    int mWindowLength = 4096;
    int mFFTOrder = 12;
    int mFFTSize = 4096;
    const int mOverlap = 3;
    int mNumDisplayBins = 2048;
    std::vector<float> mXPositions;
    std::vector<int> mBinsPerPoint;
    QRVAlignedVector<float, 16> mPointY;
    std::unique_ptr<QRVFFT> mFFT;
    QRVAlignedVector<float, 16> mHeldMagnitudes;
    std::shared_ptr<const juce::Array<float>> mWindow;
    std::unique_ptr<QRVFrequencyAnalyzerFIFO> mFIFO;
    juce::Path mSpectrumPath;
    std::atomic<bool> mIsActive { false };
    // The views that asked, each with its last wish; a view's entry goes when the view does.
    std::vector<RequesterWatch*> mActiveRequests;
    std::shared_ptr<RequesterLink> mRequesterLink;
    juce::Rectangle<float> mBounds;
    bool mNewPathReady = false;
    float mMinHz = 20.0f;
    float mMaxHz = 22000.0f;
    float mMinDb = -80.0f;
    float mMaxDb = 12.0f;
    float mDecades = 3.0f;
    QRVSpectralSlope mSpectralSlope;
    juce::CriticalSection mPathLock;
    juce::CriticalSection mMagnitudeLock;
    QRVWakeUpEvent mWakeUp;

    static_assert (std::atomic<bool>::is_always_lock_free, "the audio thread reads the active flag");

    JUCE_DECLARE_NON_COPYABLE (QRVFrequencyAnalyzer)
};
