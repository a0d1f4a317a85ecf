#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** Asks the user to quit the host once the installation begins; "Continue" shows the installer
        in the file manager, "Cancel" (not when forced, where the installer can run) goes back to the install offer. */
    class InstallNewVersionConfirm : public IssueBase
    {
    public:
        InstallNewVersionConfirm (QRVProcessorInterface* processorInterface,
                                  const juce::File& installer,
                                  const juce::String& version,
                                  bool forced);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override;
        juce::String getSubMessageToUser() const override;

        const juce::File& getInstaller() const noexcept { return mInstaller; }
        const juce::String& getVersion() const noexcept { return mVersion; }
        bool isForced() const noexcept { return mForced; }

        /** Headline of the issue raised when the installer could not be shown. */
        inline static const juce::String openFailedMessage { "Installer could not be opened" };

    private:
        /** "Continue": the installer goes to the file manager; only when that worked does the
            "Update In Progress" notice follow. Otherwise the user learns why and gets the install
            offer back. Message thread. */
        static bool _continue (QRVProcessorInterface* processorInterface, const juce::File& installer, const juce::String& version, bool forced);
        /** "Cancel": back to a non-forced install offer, popup hidden. Message thread. */
        static bool _cancel (QRVProcessorInterface* processorInterface, const juce::File& installer, const juce::String& version);

        const juce::File mInstaller;
        const juce::String mVersion;
        const bool mForced;
    };
}
