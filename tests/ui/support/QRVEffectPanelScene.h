#pragma once

#include "definitions/QRVNodeDefines.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/eqeditor/QRVTiravoView.h"
#include "ui/shell/QRVEffectPanelMiniMeter.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"
#include "ui/support/QRVTestWindow.h"

#include <memory>

/** The product panel completed as the main view completes it (node id 3, the preset bar, both
    meters bound, connectToNode, then sized 746 x 431) inside a 746 x 431 stand-in for the main
    view, on screen in a real window. Panel coordinates are the scene's. Message thread. */
class QRVEffectPanelScene
{
public:
    explicit QRVEffectPanelScene (TiravoAudioProcessor& processor)
        : mPanel (&processor)
    {
        mPanel.mNodeID = QRVNodeDefines::EFFECT_NODE_ID;
        mPanel.mPresetBar = std::make_unique<QRVEffectPanelPresetBar> (&processor, &mPanel, 0);
        mPanel.addAndMakeVisible (*mPanel.mPresetBar);
        mPanel.mInputMeter->setNodeAndIO (mPanel.mNodeID, QRVMiniMeterTarget::Input);
        mPanel.mOutputMeter->setNodeAndIO (mPanel.mNodeID, QRVMiniMeterTarget::Output);
        mPanel.connectToNode();

        mScene.setSize (746, 431);
        mScene.addAndMakeVisible (mPanel);
        mPanel.setBounds (0, 0, 746, 431);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
    }

    ~QRVEffectPanelScene() { mWindow.reset(); }

    juce::Component mScene;
    QRVTiravoView mPanel;
    std::unique_ptr<QRVTestWindow> mWindow;
};
