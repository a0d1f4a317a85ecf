#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;

namespace QRVIssues
{
    /** One user-facing issue waiting in the instance's issue queue for the editor's issue popup:
        texts, a panel icon and the buttons the popup offers.

        Immutable once built, so the queue may hand the same issue to any thread. */
    class IssueBase
    {
    public:
        IssueBase (QRVProcessorInterface* processorInterface,
                   juce::String message,
                   juce::String subMessage,
                   juce::String prompt,
                   const char* iconData,
                   int iconDataSize);
        virtual ~IssueBase();

        const juce::String& getMessage() const noexcept { return mMessage; }
        const juce::String& getSubMessage() const noexcept { return mSubMessage; }
        const juce::String& getPrompt() const noexcept { return mPrompt; }
        /** Embedded SVG data of the panel icon (not owned) and its size in bytes. */
        const char* getIconData() const noexcept { return mIconData; }
        int getIconDataSize() const noexcept { return mIconDataSize; }

        /** Two issues with the same text are the same issue: the queue keeps only the first. */
        juce::String getDeduplicationText() const;

        /** Labels of the popup's buttons, left to right. */
        virtual juce::StringArray getButtonNames() const = 0;
        /** Runs the action of the button at that index of getButtonNames(). Message thread. */
        virtual void buttonClicked (int buttonIndex) = 0;
        /** An unskippable issue stays in the popup until one of its buttons is pressed. */
        virtual bool isUnskippable() const = 0;

    protected:
        QRVProcessorInterface* const mProcessorInterface;

    private:
        const juce::String mMessage, mSubMessage, mPrompt;
        const char* const mIconData;
        const int mIconDataSize;

        JUCE_DECLARE_NON_COPYABLE (IssueBase)
    };
}
