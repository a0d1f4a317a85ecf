/*
 * Assembles the product's view by creating the effect panel, attaching its preset bar and meter
 * targets, connecting it to its node and placing it beneath the base class's floating panels. The
 * node id is set first because the meters are given it. On a resize the base class lays out the
 * floating panels and this class the effect panel.
 */
#include "ui/shell/QRVMainView.h"

#include "definitions/QRVNodeDefines.h"
#include "ui/eqeditor/QRVTiravoView.h"
#include "ui/shell/QRVEffectPanelMiniMeter.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"

namespace
{
    /** The settings menu's options that differ between effects: none in this product. */
    constexpr QRVFXGlobalOptionsConfig globalOptionsConfig = 0;
}

QRVMainView::QRVMainView (QRVProcessorInterface* processorInterface)
    : QRVMainViewBase (processorInterface)
{
    mEffectPanel = std::make_unique<QRVTiravoView> (processorInterface);
    mEffectPanel->mNodeID = QRVNodeDefines::EFFECT_NODE_ID;

    mEffectPanel->mPresetBar = std::make_unique<QRVEffectPanelPresetBar> (processorInterface, mEffectPanel.get(), globalOptionsConfig);
    mEffectPanel->addAndMakeVisible (*mEffectPanel->mPresetBar);

    if (mEffectPanel->mInputMeter != nullptr)
        mEffectPanel->mInputMeter->setNodeAndIO (mEffectPanel->mNodeID, QRVMiniMeterTarget::Input);
    if (mEffectPanel->mOutputMeter != nullptr)
        mEffectPanel->mOutputMeter->setNodeAndIO (mEffectPanel->mNodeID, QRVMiniMeterTarget::Output);

    mEffectPanel->connectToNode();

    // Index 0 inserts the panel behind the children already present, including the issue popup.
    addAndMakeVisible (*mEffectPanel, 0);
    _restackFloatingPanels();
}

QRVMainView::~QRVMainView()
{
    mEffectPanel.reset();
}

void QRVMainView::resized()
{
    QRVMainViewBase::resized();
    mEffectPanel->setBounds (getLocalBounds());
}
