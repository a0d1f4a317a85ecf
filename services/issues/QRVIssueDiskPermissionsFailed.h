#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** Raised when the plug-in may not write where it has to: names the place and offers to reveal
        it, so the user can repair the permissions. */
    class DiskPermissionsFailed : public IssueBase
    {
    public:
        /** Takes the file's path, or its folder's when nothing exists at the file. */
        DiskPermissionsFailed (QRVProcessorInterface* processorInterface, const juce::File& file);

        /** True when the file can be read and written (or created); otherwise queues an issue about
            it, shown at once, and returns false. A null locator fails without an issue. */
        static bool checkAccess (QRVProcessorInterface* processorInterface, const juce::File& file);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override;
        juce::String getSubMessageToUser() const override;

        const juce::String& getPath() const noexcept { return mPath; }
        /** "folder" or "file". */
        const juce::String& getKindWord() const noexcept { return mKindWord; }

    private:
        /** The nearest existing place at or above the path, at most 8 steps up; looked for when
            the user asks, since the place may have been created meanwhile. */
        static juce::File _getLocationToReveal (juce::String path);

        juce::String mPath;
        juce::String mKindWord;
    };
}
