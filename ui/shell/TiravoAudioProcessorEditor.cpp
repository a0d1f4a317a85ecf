/*
 * Keeps the main view at its base bounds and fits it to the window by transform alone, so the
 * view's children are laid out once, in base coordinates.
 */
#include "ui/shell/TiravoAudioProcessorEditor.h"

#include "definitions/QRVInterfaceDefines.h"
#include "processor/TiravoAudioProcessor.h"

TiravoAudioProcessorEditor::TiravoAudioProcessorEditor (TiravoAudioProcessor& processor)
    : QRVEditorBase (processor, &processor)
{
    mMainView = std::make_unique<QRVMainView> (mProcessorInterface);
    mMainView->setBounds (0, 0, baseWidth, baseHeight);
    mMainView->setVisible (true);
    addAndMakeVisible (*mMainView);

    // Comes last, so a resize it sets off finds the view already there to scale.
    setBaseSize (baseWidth, baseHeight);
}

TiravoAudioProcessorEditor::~TiravoAudioProcessorEditor()
{
    mMainView.reset();
}

void TiravoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (QRVInterfaceDefines::Colors::MONO_900);
}

void TiravoAudioProcessorEditor::resized()
{
    QRVEditorBase::resized();

    // Covers a resize that arrives while no view exists.
    if (mMainView == nullptr)
        return;

    const auto scale = (float) getScaleFactor();
    mMainView->setTransform (juce::AffineTransform::scale (scale));
    mMainView->setBounds (0, 0, mMainView->getWidth(), mMainView->getHeight());
}
