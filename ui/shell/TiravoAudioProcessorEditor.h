#pragma once

#include "ui/shell/QRVEditorBase.h"
#include "ui/shell/QRVMainView.h"

#include <memory>

class TiravoAudioProcessor;

/** The product's editor: the framework's editor around the main view, whose 746 x 431 content
    is scaled as a whole by one transform. Message thread only. */
class TiravoAudioProcessorEditor final : public QRVEditorBase
{
public:
    explicit TiravoAudioProcessorEditor (TiravoAudioProcessor& processor);
    /** The main view goes first, while everything it may reach still stands. */
    ~TiravoAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    /** Stores the new scale factor and scales the main view to it; the view keeps its base bounds. */
    void resized() override;

    QRVMainView& getMainView() noexcept { return *mMainView; }

    static constexpr int baseWidth = 746;
    static constexpr int baseHeight = 431;

private:
    std::unique_ptr<QRVMainView> mMainView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TiravoAudioProcessorEditor)
};
