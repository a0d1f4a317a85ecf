/*
 * Shows two channel levels as slanted strips. setNodeAndIO() points the ballistics at one pair of
 * a node's readings and picks the lean of the strips; from then on each frame callback steps the
 * ballistics and, if they changed, asks for a repaint. paint() fills both strips in the unlit
 * colour and then fills the same paths again, clipped to the lit rows at the bottom.
 */
#include "ui/shell/QRVEffectPanelMiniMeter.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "core/nodes/QRVNodeInterface.h"

#include <cmath>

namespace
{
    namespace Colors = QRVInterfaceDefines::Colors;
}

QRVEffectPanelMiniMeter::QRVEffectPanelMiniMeter (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      mBallistics (processorInterface, this)
{
    // Floor and ceiling are also the range litRowsFor() maps to the height: 60 dB over 20 px makes
    // 3 dB a row.
    mBallistics.mFloor = -60.0f;
    mBallistics.mCeiling = 0.0f;
    mBallistics.mClipThreshold = 1.0f;
    setCallVBlankCallback (true);
}

QRVEffectPanelMiniMeter::~QRVEffectPanelMiniMeter() = default;

void QRVEffectPanelMiniMeter::setNodeAndIO (int nodeID, QRVMiniMeterTarget target)
{
    mNodeID = nodeID;
    mTarget = target;

    // Stays null when the processor, the graph or the node is missing, and is handed on even so,
    // in place of an earlier node.
    QRVNodeInterface* node = nullptr;
    if (mProcessorInterface != nullptr)
        if (auto* graph = mProcessorInterface->getAudioGraphManagerInterface())
            node = graph->getNodeProcessor (nodeID);

    const bool output = target != QRVMiniMeterTarget::Input;
    mBallistics.setNodeCache (node,
                              output ? QRVNodeInterface::OUTPUT_AMP_LEFT : QRVNodeInterface::INPUT_AMP_LEFT,
                              output ? QRVNodeInterface::OUTPUT_AMP_RIGHT : QRVNodeInterface::INPUT_AMP_RIGHT);
    // The paths depend on mTarget, and a new target brings no resize of its own.
    resized();
}

// The corners are joined as given, so they must go round the outline in order. Closing comes
// before rounding so that the starting corner is rounded too.
juce::Path QRVEffectPanelMiniMeter::_strip (std::initializer_list<juce::Point<float>> corners)
{
    juce::Path path;
    bool first = true;
    for (auto corner : corners)
    {
        if (first)
            path.startNewSubPath (corner);
        else
            path.lineTo (corner);
        first = false;
    }
    path.closeSubPath();
    return path.createPathWithRoundedCorners (1.0f);
}

void QRVEffectPanelMiniMeter::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // 3 px strips with a 2 px gap; the output's lean the other way, mirroring the input's.
    if (mTarget == QRVMiniMeterTarget::Input)
    {
        // At w = 29 the left strip goes from x 0..3 at the foot to 21..24 at the top, the right
        // one from 5..8 to 26..29, so the pair just fills the width.
        mLeftStrip = _strip ({ { 0.0f, h }, { w - 8.0f, 0.0f }, { w - 5.0f, 0.0f }, { 3.0f, h } });
        mRightStrip = _strip ({ { 5.0f, h }, { w - 3.0f, 0.0f }, { w, 0.0f }, { 8.0f, h } });
    }
    else
    {
        mLeftStrip = _strip ({ { w - 5.0f, h }, { 3.0f, 0.0f }, { 0.0f, 0.0f }, { w - 8.0f, h } });
        mRightStrip = _strip ({ { w, h }, { 8.0f, 0.0f }, { 5.0f, 0.0f }, { w - 3.0f, h } });
    }
}

// At a height of 20, -15 dB is a fraction of 0.75, top is 5 and 15 rows are lit. A reading of +6
// dB gives 22 rows, which the limit cuts to 20; a span of zero lights none.
int QRVEffectPanelMiniMeter::litRowsFor (float fastLevel) const
{
    const auto span = mBallistics.mCeiling - mBallistics.mFloor;
    const auto fraction = span > 0.0f ? (fastLevel - mBallistics.mFloor) / span : 0.0f;
    const auto h = getHeight();
    const auto top = (int) std::lround ((float) h * (1.0f - fraction));
    return juce::jlimit (0, h, h - top);
}

juce::Colour QRVEffectPanelMiniMeter::litColourFor (float clip)
{
    // The blend is full red while clip is above about 0.71, half way at 0.5 and the plain accent
    // colour at 0.
    return Colors::PURPS_200.interpolatedWith (Colors::RED_100, juce::jmin (1.0f, 2.0f * clip * clip));
}

void QRVEffectPanelMiniMeter::paint (juce::Graphics& g)
{
    g.setColour (Colors::MONO_400);
    g.fillPath (mLeftStrip);
    g.fillPath (mRightStrip);

    _paintChannel (g, mBallistics.mLeft, mLeftStrip);
    _paintChannel (g, mBallistics.mRight, mRightStrip);
}

void QRVEffectPanelMiniMeter::_paintChannel (juce::Graphics& g, const QRVMeterBallistics::Channel& channel,
                                             const juce::Path& strip) const
{
    const auto rows = litRowsFor (channel.mFast);
    if (rows <= 0)
        return;

    // Takes the clip back on leaving; otherwise the right channel would show only within the rows
    // lit for the left.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, getHeight() - rows, getWidth(), rows);
    g.setColour (litColourFor (channel.mClip));
    g.fillPath (strip);
}

void QRVEffectPanelMiniMeter::onVBlankCallback()
{
    if (! isShowing())
    {
        // Hidden: start from silence when shown again.
        mBallistics.resetLevels();
        return;
    }

    mBallistics.updateLevels();
    if (mBallistics.mRepaintNeeded)
    {
        repaint();
        // Lowered once the repaint is asked for, so a later frame repaints only when the
        // ballistics raise it again.
        mBallistics.mRepaintNeeded = false;
    }
}
