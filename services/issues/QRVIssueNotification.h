/*
 * Carries a notice whose icon and texts are fixed at construction and handed back unchanged by the
 * getters. The button is the one part that is not configurable.
 */
#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** An issue that only informs: its own icon and texts, and one "Dismiss" button. */
    class Notification : public IssueBase
    {
    public:
        Notification (QRVProcessorInterface* processorInterface,
                      IconData icon,
                      juce::String message,
                      juce::String subMessage,
                      juce::String prompt);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override { return mMessage; }
        juce::String getSubMessageToUser() const override { return mSubMessage; }
        juce::String getPromptToUser() const override { return mPrompt; }
        IconData getPanelIconData() const override { return mIcon; }
        /* Unskippable and dismissable are separate: this flag does not stop the button from
           closing the issue. */
        bool isUnskippable() const override { return true; }

    private:
        /* Const, so a queued notice cannot change its content; a different text needs a new
           object. */
        const IconData mIcon;
        const juce::String mMessage, mSubMessage, mPrompt;
    };
}
