/*
 * Samples the processor's load on a frame callback and paints it as a coloured bar with a
 * percentage. A message about the profiling feature leads to _updateFromFeature(), which switches
 * measurement, frame callback, hover repaints and painting together. onVBlankCallback() stores a
 * reading and requests a repaint; paint() gets colour and text from the two static helpers. A
 * click builds its menu from the processor's present values.
 */
#include "ui/widgets/controls/QRVCPUMeter.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "processor/QRVProcessorProfiling.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;

namespace
{
    const juce::String profilingChangedMessage { "PROCESSOR_PROFILING_CHANGED" };

    constexpr float cornerSize = 4.0f;
    /** Readings closer than this to the drawn one are not drawn again. */
    constexpr float redrawStep = 0.01f;
    /** From here the bar blends towards red. */
    constexpr float warningUsage = 0.75f;
    // 26 of 255, about a tenth opaque.
    constexpr juce::uint8 hoverTintAlpha = 0x1A;

    // Ids start at 1 because a popup menu reports 0 when it is dismissed without a choice.
    enum InformationItem
    {
        sampleRateItem = 1,
        blockSizeItem = 2,
        latencyItem = 3
    };
}

QRVCPUMeter::QRVCPUMeter (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface)
{
    // Messages only announce changes, so the present setting is read once here.
    _updateFromFeature();
    listenToMessage (profilingChangedMessage);
}

QRVCPUMeter::~QRVCPUMeter()
{
    if (mProcessorInterface != nullptr)
        mProcessorInterface->setCPUProfilingActive (false);
}

void QRVCPUMeter::messageReceived (const QRVMessage*)
{
    _updateFromFeature();
}

void QRVCPUMeter::_updateFromFeature()
{
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    // Can be true only when there is a processor, which onVBlankCallback() relies on when it uses
    // the pointer directly.
    const bool active = settings != nullptr && settings->getDevFeatureValue (QRVProcessorProfiling::PROCESSOR_PROFILING_ID);

    // Readings are cleared only when the feature flips, so a repeated message keeps the bar and a
    // restart does not show an old load.
    if (active != mProfilingActive)
    {
        mProfilingActive = active;
        mCpuUsage = 0.0f;
        mPreviousCpuUsage = 0.0f;
    }

    if (mProcessorInterface != nullptr)
        mProcessorInterface->setCPUProfilingActive (active);

    setCallVBlankCallback (active);
    setRepaintsOnMouseActivity (active);
    repaint();
}

void QRVCPUMeter::onVBlankCallback()
{
    const auto usage = mProcessorInterface->getCurrentCPUUsage();
    // Compares with the stored reading, not the last one heard, so slow drift adds up: after
    // 0.500, a reading of 0.506 is skipped and 0.512 is drawn.
    if (std::abs (mCpuUsage - usage) <= redrawStep)
        return;

    mCpuUsage = usage;
    repaint();
}

//==============================================================================
juce::Colour QRVCPUMeter::getColourForUsage (float usage)
{
    if (usage >= 1.0f)
        return Colors::RED_100;

    if (usage >= warningUsage)
    {
        // Maps 0.75 to 1 onto a quarter turn, well inside the range of the sine approximation. A
        // load of 0.875 gives a quarter of pi, whose sine of 0.71 puts the colour 71% of the way
        // to red.
        const auto angle = (usage - warningUsage) / (1.0f - warningUsage) * juce::MathConstants<float>::halfPi;
        return Colors::PURPS_200.interpolatedWith (Colors::RED_100, juce::dsp::FastMathApproximations::sin (angle));
    }

    return Colors::PURPS_200;
}

// A load of 0.125 gives 12.5 and reads "13%".
juce::String QRVCPUMeter::getTextForUsage (float usage)
{
    // roundToIntAccurate adds 1.5e-8, so that a half rounds up despite the float's error.
    return juce::String (juce::roundToIntAccurate ((double) usage * 100.0)) + "%";
}

void QRVCPUMeter::paint (juce::Graphics& g)
{
    if (! mProfilingActive)
        return;

    const auto area = getLocalBounds().toFloat();
    juce::Graphics::ScopedSaveState state (g);

    juce::Path outline;
    outline.addRoundedRectangle (area, cornerSize);
    // The clip rounds the corners of the plain fills below and cuts off a bar wider than the meter
    // when the load exceeds 1.
    g.reduceClipRegion (outline);
    g.fillAll (Colors::MONO_800);

    // Shows the higher of this reading and the one before. Readings of 0.3, 0.8 and 0.4 paint as
    // 0.3, 0.8 and 0.8; a further paint then shows 0.4.
    const auto shown = juce::jmax (mCpuUsage, mPreviousCpuUsage);
    mPreviousCpuUsage = mCpuUsage;

    g.setColour (getColourForUsage (shown));
    g.fillRect (area.withWidth (area.getWidth() * shown));

    if (isMouseOver())
        g.fillAll (Colors::MONO_100.withAlpha (hoverTintAlpha));

    g.setFont (Fonts::INTERTEXT_SM());
    g.setColour (Colors::MONO_100);
    g.drawText (getTextForUsage (shown), area, juce::Justification::centred, true);
}

//==============================================================================
void QRVCPUMeter::mouseDown (const juce::MouseEvent&)
{
    if (! mProfilingActive)
        return;

    createInformationMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

juce::PopupMenu QRVCPUMeter::createInformationMenu()
{
    juce::PopupMenu menu;
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    if (processor == nullptr)
        return menu;

    // A latency of 480 samples at 48000 Hz reads "10.0 ms".
    const auto sampleRate = processor->getSampleRate();
    const auto latency = processor->getLatencySamples();
    // Before the host prepares the processor there is no rate to turn samples into time.
    const auto latencyTime = sampleRate > 0.0 ? juce::String ((double) latency / sampleRate * 1000.0, 1) : juce::String ("-");

    menu.addItem (sampleRateItem, "Sample rate: " + juce::String (juce::roundToInt (sampleRate)) + " Hz", false, false);
    menu.addItem (blockSizeItem, "Block size: " + juce::String (processor->getBlockSize()) + " samples", false, false);
    menu.addItem (latencyItem, "Latency: " + juce::String (latency) + " samples (" + latencyTime + " ms)", false, false);
    return menu;
}
