#pragma once

#include "dsplib/sigdsp_export.h"

/** Single-sample oscillator in double precision with fourteen band-limited waveforms.

    Aims:
    - No tables and no oversampling: every jump of a waveform is corrected by a polynomial step
      residual spanning one phase increment on each side, every corner (change of slope) by the
      integral of that residual.
    - The caller steps it sample by sample (getAndInc), can read without advancing (get) and can
      hard-sync the phase (sync).

    Notes:
    - A new oscillator plays a silent sine at 44100 Hz: waveform Sine, phase increment 0.
    - At or above a quarter of the sample rate get() returns a sine whatever the waveform.
    - Nothing is validated. The phase increment must not be negative; a sample rate of 0 makes
      setFrequency and setSampleRate produce non-finite values.
    - No shared state; an instance belongs to one thread at a time. Nothing allocates.
*/
class SIGDSP_API BlepOscillator
{
public:
    enum Waveform : int
    {
        Sine = 0,
        Cosine = 1,
        Triangle = 2,
        Square = 3,
        Rectangle = 4,        ///< pulse of variable width
        Saw = 5,              ///< rising saw
        Ramp = 6,             ///< falling saw
        Triangle2 = 7,        ///< asymmetric triangle, the width sets the rise time
        Square2 = 8,          ///< sum of two half-amplitude squares offset by the width
        HalfRectifiedSine = 9,
        FullRectifiedSine = 10,
        TrianglePulse = 11,   ///< triangular pulse of variable width
        Trapezoid = 12,
        Trapezoid2 = 13,      ///< trapezoid of variable slope
    };

    static constexpr double DEFAULT_SAMPLE_RATE = 44100.0;

    BlepOscillator();
    virtual ~BlepOscillator();

    //==============================================================================
    /** Changes the sample rate, keeping the frequency in Hz. */
    void setSampleRate (double sr);
    /** Sets the frequency in Hz at the current sample rate. */
    void setFrequency (double hz);
    /** Sets the phase increment per sample (frequency / sample rate) directly. */
    void setdt (double d);
    double getFreqInHz() const;
    /** Width of the rect, tri2, sqr2, trip and trap2 shapes; stored unchecked. */
    void setPulseWidth (double w);
    void setWaveform (Waveform w);

    /** Sets the phase to the fractional part of p (negative p counted from 1). */
    void sync (double p);

    //==============================================================================
    /** The current waveform at the current phase; 0 for a waveform value outside the enumeration. */
    double get() const;
    /** Advances the phase by one sample. */
    void inc();
    /** get(), then inc(). */
    double getAndInc();

    //==============================================================================
    /** @name Single waveforms
        Each at the current phase, without the high-frequency sine of get(). */
    ///@{
    double sin() const;
    double cos() const;
    double tri() const;
    double sqr() const;
    double rect() const;
    double saw() const;
    double ramp() const;
    double tri2() const;
    double sqr2() const;
    double half() const;
    double full() const;
    double trip() const;
    double trap() const;
    double trap2() const;
    ///@}

private:
    double _blep (double x) const;
    double _blamp (double x) const;

    Waveform mWaveform = Sine;
    double mSampleRate = DEFAULT_SAMPLE_RATE;
    double mDt = 0.0;
    double mAmplitude = 1.0;
    double mPulseWidth = 0.5;
    double mT = 0.0;
};
