#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** Raised at start-up when the maker's support folder is missing and cannot be created. The
        plug-in cannot repair that itself, so the issue stays until the user reinstalls: its one
        button opens the installer page and leaves the issue queued. */
    class NoDiskAccess : public IssueBase
    {
    public:
        explicit NoDiskAccess (QRVProcessorInterface* processorInterface);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override;
        juce::String getSubMessageToUser() const override;
        juce::String getPromptToUser() const override;
        /** A fixed text: there is only ever one such issue. */
        std::string getUniqueHashableString() const override;
        bool isUnskippable() const override { return true; }
    };
}
