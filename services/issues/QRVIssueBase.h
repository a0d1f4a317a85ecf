#pragma once

#include "core/locator/QRVProcessorAccess.h"

#include <functional>
#include <juce_core/juce_core.h>
#include <string>
#include <utility>
#include <vector>

namespace QRVIssues
{
    /** One user-facing issue for the editor's issue popup: texts, a panel icon, buttons and flags.

        Issues are created as shared objects and handled through std::shared_ptr<IssueBase>: the
        queue, the popup and the creator may hold one at the same time. The queries have no side
        effects, so any thread may ask them. */
    class IssueBase : public QRVProcessorAccess
    {
    public:
        /** One button of the popup: its label, and the action that runs when it is clicked. The
            action returns true when the issue is dealt with and may leave the queue. */
        struct ButtonDescription
        {
            juce::String label;
            std::function<bool()> action;
        };

        /** SVG text (not owned) and its size in bytes. */
        using IconData = std::pair<const char*, int>;

        explicit IssueBase (QRVProcessorInterface* processorInterface);
        virtual ~IssueBase();

        virtual std::vector<ButtonDescription> getButtonDescriptions() const = 0;
        /** The headline. */
        virtual juce::String getMessageToUser() const = 0;
        /** Empty unless overridden. */
        virtual juce::String getSubMessageToUser() const;
        /** "What would you like to do?" unless overridden. */
        virtual juce::String getPromptToUser() const;
        /** Two issues with equal strings are the same issue: the queue keeps only the first.
            The headline followed by the sub-message, as UTF-8. */
        virtual std::string getUniqueHashableString() const;
        /** The urgent icon unless overridden. */
        virtual IconData getPanelIconData() const;
        /** An unskippable issue demands an answer before the popup closes. */
        virtual bool isUnskippable() const;
        virtual bool shouldShowOnEditorConstruction() const;
        virtual bool hasChangelog() const;

        /** Written by the queue when it accepts the issue; 0 before. */
        size_t mHash = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE (IssueBase)
    };
}
