/*
 * Builds the panel's controls, ties them to the effect's node and keeps their enablement in step
 * with the graph. The constructor makes the controls unbound; connectToNode later creates the
 * equaliser and binds everything to mNodeID. Until then getGraph returns null, and the methods
 * that can run earlier check for it. Recorded edits and finished preset loads both end in
 * verifyEnablementStates, which reads the graph's paths and undo history afresh and stores
 * nothing.
 */
#include "ui/eqeditor/QRVTiravoView.h"

#include "BinaryData.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "core/parameters/QRVParameter.h"
#include "core/presets/QRVPresetActions.h"
#include "core/presets/QRVSubPresetActions.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "engine/face/QRVTiravoNodeInterface.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravoContainer.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/controls/QRVKnobContainer.h"
#include "ui/widgets/controls/QRVThreeStateButton.h"
#include "ui/widgets/controls/QRVTwoOptionRadioButton.h"

namespace
{
    // The routing that reaches both channels, as the sum curves of the graph response treat it.
    constexpr int stereoRouting = 3;

    struct GraphContents
    {
        bool hasPath = false;
        bool hasMorphPath = false;
        bool hasStereoPath = false;
    };

    // One pass over the graph's paths. A path needs at least two points to count as a morph path,
    // and an empty graph leaves all three flags false.
    GraphContents contentsOf (const QRVTiravoComponent& graph)
    {
        GraphContents contents;
        for (int i = 0; i < graph.getNumPaths(); ++i)
        {
            const auto* path = graph.getPath (i);
            contents.hasPath = true;
            contents.hasMorphPath = contents.hasMorphPath || path->getNumPoints() >= 2;
            contents.hasStereoPath = contents.hasStereoPath || path->mRouting == stereoRouting;
        }
        return contents;
    }
}

QRVTiravoView::QRVTiravoView (QRVProcessorInterface* processorInterface)
    : QRVEffectPanelBase (processorInterface, BinaryData::Tiravo_Backplate_png, (size_t) BinaryData::Tiravo_Backplate_pngSize)
{
    mMorphKnob = _makeMacroKnob (QRVTiravoTooltips::Morph);
    mShiftKnob = _makeMacroKnob (QRVTiravoTooltips::Shift);
    mPinchKnob = _makeMacroKnob (QRVTiravoTooltips::Pinch);
    mSpreadKnob = _makeMacroKnob (QRVTiravoTooltips::Spread);
    mScaleKnob = _makeMacroKnob (QRVTiravoTooltips::Scale);

    mRoutingModeSwitch = std::make_unique<QRVTwoOptionRadioButton> (processorInterface);
    mRoutingModeSwitch->setStyle (QRVTwoOptionRadioButtonStyle::Vertical);
    mRoutingModeSwitch->mFirstOptionText = "Series";
    mRoutingModeSwitch->mSecondOptionText = "Parallel";
    mRoutingModeSwitch->setTooltip (QRVTiravoTooltips::SeriesParallel);
    // Switching the combination changes the sound at once: fade around it.
    mRoutingModeSwitch->mFadeAroundClick = true;
    addAndMakeVisible (*mRoutingModeSwitch);

    mFilterSoloButton = _makeIconButton (BinaryData::Headphones_svg, BinaryData::Headphones_svgSize, QRVTiravoTooltips::FilterSolo);
    mAdaptiveQButton = _makeIconButton (BinaryData::Adaptive_Q_Icon_svg, BinaryData::Adaptive_Q_Icon_svgSize, QRVTiravoTooltips::AdaptiveQ);

    mYScaleOption = std::make_unique<QRVYScaleOption> (processorInterface);
    addAndMakeVisible (*mYScaleOption);

    listenToMessage (QRVPresetActions::presetLoadFinishedMessage);
    listenToMessage (QRVSubPresetActions::subPresetLoadFinishedMessage);
}

// The SafePointer inside the callback is not enough here: juce clears it in the Component
// destructor, which runs after this class's members, the graph among them, have been destroyed.
// Until then it would still lead to the view.
QRVTiravoView::~QRVTiravoView()
{
    // The graph calls back into the view after each edit; nothing may reach a view half gone.
    if (auto* graph = getGraph())
        graph->mOnEditRecorded = nullptr;
}

// The knob comes back already added as a child, but the caller owns it. Its size is left alone
// here and in resized, which sets only its position.
std::unique_ptr<QRVKnobContainer> QRVTiravoView::_makeMacroKnob (const juce::String& tooltip)
{
    auto knob = std::make_unique<QRVKnobContainer> (mProcessorInterface);
    knob->getParameterKnob().setTooltip (tooltip);
    addAndMakeVisible (*knob);
    return knob;
}

std::unique_ptr<QRVButton> QRVTiravoView::_makeIconButton (const void* svg, int svgSize, const juce::String& tooltip)
{
    auto button = std::make_unique<QRVButton> (mProcessorInterface);
    // The style has to be chosen before the icon, because the icon data is stored in the style
    // object.
    button->setButtonStyle (QRVButtonStyle::NeumorphicSVG);
    if (auto* style = button->getButtonStyle())
        style->mIcon.setData (svg, (size_t) svgSize);
    button->setTooltip (tooltip);
    addAndMakeVisible (*button);
    return button;
}

QRVTiravoComponent* QRVTiravoView::getGraph() const noexcept
{
    return mGraphContainer != nullptr ? mGraphContainer->mGraph.get() : nullptr;
}

// Looked up by mNodeID at the time of the call; the view keeps no pointer to the node.
QRVTiravoNodeInterface* QRVTiravoView::_findNode() const
{
    return QRVTiravoNodeInterface::find (mProcessorInterface, mNodeID);
}

//==============================================================================
void QRVTiravoView::connectToNode()
{
    auto* node = _findNode();
    jassert (node != nullptr);   // the product's node is always there while an editor exists

    // The equaliser comes first: _followNodeYScale uses the graph without a null check, and
    // verifyEnablementStates at the end would stop early without one. In a build without
    // assertions a null node still passes through, as _bindParameters and _followNodeYScale both
    // handle it.
    _connectEqualiser();
    _bindParameters (node);
    _bindProperties();
    _followNodeYScale (node);

    for (auto* knob : { mInputKnob.get(), mOutputKnob.get(), mDryWetKnob.get() })
        addAndMakeVisible (*knob);

    verifyEnablementStates();
}

void QRVTiravoView::_connectEqualiser()
{
    // The container sizes itself to 734 x 282 in its constructor, so only the position is set.
    // resized uses the same 6, 31; change both together, since the panel may have been laid out
    // before the container existed.
    mGraphContainer = std::make_unique<QRVTiravoContainer> (mProcessorInterface, mNodeID);
    addAndMakeVisible (*mGraphContainer);
    mGraphContainer->setTopLeftPosition (6, 31);

    // Runs after each recorded edit, so undo, redo and the macro knobs follow a filter being
    // added, removed or rerouted without the graph knowing the view's class.
    getGraph()->mOnEditRecorded = [view = SafePointer<QRVTiravoView> (this)]
    {
        if (view != nullptr)
            view->verifyEnablementStates();
    };
    mYScaleOption->setGraph (getGraph());
}

void QRVTiravoView::_bindParameters (QRVTiravoNodeInterface* node)
{
    // The host index of each of the node's parameters, by the node's own list where it has one.
    const auto hostIndex = [node] (int nodeParameter)
    {
        // Without a node the node's own parameter number serves as the host index.
        return node != nullptr ? node->getNodeInterface().getHostParameterIndex (nodeParameter) : nodeParameter;
    };

    // The Shift knob drives the parameter called OFFSET_INDEX. The input, dry/wet and output knobs
    // are inherited, and all eight pointers are used unchecked below, so each knob must exist
    // before connectToNode runs.
    const std::pair<QRVKnobContainer*, int> bindings[] {
        { mShiftKnob.get(), QRVParameters::OFFSET_INDEX }, { mPinchKnob.get(), QRVParameters::PINCH_INDEX },
        { mMorphKnob.get(), QRVParameters::MORPH_INDEX },  { mSpreadKnob.get(), QRVParameters::SPREAD_INDEX },
        { mScaleKnob.get(), QRVParameters::SCALE_INDEX },  { mInputKnob.get(), QRVParameters::INPUT_GAIN_INDEX },
        { mDryWetKnob.get(), QRVParameters::WET_DRY_INDEX }, { mOutputKnob.get(), QRVParameters::OUTPUT_GAIN_INDEX },
    };
    for (const auto& [knob, nodeParameter] : bindings)
        knob->connectToParameter (hostIndex (nodeParameter));
}

void QRVTiravoView::_bindProperties()
{
    using namespace QRVTiravoNodeInfo;
    // Properties are addressed by node ID and identifier, not by host index, so mNodeID must be
    // set by now. The input send and limiter buttons are inherited from the panel base.
    mRoutingModeSwitch->setNodePropertyID (mNodeID, ParallelModePropertyIdentifier);
    mFilterSoloButton->setNodePropertyID (mNodeID, SoloFilterDifferencePropertyIdentifier);
    mAdaptiveQButton->setNodePropertyID (mNodeID, AdaptiveQModePropertyIdentifier);
    mInputSendButton->setNodePropertyID (mNodeID, InputSendModePropertyIdentifier);
    mLimiterButton->setNodePropertyID (mNodeID, LimitingOptionPropertyIdentifier);
}

void QRVTiravoView::_followNodeYScale (QRVTiravoNodeInterface* node)
{
    if (node == nullptr)
        return;

    const auto scale = node->readYScale();
    // The scale's enum value is used directly as the item index, so the dropdown must list its
    // items in enum order: value 2 selects the third item. The silent selection keeps the box from
    // reporting this as a user's choice.
    mYScaleOption->getDropdown().getComboBox().setSelectedItemIndex ((int) scale, juce::dontSendNotification);
    getGraph()->setCurrentYScale (scale, false);
}

//==============================================================================
juce::String QRVTiravoView::getSubPresetGroupName()
{
    return "Tiravo";
}

void QRVTiravoView::verifyEnablementStates()
{
    QRVEffectPanelBase::verifyEnablementStates();

    // Before connectToNode there is no graph, and only the base class's part applies. A graph also
    // proves that mGraphContainer, used just below, is not null.
    auto* graph = getGraph();
    if (graph == nullptr)
        return;

    auto& undoManager = graph->getUndoManager();
    mGraphContainer->mControlBar->mUndoButton->setEnabled (undoManager.canUndo());
    mGraphContainer->mControlBar->mRedoButton->setEnabled (undoManager.canRedo());

    // With a single stereo-routed filter of one point, Shift, Pinch, Scale and Spread are enabled
    // and Morph is not. With no filters all five are disabled.
    const auto contents = contentsOf (*graph);
    mMorphKnob->setEnabled (contents.hasMorphPath);
    for (auto* knob : { mShiftKnob.get(), mPinchKnob.get(), mScaleKnob.get() })
        knob->setEnabled (contents.hasPath);
    mSpreadKnob->setEnabled (contents.hasPath && contents.hasStereoPath);
}

void QRVTiravoView::messageReceived (const QRVMessage* message)
{
    if (message == nullptr)
        return;

    const auto& name = message->mName;
    if (name != QRVPresetActions::presetLoadFinishedMessage && name != QRVSubPresetActions::subPresetLoadFinishedMessage)
        return;

    if (auto* graph = getGraph())
    {
        // The order matters: the graph first takes over the loaded state, then writes it back, and
        // only then is the history cleared. Cleared earlier, it could keep a step recorded by the
        // write.
        graph->updateFromModel();
        graph->updateToModel();
        graph->getUndoManager().clearUndoHistory();
    }
    // Comes after the clearing, so that undo and redo are judged by the emptied history.
    verifyEnablementStates();
}

//==============================================================================
void QRVTiravoView::resized()
{
    // The base lays out first; the positions below are fixed pixels on the panel.
    QRVEffectPanelBase::resized();

    // A resize can come before connectToNode, when there is no container yet. Inside it the
    // control bar ends at 265, which is 296 on the panel, so the knobs at 301 start just beneath
    // it.
    if (mGraphContainer != nullptr)
        mGraphContainer->setTopLeftPosition (6, 31);
    mYScaleOption->setBounds (23, 311, 56, 18);
    mRoutingModeSwitch->setBounds (17, 343, 68, 43);
    mMorphKnob->setTopLeftPosition (86, 301);
    mShiftKnob->setTopLeftPosition (229, 301);
    mPinchKnob->setTopLeftPosition (345, 301);
    mSpreadKnob->setTopLeftPosition (461, 301);
    mScaleKnob->setTopLeftPosition (577, 301);
    mFilterSoloButton->setBounds (700, 314, 27, 27);
    mAdaptiveQButton->setBounds (700, 350, 27, 27);
}
