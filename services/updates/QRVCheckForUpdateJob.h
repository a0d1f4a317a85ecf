#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/threads/QRVThreadPoolJobBase.h"
#include "services/requests/QRVRequestOwnerLink.h"
#include "services/updates/QRVCheckForUpdateRequest.h"
#include "services/updates/QRVUpdateAnswer.h"

#include <juce_core/juce_core.h>

/** The background check for a newer version of the product, once per instance: asks the backend
    for the latest version on a worker of pool type 0, records it, prepares the version's folder
    with its change log and offers the update (to install when the installer is already there, else
    to download it).

    The request runs on the job's own thread, so a stop request of the pool cancels it at once; an
    unreachable backend or any answer other than a well-formed 200 simply ends the job. A version
    whose installer has nowhere to land is not offered: a file in the way of its folder, or a
    folder that holds anything in the installer's place, is logged; a folder that cannot be
    created is reported as a disk permission issue. What the answer changes (settings, folder,
    change log, the offer) is done on the message thread, while this job waits; one check or
    download of the product runs at a time, whatever the process (QRVUpdateCheckGate). Job and
    request reach the instance only through its request owner link, so an instance that goes away
    never waits for the check. */
class QRVCheckForUpdateJob : public QRVThreadPoolJobBase,
                             public QRVProcessorAccess
{
public:
    /** Job name "Update Job", pool type 0. Message thread. */
    explicit QRVCheckForUpdateJob (QRVProcessorInterface* processorInterface);
    ~QRVCheckForUpdateJob() override;

    /** Runs once: always jobHasFinished. */
    JobStatus runJob() override;

    /** "Updates"/version/"Tiravo v<version>.pkg". The version must be a plain version text
        (QRVUpdateAnswer::isPlainVersionText), and the version's folder reached through no
        symbolic link below the product's folder; anything else gives an invalid file. */
    static juce::File getInstallerFile (const juce::String& version);

    /** What the log says of a file where the version's folder or the updates folder goes, or of
        a folder that holds anything where the installer goes (an empty one the download
        replaces); empty when there is none. The check offers no such version and a download of
        it is refused, since the installer has nowhere to land. Not ours to remove: it is left
        for the user, and the version is offered again once it has gone. */
    static juce::String describeWhatIsInTheWay (const juce::String& version, const juce::File& installer);

    /** Products that skip the start-up update check, compared exactly with the product name. Only
        other products of the maker: this one always checks. */
    inline static const juce::StringArray NO_AUTO_UPDATE { "Strova", "Drasp", "Nimbrel", "Quorel" };

private:
    /** Records the answer and offers the update. Message thread. */
    static void _applyAnswer (QRVProcessorInterface& instance, const QRVUpdateAnswer& answer);
    /** Records on the message thread that this check got no usable answer. */
    void _recordFailure();
    /** Deletes every file of the version folder but the installer; false when one stays. */
    static bool _cleanVersionFolder (const juce::File& versionFolder, const juce::File& installer);

    std::shared_ptr<QRVRequestOwnerLink> mOwnerLink;
    /** Built with the job, on the message thread, since building it reads the instance. */
    std::unique_ptr<QRVCheckForUpdateRequest> mRequest;
};
