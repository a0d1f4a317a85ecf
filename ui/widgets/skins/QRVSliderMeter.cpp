/*
 * Shows the output level of the node that owns the knob's parameter as two bars. Each vertical
 * blank callback binds to the node if necessary, updates the ballistics and asks for a repaint
 * only when they report a change. Painting then maps the decibel readings onto the bars, using the
 * floor and ceiling set at binding.
 */
#include "ui/widgets/skins/QRVSliderMeter.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/skins/QRVKnobLayerBase.h"
#include "ui/widgets/skins/QRVParameterKnob.h"

#include <cmath>

namespace Colors = QRVInterfaceDefines::Colors;

namespace
{
    constexpr juce::uint8 slowReadingAlpha = 0x99;
    constexpr float clipStripThickness = 2.0f;
}

QRVSliderMeter::QRVSliderMeter (QRVKnobLayerBase* owner)
    : QRVComponent (owner->getKnob()->getProcessorInterface()),
      mBallistics (owner->getKnob()->getProcessorInterface(), this),
      mOwner (owner)
{
    // Starts the callbacks that drive binding, level updates and repaints.
    setCallVBlankCallback (true);
}

QRVSliderMeter::~QRVSliderMeter() = default;

void QRVSliderMeter::resized()
{
    // A square component counts as vertical.
    mHorizontal = getWidth() > getHeight();
}

void QRVSliderMeter::onVBlankCallback()
{
    if (! isShowing())
    {
        // A hidden meter drops its levels, so old readings are not there when it shows again.
        mBallistics.resetLevels();
        return;
    }

    // Binding is retried on each callback until a node is found. While one is held, the
    // parameter's range is not read again.
    if (mBallistics.getNode() == nullptr && ! _bindToParameterNode())
        return;

    mBallistics.updateLevels();

    if (mBallistics.mRepaintNeeded)
    {
        repaint();
        mBallistics.mRepaintNeeded = false;
    }
}

bool QRVSliderMeter::_bindToParameterNode()
{
    // An unbound knob has no node and no range yet: wait for its binding.
    auto* parameter = mOwner->getKnob()->getParameter();
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    if (parameter == nullptr || graph == nullptr)
        return false;

    auto* node = graph->getNodeProcessor (parameter->getParamInfo().nodeID);
    if (node == nullptr)
        return false;

    mBallistics.setNodeCache (node, QRVNodeInterface::OUTPUT_AMP_LEFT, QRVNodeInterface::OUTPUT_AMP_RIGHT);

    // The span in decibels is the range's width, ending at 0 dB; a range that runs backwards, or
    // is not a number, has none.
    const auto& range = parameter->getCurrentMapping().mRange;
    // A range from -48 to 12 gives -60, so the meter runs from -60 to 0 dB. A range from 0 to -60
    // gives 60, which jmin turns into 0.
    const auto width = (float) (range.start - range.end);
    const auto floor = std::isfinite (width) ? juce::jmin (width, 0.0f) : 0.0f;
    constexpr float ceiling = 0.0f;

    // Levels are reset only if the scale really changed.
    if (mBallistics.mFloor != floor || mBallistics.mCeiling != ceiling)
    {
        mBallistics.mFloor = floor;
        mBallistics.mCeiling = ceiling;
        mBallistics.mClipThreshold = 1.0f;
        mBallistics.resetLevels();
    }

    return true;
}

void QRVSliderMeter::paint (juce::Graphics& g)
{
    // An empty span draws nothing, which also keeps _getLevelArea() from dividing by zero. The
    // negated test catches NaN as well.
    if (! (mBallistics.mCeiling - mBallistics.mFloor > 0.0f))
        return;

    const auto& left = mBallistics.mLeft;
    const auto& right = mBallistics.mRight;

    // The slow bars go underneath, so only the part beyond the fast reading stays visible. If one
    // channel needs this, both are drawn; the fast bar hides the other.
    if (left.mSlow > left.mFast || right.mSlow > right.mFast)
    {
        g.setColour (Colors::PURPS_200.withAlpha (slowReadingAlpha));
        g.fillRect (_getLevelArea (mLeftBar, left.mSlow));
        g.fillRect (_getLevelArea (mRightBar, right.mSlow));
    }

    g.setColour (Colors::PURPS_200);
    g.fillRect (_getLevelArea (mLeftBar, left.mFast));
    g.fillRect (_getLevelArea (mRightBar, right.mFast));

    for (const auto& [channel, bar] : { std::pair (&left, mLeftBar), std::pair (&right, mRightBar) })
    {
        if (channel->mClip <= 0.0f)
            continue;

        // Values of 1 and above are capped at 255, as a larger number would wrap in the 8-bit
        // alpha. A clip value of 0.5 gives 128.
        const auto alpha = channel->mClip >= 1.0f ? 255 : (int) std::lround (channel->mClip * 255.0f);
        g.setColour (Colors::RED_100.withAlpha ((juce::uint8) alpha));
        g.fillRect (_getClipStrip (bar));
    }
}

juce::Rectangle<float> QRVSliderMeter::_getLevelArea (juce::Rectangle<float> bar, float level) const
{
    // With a floor of -60 and a ceiling of 0, a level of -15 gives 45 / 60 = 0.75. Readings
    // outside the scale are held to an empty or full bar.
    const auto fraction = juce::jlimit (0.0f, 1.0f, (level - mBallistics.mFloor) / (mBallistics.mCeiling - mBallistics.mFloor));

    if (mHorizontal)
        return bar.withWidth (juce::jmax (fraction * bar.getWidth(), 0.0f));

    // A vertical bar grows upwards: at 0.75, a bar 100 high starts 25 below its top and is 75
    // high.
    return { bar.getX(), bar.getY() + bar.getHeight() * (1.0f - fraction), bar.getWidth(), bar.getHeight() * fraction };
}

juce::Rectangle<float> QRVSliderMeter::_getClipStrip (juce::Rectangle<float> bar) const
{
    // The strip marks the ceiling end of the bar: the right edge here, the top edge when vertical.
    if (mHorizontal)
        return { bar.getRight() - clipStripThickness, bar.getY(), clipStripThickness, bar.getHeight() };

    return bar.withHeight (clipStripThickness);
}
