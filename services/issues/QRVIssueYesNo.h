#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** A question with two answers, each a button that runs its callback and closes the issue. It
        belongs to the editor that asked it: closing the editor removes it from the queue. */
    class YesNo : public IssueBase
    {
    public:
        /** The first callback is required; an empty second one makes the second button a plain
            dismissal. */
        YesNo (QRVProcessorInterface* processorInterface,
               juce::String message,
               juce::String subMessage,
               juce::String prompt,
               std::function<void()> firstCallback,
               std::function<void()> secondCallback,
               juce::String firstLabel,
               juce::String secondLabel,
               IconData icon);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override { return mMessage; }
        juce::String getSubMessageToUser() const override { return mSubMessage; }
        juce::String getPromptToUser() const override { return mPrompt; }
        IconData getPanelIconData() const override { return mIcon; }
        bool isUnskippable() const override { return true; }

    private:
        const juce::String mMessage, mSubMessage, mPrompt;
        const std::function<void()> mFirstCallback, mSecondCallback;
        const juce::String mFirstLabel, mSecondLabel;
        const IconData mIcon;
    };
}
