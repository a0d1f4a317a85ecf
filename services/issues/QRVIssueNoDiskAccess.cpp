/*
 * Describes the issue of a missing support folder with constant texts and one button that leads to
 * the products page.
 */
#include "services/issues/QRVIssueNoDiskAccess.h"

#include "definitions/QRVUrlDefines.h"

namespace QRVIssues
{
    NoDiskAccess::NoDiskAccess (QRVProcessorInterface* processorInterface)
        : IssueBase (processorInterface)
    {
    }

    std::vector<IssueBase::ButtonDescription> NoDiskAccess::getButtonDescriptions() const
    {
        return { { "Download installer", []
        {
            QRVUrlDefines::ACCOUNT_PRODUCTS_URL.launchInDefaultBrowser();
            // False keeps the issue queued, because opening a page repairs nothing; true would
            // drop it while the folder is still missing.
            return false;
        } } };
    }

    juce::String NoDiskAccess::getMessageToUser() const { return "Missing support directory"; }
    juce::String NoDiskAccess::getSubMessageToUser() const { return "The required support directory is unavailable."; }
    juce::String NoDiskAccess::getPromptToUser() const { return "Please quit and re-install the plugin to resolve the issue."; }
    // Identity is kept apart from the shown texts, so rewording them does not change it.
    std::string NoDiskAccess::getUniqueHashableString() const { return "NO_DISK_ACCESS"; }
}
