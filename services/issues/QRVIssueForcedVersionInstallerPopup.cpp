#include "services/issues/QRVIssueForcedVersionInstallerPopup.h"

#include "BinaryData.h"

namespace
{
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
        if (mForced)
            return {};
        return Notification::getButtonDescriptions();
    }
}
