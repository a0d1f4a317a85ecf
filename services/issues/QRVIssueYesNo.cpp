/*
 * Turns two labels and two callbacks into the buttons of a question. The constructor takes
 * everything by value and moves it into const members, and each button then gets its own copy of
 * its callback. Either answer closes the issue, whether or not there was something to run.
 */
#include "services/issues/QRVIssueYesNo.h"

namespace QRVIssues
{
    YesNo::YesNo (QRVProcessorInterface* processorInterface,
                  juce::String message,
                  juce::String subMessage,
                  juce::String prompt,
                  std::function<void()> firstCallback,
                  std::function<void()> secondCallback,
                  juce::String firstLabel,
                  juce::String secondLabel,
                  IconData icon)
        : IssueBase (processorInterface),
          mMessage (std::move (message)),
          mSubMessage (std::move (subMessage)),
          mPrompt (std::move (prompt)),
          mFirstCallback (std::move (firstCallback)),
          mSecondCallback (std::move (secondCallback)),
          mFirstLabel (std::move (firstLabel)),
          mSecondLabel (std::move (secondLabel)),
          mIcon (icon)
    {
        // Checked in debug builds only; in a release build an empty first callback leaves a button
        // that merely closes the issue.
        jassert (mFirstCallback != nullptr);
    }

    std::vector<IssueBase::ButtonDescription> YesNo::getButtonDescriptions() const
    {
        // Copies of the callbacks: a button stays usable whatever happens to the issue meanwhile.
        return { { mFirstLabel, [callback = mFirstCallback]
                   {
                       if (callback != nullptr)
                           callback();
                       // Returned after the callback, so the callback has finished before the
                       // issue is closed.
                       return true;
                   } },
                 { mSecondLabel, [callback = mSecondCallback]
                   {
                       if (callback != nullptr)
                           callback();
                       return true;
                   } } };
    }
}
