/*
 * Stores an issue's texts and icon for its whole life and builds the text by which equal issues
 * are recognised.
 */
#include "services/QRVIssueBase.h"

namespace QRVIssues
{
    // The icon size is forced to fit the data: null data gives 0 whatever size was passed, and a
    // negative size also becomes 0.
    IssueBase::IssueBase (QRVProcessorInterface* processorInterface,
                          juce::String message,
                          juce::String subMessage,
                          juce::String prompt,
                          const char* iconData,
                          int iconDataSize)
        : mProcessorInterface (processorInterface),
          mMessage (std::move (message)),
          mSubMessage (std::move (subMessage)),
          mPrompt (std::move (prompt)),
          mIconData (iconData),
          mIconDataSize (iconData != nullptr ? juce::jmax (0, iconDataSize) : 0)
    {
    }

    IssueBase::~IssueBase() = default;

    juce::String IssueBase::getDeduplicationText() const
    {
        // A separator that no text of ours contains, so "ab" + "c" and "a" + "bc" stay apart.
        return mMessage + juce::String::charToString (0x1f) + mSubMessage;
    }
}
