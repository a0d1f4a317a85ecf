/*
 * Drives a QRVAnalyticsManager through its public calls and reads its totals back. The fixture
 * builds one for each test together with a message bus, session info and preset manager, all
 * reached through one locator, and starts it ticking. Pushes count only between
 * startSessionFunnel() and the end or completion of that funnel, and starting another resets the
 * counts, so a test opens a funnel before it expects a count. Audio goes into one of three totals,
 * chosen by whether the editor is open and whether a preview is running.
 */
#include "core/messaging/QRVMessageManager.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVPresetManager.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVSessionInfoDefines.h"
#include "services/analytics/QRVAnalyticsManager.h"
#include "support/QRVAllocationCounter.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestProcessorBase.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace QRVAnalyticsManagerTest
{
namespace
{

namespace
{
    using Total = QRVAnalyticsManager::AudioTotal;

    class AnalyticsManager : public ::testing::Test
    {
    protected:
        AnalyticsManager()
        {
            mLocator.setMessageManager (&mBus);
            mLocator.setSessionInfo (&mSession);
            mLocator.setPresetManager (&mPresets);
            // As in the instance, the bus exists before the analytics registers on it.
            mAnalytics = std::make_unique<QRVAnalyticsManager> (&mLocator);
            mAnalytics->startTicking();
        }

        bool isNewSession() const { return mSession.mSessionValueTree[QRVSessionInfoDefines::IsNewSession]; }

        // Order matters here: the objects below take the locator's address, so it is built before
        // them, and destruction runs in reverse. mAnalytics, being last, goes first, while the
        // bus, session and presets still exist.
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVMessageManager mBus { &mLocator };
        QRVSessionInfo mSession { &mLocator };
        QRVPresetManager mPresets { &mLocator };
        std::unique_ptr<QRVAnalyticsManager> mAnalytics;
    };
}

TEST_F (AnalyticsManager, RecordsNothingWithoutAnOpenFunnel)
{
    // Not a new session: no push makes a funnel.
    mSession.clearNewSessionFlag();
    mAnalytics->pushActiveAudioGenerated (1.0f);
    mAnalytics->pushSessionEvent (QRVEventType::PresetLoaded);
    mAnalytics->pushEditEvent (QRVCreationEditType::ParameterEdit);

    // Opened only now, after the pushes, so the zeros below show that nothing pushed earlier was
    // carried into the funnel.
    mAnalytics->startSessionFunnel();
    EXPECT_EQ (mAnalytics->getAudioGeneratedSeconds (Total::editorClosed), 0.0);
    EXPECT_EQ (mAnalytics->getPresetsLoadedCount(), 0);
    EXPECT_EQ (mAnalytics->getEditCount (QRVCreationEditType::ParameterEdit), 0);
    EXPECT_EQ (mAnalytics->getLastActivityTime(), 0);

    mAnalytics->endSessionFunnel();
    mAnalytics->pushSessionEvent (QRVEventType::PresetLoaded);
    EXPECT_EQ (mAnalytics->getPresetsLoadedCount(), 0);
}

TEST_F (AnalyticsManager, CountsSearchesSavesLoadsAndEditsByKind)
{
    mAnalytics->startSessionFunnel();

    // Six events, of which four raise a count: one search, one save and two loads. Click and
    // SubPresetLoaded must leave these three counts alone, so a sub-preset does not count as a
    // preset load.
    for (const auto type : { QRVEventType::Search, QRVEventType::PresetSaved, QRVEventType::PresetLoaded,
                             QRVEventType::PresetLoaded, QRVEventType::Click, QRVEventType::SubPresetLoaded })
        mAnalytics->pushSessionEvent (type);
    EXPECT_EQ (mAnalytics->getSearchCount(), 1);
    EXPECT_EQ (mAnalytics->getPresetsSavedCount(), 1);
    EXPECT_EQ (mAnalytics->getPresetsLoadedCount(), 2);
    EXPECT_GT (mAnalytics->getLastActivityTime(), 0);

    mAnalytics->pushEditEvent (QRVCreationEditType::ModulationConnectionCreated);
    mAnalytics->pushEditEvent (QRVCreationEditType::DepthModulationConnectionCreated);
    mAnalytics->pushEditEvent (QRVCreationEditType::DepthModulationConnectionCreated);
    mAnalytics->pushEditEvent (QRVCreationEditType (9));   // unknown kind: only stamps the time
    EXPECT_EQ (mAnalytics->getEditCount (QRVCreationEditType::ParameterEdit), 0);
    EXPECT_EQ (mAnalytics->getEditCount (QRVCreationEditType::ModulationConnectionCreated), 1);
    EXPECT_EQ (mAnalytics->getEditCount (QRVCreationEditType::DepthModulationConnectionCreated), 2);
    EXPECT_GT (mAnalytics->getLastEditTime(), 0);

    // A new funnel starts from zero.
    mAnalytics->startSessionFunnel();
    EXPECT_EQ (mAnalytics->getPresetsLoadedCount(), 0);
    EXPECT_EQ (mAnalytics->getEditCount (QRVCreationEditType::DepthModulationConnectionCreated), 0);
}

TEST_F (AnalyticsManager, AudioFromConcurrentThreadsAddsUpExactlyPerPlace)
{
    mAnalytics->startSessionFunnel();

    // 1/128 s is exact in binary, so every partial sum is exact and the totals must match exactly.
    const auto push = [this] (int blocks) { for (int i = 0; i < blocks; ++i) mAnalytics->pushActiveAudioGenerated (1.0f / 128.0f); };

    // Each thread adds 1024 / 128 = 8 seconds, 32 in all; an update lost between threads would
    // leave the total lower. The joins come before the read, so it sees every push.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (push, 1024);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (mAnalytics->getAudioGeneratedSeconds (Total::editorClosed), 32.0);

    mAnalytics->setEditorOpen (true);
    push (128);
    // Previewing takes precedence over the editor, which is still open: these 256 blocks add 2.0
    // seconds to previewing, while editorOpen stays at the 1.0 from the 128 blocks before.
    mAnalytics->setPreviewing (true);
    push (256);

    EXPECT_EQ (mAnalytics->getAudioGeneratedSeconds (Total::editorClosed), 32.0);
    EXPECT_EQ (mAnalytics->getAudioGeneratedSeconds (Total::editorOpen), 1.0);
    EXPECT_EQ (mAnalytics->getAudioGeneratedSeconds (Total::previewing), 2.0);
}

TEST_F (AnalyticsManager, AudioCallAllocatesNothing)
{
    if (! QRVAllocationCounter::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    // Done before the scope opens, so allocations made while starting the funnel are not counted.
    // Ending it lies inside the scope, and the last push runs with no funnel open; both must
    // allocate nothing too.
    mAnalytics->startSessionFunnel();
    mAnalytics->setPreviewing (true);

    const QRVAllocationCounter::Scope scope;
    for (int i = 0; i < 1000; ++i)
        mAnalytics->pushActiveAudioGenerated (0.01f);
    mAnalytics->endSessionFunnel();
    mAnalytics->pushActiveAudioGenerated (0.01f);

    EXPECT_EQ (scope.getCount(), 0);
}

TEST_F (AnalyticsManager, HostStateFromAnOlderBuildIsNotANewSession)
{
    // The flag is lost only when the preset comes from host state and its version is below 1.4.0:
    // 1.4.0 itself stays new, and so does 1.3.9 when fromHostState is false.
    struct Case { const char* version; bool fromHostState; bool staysNew; };
    for (const auto& c : { Case { "1.3.9", true, false },
                           Case { "0.0.0", true, false },
                           Case { "1.4.0", true, true },
                           Case { "1.4.1", true, true },
                           Case { "1.3.9", false, true } })
    {
        // Set again for each case, because an earlier one may have cleared it.
        mSession.mSessionValueTree.setProperty (QRVSessionInfoDefines::IsNewSession, true, nullptr);

        mPresets.getCurrentPresetInfo()->mPresetVersion = c.version;
        // The flag is read on the next line, so the test relies on the message having been handled
        // when postMessage returns. The version has to be in place before the post.
        mBus.postMessage ("PERFORM_PRESET_LOAD_STATE_VALIDATIONS", c.fromHostState);
        EXPECT_EQ (isNewSession(), c.staysNew) << c.version << " fromHostState " << c.fromHostState;
    }
}

TEST_F (AnalyticsManager, CompletingEndsAnOpenFunnelOnlyAndKeepsHowItEnded)
{
    QRVAnalyticsManagerInterface& analytics = *mAnalytics;

    analytics.completeSessionFunnel (QRVFunnelCompletion::ProductExit);
    EXPECT_EQ (mAnalytics->getLastFunnelCompletion(), QRVFunnelCompletion::Uninitialized);

    mAnalytics->startSessionFunnel();
    EXPECT_TRUE (analytics.isSessionFunnelOpen());
    analytics.completeSessionFunnel (QRVFunnelCompletion::EngagementTimeout);
    EXPECT_FALSE (analytics.isSessionFunnelOpen());
    EXPECT_EQ (mAnalytics->getLastFunnelCompletion(), QRVFunnelCompletion::EngagementTimeout);

    // Already completed: a second completion changes nothing, and nothing more is counted.
    analytics.completeSessionFunnel (QRVFunnelCompletion::ProductExit);
    EXPECT_EQ (mAnalytics->getLastFunnelCompletion(), QRVFunnelCompletion::EngagementTimeout);
    analytics.pushSessionEvent (QRVEventType::PresetLoaded);
    EXPECT_EQ (mAnalytics->getPresetsLoadedCount(), 0);
}

TEST_F (AnalyticsManager, ParameterGestureStartsCountAsEditsWhileTheManagerLives)
{
    struct TwoParameters : QRVTestProcessorBase
    {
        TwoParameters()
        {
            // addParameter takes ownership, so the processor deletes both parameters.
            addParameter (new juce::AudioParameterFloat ({ "a", 1 }, "A", 0.0f, 1.0f, 0.5f));
            addParameter (new juce::AudioParameterFloat ({ "b", 1 }, "B", 0.0f, 1.0f, 0.5f));
        }
        const juce::String getName() const override { return "Two parameters"; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    } processor;

    // The fixture built its manager before this processor existed, so a second one replaces it
    // once the locator can supply the processor.
    mLocator.setProcessor (&processor);
    mAnalytics = std::make_unique<QRVAnalyticsManager> (&mLocator);
    mAnalytics->startSessionFunnel();
    auto* first = processor.getParameters()[0];
    auto* second = processor.getParameters()[1];

    first->beginChangeGesture();
    first->setValueNotifyingHost (0.25f);   // a value change counts nothing
    first->endChangeGesture();              // nor does the end of a gesture
    second->beginChangeGesture();
    second->endChangeGesture();
    EXPECT_EQ (mAnalytics->getEditCount (QRVCreationEditType::ParameterEdit), 2);

    // Destroyed, the manager has left every parameter: a later gesture must not reach it.
    mAnalytics.reset();
    first->beginChangeGesture();
    first->endChangeGesture();
    // processor is local to this test and is destroyed before the fixture, so the locator must not
    // keep pointing at it.
    mLocator.setProcessor (nullptr);
}

} // namespace
} // namespace QRVAnalyticsManagerTest
