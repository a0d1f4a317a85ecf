/*
 * Checks whether a file can be read and written and, on failure, queues an issue that names the
 * place to repair. The path and the kind word are settled in the constructor, and both texts are
 * built from them, so the issue's identity stays the same when the disk changes later. Only the
 * reveal button looks at the disk again, climbing from the stored path.
 */
#include "services/issues/QRVIssueDiskPermissionsFailed.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVFolderManager.h"
#include "platform/QRVFileManagerHelpers.h"

namespace
{
    bool _existsAt (const juce::String& path)
    {
        return path.isNotEmpty() && juce::File (path).exists();
    }

    /** The parent folder's path; a path without a separator stays as it is. */
    juce::String _parentPath (const juce::String& path)
    {
        // Cuts at the last separator: "/a/b" gives "/a". For "/a" the separator is at 0 and
        // cutting there would leave an empty string, so the root is returned instead.
        const auto separator = path.lastIndexOfChar (juce::File::getSeparatorChar());
        if (separator < 0)
            return path;
        return separator == 0 ? juce::String (juce::File::getSeparatorString()) : path.substring (0, separator);
    }
}

namespace QRVIssues
{
    DiskPermissionsFailed::DiskPermissionsFailed (QRVProcessorInterface* processorInterface, const juce::File& file)
        : IssueBase (processorInterface),
          mPath (file.getFullPathName())
    {
        // Climbs one level only: for a missing "/a/b/c.txt" the issue names "/a/b".
        if (! _existsAt (mPath))
            mPath = _parentPath (mPath);

        mKindWord = mPath.isNotEmpty() && juce::File (mPath).isDirectory() ? "folder" : "file";
    }

    bool DiskPermissionsFailed::checkAccess (QRVProcessorInterface* processorInterface, const juce::File& file)
    {
        if (processorInterface == nullptr)
            return false;

        if (QRVFolderManager::verifyReadWriteAccess (file))
            return true;

        // Repeated failures on one path produce equal texts, so they do not pile up in the queue.
        // Without a manager the caller still gets false.
        if (auto* issues = processorInterface->getActionableIssueManager())
            issues->addActionableIssue (std::make_shared<DiskPermissionsFailed> (processorInterface, file), true, true);
        return false;
    }

    std::vector<IssueBase::ButtonDescription> DiskPermissionsFailed::getButtonDescriptions() const
    {
        return { { "Dismiss", [] { return true; } },
                 { "Reveal " + mKindWord, [path = mPath]
                   {
                       // Through our launcher, never a shell: the path may hold any character.
                       QRVFileManagerHelpers::revealInFileManager (_getLocationToReveal (path).getFullPathName().toStdString());
                       // The click settles the issue whether or not the file manager opened.
                       return true;
                   } } };
    }

    juce::String DiskPermissionsFailed::getMessageToUser() const
    {
        return "Incorrect " + mKindWord + " permissions";
    }

    juce::String DiskPermissionsFailed::getSubMessageToUser() const
    {
        return "Please create or add write access permissions to:\n" + mPath;
    }

    juce::File DiskPermissionsFailed::_getLocationToReveal (juce::String path)
    {
        // With only "/a" existing, "/a/b/c" takes two steps. An empty path has no parent to climb
        // to, so it stays empty and ends as the root below.
        for (int step = 0; step < 8 && ! _existsAt (path); ++step)
            path = _parentPath (path);
        return juce::File (path.isNotEmpty() ? path : juce::String (juce::File::getSeparatorString()));
    }
}
