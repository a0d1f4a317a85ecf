#pragma once

#include "services/QRVIssueBase.h"

namespace QRVIssues
{
    /** An issue that only informs: one "Dismiss" button that closes it. */
    class Notification : public IssueBase
    {
    public:
        Notification (QRVProcessorInterface* processorInterface,
                      juce::String message,
                      juce::String subMessage,
                      juce::String prompt,
                      const char* iconData,
                      int iconDataSize);

        juce::StringArray getButtonNames() const override;
        /** Dismissing needs nothing of the notification: the popup closes it. */
        void buttonClicked (int buttonIndex) override;
        bool isUnskippable() const override { return true; }
    };
}
