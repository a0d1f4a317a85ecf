#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** The offer to download a newer version's installer, with that version's change log. A forced
        offer (the plug-in's own version is no longer supported) cannot be skipped or ignored. */
    class DownloadNewVersion : public IssueBase
    {
    public:
        DownloadNewVersion (QRVProcessorInterface* processorInterface, const juce::String& version, bool forced);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override;
        juce::String getSubMessageToUser() const override;
        IconData getPanelIconData() const override;
        /** A forced offer holds the editor only where its installer can run. */
        bool isUnskippable() const override;
        /** Until the user ignores the latest known version. */
        bool shouldShowOnEditorConstruction() const override;
        bool hasChangelog() const override { return true; }

        /** The offered version, whose change log the popup shows. */
        const juce::String& getVersion() const noexcept { return mVersion; }
        bool isForced() const noexcept { return mForced; }

    private:
        /** "Download": the forced notice, then the download job. Message thread. The buttons hold
            copies of what they need, so they may outlive the issue. */
        static bool _download (QRVProcessorInterface* processorInterface, const juce::String& version, bool forced);

        const juce::String mVersion;
        const bool mForced;
    };
}
