#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** The offer to install a downloaded installer, with its version's change log. A forced offer
        cannot be skipped or ignored. */
    class InstallNewVersion : public IssueBase
    {
    public:
        /** A forced offer replaces the "Download In Progress" notices: it takes them out of the
            queue. */
        InstallNewVersion (QRVProcessorInterface* processorInterface,
                           const juce::File& installer,
                           const juce::String& version,
                           bool forced);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override;
        juce::String getSubMessageToUser() const override;
        IconData getPanelIconData() const override;
        /** A forced offer holds the editor only where its installer can run. */
        bool isUnskippable() const override;
        /** Until the user ignores the latest known version. */
        bool shouldShowOnEditorConstruction() const override;
        bool hasChangelog() const override { return true; }

        const juce::File& getInstaller() const noexcept { return mInstaller; }
        /** The offered version, whose change log the popup shows. */
        const juce::String& getVersion() const noexcept { return mVersion; }
        bool isForced() const noexcept { return mForced; }

    private:
        /** "Install": asks for confirmation. Message thread. */
        static bool _install (QRVProcessorInterface* processorInterface, const juce::File& installer, const juce::String& version, bool forced);

        const juce::File mInstaller;
        const juce::String mVersion;
        const bool mForced;
    };
}
