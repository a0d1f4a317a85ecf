#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The processing load as a bar and a percentage: a developer view that shows anything only while
    the machine-wide developer feature "PROCESSOR_PROFILING" is on, and switches the processor's
    load measurement to match (off again when the meter goes). A click lists the sample rate, the
    block size and the latency of the running instance.

    The load is read once per frame; a reading within one percentage point of the last is not
    drawn again. A peak is held for one more paint. Message thread only. */
class QRVCPUMeter : public QRVComponent
{
public:
    explicit QRVCPUMeter (QRVProcessorInterface* processorInterface);
    /** Stops the processor's measurement. */
    ~QRVCPUMeter() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void onVBlankCallback() override;
    /** "PROCESSOR_PROFILING_CHANGED": reads the feature again. */
    void messageReceived (const QRVMessage* message) override;

    /** The information menu: three disabled items with the processor's sample rate, block size
        and latency (the latency in milliseconds a dash while no sample rate is known). */
    juce::PopupMenu createInformationMenu();

    /** The bar's colour at a load: PURPS_200 below 0.75, blending towards RED_100 on a quarter sine
        up to 1, RED_100 from 1. */
    static juce::Colour getColourForUsage (float usage);
    /** The whole percentage of a load followed by "%". */
    static juce::String getTextForUsage (float usage);

    bool isProfilingActive() const noexcept { return mProfilingActive; }
    float getCpuUsage() const noexcept { return mCpuUsage; }

private:
    void _updateFromFeature();

    bool mProfilingActive = false;
    float mCpuUsage = 0.0f;
    /** The reading the previous paint showed. */
    float mPreviousCpuUsage = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVCPUMeter)
};
