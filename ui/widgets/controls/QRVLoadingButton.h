#pragma once

#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/controls/QRVLoadingAnimation.h"

#include <functional>
#include <memory>

/** A button that turns into a busy indicator while the action it started runs: a click starts
    the loading state and then runs the owner's action; until the owner calls stopLoading the
    button is disabled (but not dimmed) and shows a spinner with a loading text beside it, the two
    centred together on the button.

    Repeated starts or stops change nothing. Message thread only. */
class QRVLoadingButton : public QRVComponent
{
public:
    explicit QRVLoadingButton (QRVProcessorInterface* processorInterface);
    ~QRVLoadingButton() override;

    /** The button's text while idle and the text beside the spinner while loading. */
    void setButtonTexts (const juce::String& buttonText, const juce::String& loadingText);
    void startLoading();
    void stopLoading();
    /** Each click starts loading, then runs the action (which must not be empty). */
    void setOnClick (std::function<void()> action);

    bool isLoading() const noexcept { return mIsLoading; }
    /** Where the loading text starts, for the present size and text. */
    int getLoadingTextX() const;

    /** The loading text over the button while loading. */
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<QRVButton> mButton;
    std::unique_ptr<QRVLoadingAnimation> mLoadingAnimation;

private:
    /** The loading text's width in the font it is drawn in, so the spinner and the text it
        is placed by are measured alike. */
    float _getLoadingTextWidth() const;

    juce::String mButtonText;
    juce::String mLoadingText;
    bool mIsLoading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVLoadingButton)
};
