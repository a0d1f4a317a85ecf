/*
 * Asks the user to quit the host so that the installation can go on. The forced flag picks the
 * icon, and together with the installer check it decides whether there are buttons.
 */
#include "services/issues/QRVIssueForcedVersionInstallerPopup.h"

#include "BinaryData.h"
#include "services/issues/QRVUpdateIssueHelpers.h"

namespace
{
    // A free function taking the flag as an argument, because the base class is constructed before
    // mForced is initialised and the icon is needed by then.
    QRVIssues::IssueBase::IconData iconFor (bool forced)
    {
        if (forced)
            return { BinaryData::actionable_issue_panel_urgent_icon_svg, BinaryData::actionable_issue_panel_urgent_icon_svgSize };
        return { BinaryData::actionable_issue_panel_bell_icon_svg, BinaryData::actionable_issue_panel_bell_icon_svgSize };
    }
}

namespace QRVIssues
{
    ForcedVersionInstallerPopup::ForcedVersionInstallerPopup (QRVProcessorInterface* processorInterface, bool forced)
        : Notification (processorInterface,
                        iconFor (forced),
                        "Update In Progress",
                        "Continue with installation after quitting your DAW.",
                        "Please quit your DAW now."),
          mForced (forced)
    {
    }

    std::vector<IssueBase::ButtonDescription> ForcedVersionInstallerPopup::getButtonDescriptions() const
    {
        // Where the installer cannot run, quitting the host installs nothing: the notice must not
        // hold the editor.
        if (mForced && QRVUpdateIssueHelpers::installerRunsHere())
            return {};
        // Reached by every unforced notice, and by a forced one where the installer cannot run.
        return Notification::getButtonDescriptions();
    }
}
