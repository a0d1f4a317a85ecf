#pragma once

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/messaging/QRVMessageListener.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "processor/TiravoAudioProcessor.h"
#include "services/issues/QRVIssueBase.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

/** A whole plug-in instance on a temporary support folder, with the effect's node (id 3), the
    sub-preset group "Tiravo" and a record of the sub-preset messages on its bus. */
class QRVSubPresetFixture : public ::testing::Test
{
protected:
    static constexpr int effectNodeID = 3;
    inline static const juce::String group { "Tiravo" };
    inline static const juce::Identifier markerProperty { "TestMarker" };

    QRVSubPresetFixture()
    {
        // Each case lays out its own group: without the first run's DEFAULT.xml (which has a
        // test of its own).
        groupFolder().deleteRecursively();

        for (const auto& name : { QRVSubPresetActions::subPresetLoadFinishedMessage, juce::String ("SUB_PRESET_SAVED") })
            mListener.listenToMessage (name);
        mListener.mMessageCallback = [this] (const QRVMessage* message)
        {
            mMessages.add (message->mName + "(" + message->mValue1.toString() + ")");
        };
    }

    QRVSubPresetActions& actions() { return *mProcessor.getPresetManagerInterface()->getSubPresetActions(); }
    QRVProcessorNodeBase& node() { return *dynamic_cast<QRVProcessorNodeBase*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (effectNodeID)); }
    juce::ValueTree& nodeState() { return node().getStateTree(); }
    juce::String nodeStateText() { return nodeState().toXmlString(); }
    juce::String subPresetName() { return nodeState()["SubPresetName"].toString(); }
    QRVParameter& morph() { return *mProcessor.getParameterManagerInterface()->getParameterForID (3); }
    const QRVFunctionalFadeOut& fade() const { return mProcessor.getFadeOutStage(); }

    static juce::File groupFolder() { return QRVFolderManager::getSubPresetsFolder (group); }

    /** A file below the group folder, with its folders created. */
    static juce::File writeText (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = groupFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** The node's present state saved below the group folder under the name. */
    juce::File saveSubPreset (const juce::String& relativePath, const juce::String& name)
    {
        const auto file = groupFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (actions().writeSubPresetFile (actions().getStandardSubPreset (effectNodeID, name), file));
        return file;
    }

    juce::StringArray issueMessages()
    {
        juce::StringArray messages;
        for (const auto& issue : mProcessor.getActionableIssueManager()->getAllIssues())
            messages.add (issue->getMessageToUser());
        return messages;
    }

    std::shared_ptr<QRVIssues::IssueBase> lastIssue()
    {
        const auto issues = mProcessor.getActionableIssueManager()->getAllIssues();
        return issues.empty() ? nullptr : issues.back();
    }

    /** Whether the output was never faded (running at full level, untouched). */
    bool fadeUntouched() const { return ! fade().isFadingOut() && ! fade().isFadedOut(); }

    /** A left-button press on the component, as the mouse would deliver it. */
    static void press (juce::Component& component)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {},
                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &component, &component, now, {}, now, 1, false);
        component.mouseDown (event);
    }

    QRVTemporaryDataHome mDataHome;
    TiravoAudioProcessor mProcessor;
    QRVMessageListener mListener { &mProcessor };
    juce::StringArray mMessages;
};
