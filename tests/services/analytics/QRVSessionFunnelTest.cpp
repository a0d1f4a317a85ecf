/*
 * Tests the new-session funnel from two sides. The plain tests fill a Totals by hand and compare
 * what makePayload derives from it, with no manager or server. The fixture tests push events and
 * audio into the manager, which opens a funnel, sends v3_session_start, counts, and sends
 * v3_session_end once the session completes by product exit or by idling. Ticks, funnel timers and
 * posted completions run on the message loop, so nothing of that kind happens until a test runs
 * the loop.
 */
#include "services/analytics/QRVAnalyticsTestFixture.h"

#include "definitions/QRVSessionInfoDefines.h"
#include "services/analytics/QRVNewSessionFunnel.h"
#include "support/QRVAllocationCounter.h"

#include <thread>

namespace QRVSessionFunnelTest
{
namespace
{

namespace
{
    using Totals = QRVNewSessionFunnel::Totals;

    /** A float as the payload writes it: widened to double, shortest round-trip text. */
    std::string number (float value) { return nlohmann::json ((double) value).dump(); }

    class SessionFunnel : public QRVAnalyticsTest
    {
    protected:
        // True until the first funnel is opened; the flag lives in the session's value tree, so it
        // is saved state and not a property of the manager.
        bool isNewSession() const { return mSession.mSessionValueTree[QRVSessionInfoDefines::IsNewSession]; }

        static nlohmann::json eventJson (const juce::String& body)
        {
            return nlohmann::json::parse (body.toStdString())["event_json"];
        }

        static std::string eventName (const juce::String& body)
        {
            return nlohmann::json::parse (body.toStdString())["event_name"];
        }

        /** The event of that name; the pool may send two events in either order. */
        nlohmann::json event (const std::string& name) const
        {
            for (const auto& body : eventBodies())
                if (eventName (body) == name)
                    return eventJson (body);
            // Records the failure and carries on: a fatal gtest assertion can only be used in a
            // function that returns void.
            ADD_FAILURE() << "no event " << name;
            return nlohmann::json::object();
        }
    };
}

TEST (QRVNewSessionFunnel, PayloadOfTheGoldenSessionByteForByte)
{
    // 3 preset loads, 4 parameter edits, editor open 120 s, no audio, ended by destroying the
    // instance: D = 1 - 0.75 * 120 / 900 = 0.9, M0 = 2.7, M1 = 3.6, B = 0, sound design
    // (3.6 > 1.3 * 2.7), not successful, penalty -10, creation score 6.3 - 10 = -3.7.
    Totals totals;
    totals.presetsLoaded = 3;
    totals.parameterEdits = 4;
    totals.editorOpen = 120.0f;
    totals.elapsed = 150.0f;
    totals.completion = QRVFunnelCompletion::ProductExit;
    totals.entryPoint = QRVFunnelEntryPoint::ProductOpened;
    totals.funnelId = "0123456789abcdef0123456789abcdef";

    // Worked out in float, like the payload's own values, because the texts must match to the last
    // digit: a float widened to double shows its rounding, as 0.1f does when it prints as
    // 0.10000000149011612. Here 120 s are 2 minutes, 2 / 15 of the span, times 0.75 is 0.1, which
    // leaves a weight of 0.9.
    const float decay = 1.0f - 0.75f * (120.0f / 60.0f / 15.0f);
    const float macro = decay * 3.0f, edits = decay * 4.0f;
    // Loads and edits together are capped at 10, which 6.3 does not reach. Without audio nothing
    // is added, and leaving by ProductExit takes 10 away.
    const float creation = std::min (macro + edits, 10.0f) + 0.0f + 0.0f - 10.0f;
    // Guards the test's own arithmetic against the worked example above; the tolerance is there
    // because the float sum is not exactly -3.7.
    EXPECT_NEAR (creation, -3.7f, 1e-5f);

    const auto expected = "{\"audio_generated_previewing\":0.0,\"audio_generated_ui_closed\":0.0,\"audio_generated_ui_open\":0.0,"
                          "\"browsing_score\":0.0,\"creation_success_score\":" + number (creation)
                          + ",\"depth_modulation_created_count\":0,\"edits_intensity_score\":" + number (edits)
                          + ",\"elapsed_time_seconds\":150.0,\"entry_point\":\"ProductOpened\",\"exit_point\":\"ProductExit\","
                            "\"funnel_id\":\"0123456789abcdef0123456789abcdef\",\"last_panel_opened\":\"\",\"last_view_opened\":\"\","
                            "\"macro_edit_count\":0,\"macro_score\":" + number (macro)
                          + ",\"modulation_created_count\":0,\"parameter_edit_count\":4,\"plugin_destroyed\":true,"
                            "\"presets_loaded\":3,\"presets_saved\":0,\"searches_triggered\":0,\"session_type\":\"sound_design\","
                            "\"successful_session\":false,\"ui_closed_duration_sec\":0.0,\"ui_open_duration_sec\":120.0,"
                            "\"ui_open_ratio\":" + number (120.0f / 150.0f) + "}";
    EXPECT_EQ (QRVNewSessionFunnel::makePayload (totals).get().dump(), expected);
}

TEST (QRVNewSessionFunnel, ScoresFollowTheirRulesAtTheEdges)
{
    // Each case names one payload key and the value it must have; whatever its Totals leaves unset
    // keeps the default.
    struct Case { Totals totals; const char* key; nlohmann::json value; };
    auto closedAudio = [] (float seconds) { Totals t; t.audioEditorClosed = seconds; return t; };
    auto withEdits = [] (int loads, int edits, float previewing)
    {
        Totals t;
        t.presetsLoaded = loads;
        t.parameterEdits = edits;
        t.audioPreviewing = previewing;
        return t;
    };

    // Audio scores on a logarithmic scale that reaches its cap of 10 at 600 s. 19 s give ln 20 /
    // ln 601 * 10, about 4.68. 20 s give about 4.76 and 60 s about 6.42, to which the cases below
    // add the bonus of 2 or 5.
    const float bonusFree = std::min (10.0f * std::log1p (19.0f) / std::log1p (600.0f), 10.0f);
    const float twenty = std::min (10.0f * std::log1p (20.0f) / std::log1p (600.0f), 10.0f);
    const float sixty = std::min (10.0f * std::log1p (60.0f) / std::log1p (600.0f), 10.0f);
    Totals huge;
    // Each part runs into its own cap: 100 edits count as 10, the audio as 10, and the closed
    // bonus adds 5, which makes 25 and stays under the overall limit of 30.
    huge.parameterEdits = 100;
    huge.audioEditorClosed = 100000.0f;
    // No gains and the exit penalty of 10: the score lands exactly on the lower limit.
    Totals exitNoAudio;
    exitNoAudio.completion = QRVFunnelCompletion::ProductExit;

    const Case cases[] {
        // The closed bonus: 0 below 20 s, 2 from 20 s, 5 from 60 s.
        { closedAudio (19.0f), "creation_success_score", (double) bonusFree },
        { closedAudio (20.0f), "creation_success_score", (double) (twenty + 2.0f) },
        { closedAudio (60.0f), "creation_success_score", (double) (sixty + 5.0f) },
        // Limited to -10 .. 30.
        { exitNoAudio, "creation_success_score", -10.0 },
        { huge, "creation_success_score", 25.0 },
        // Session types.
        { Totals {}, "session_type", "abandoned" },
        { withEdits (3, 3, 0.0f), "session_type", "unknown" },
        { withEdits (5, 0, 0.0f), "session_type", "preset_focused" },
        { withEdits (1, 4, 0.0f), "session_type", "sound_design" },
        { withEdits (0, 0, 20.0f), "session_type", "unknown" },   // previewing alone reaches 6, not above
    };

    for (const auto& c : cases)
        EXPECT_EQ (QRVNewSessionFunnel::makePayload (c.totals).get()[c.key], c.value) << c.key << " " << c.value.dump();

    // Balanced: the three scores close together.
    Totals balanced;
    // With no editor time the weight is 1, so six loads and six edits score 6 each and neither
    // outweighs the other; the searches bring the browsing score up beside them.
    balanced.presetsLoaded = 6;
    balanced.parameterEdits = 6;
    balanced.searches = 3;
    EXPECT_EQ (QRVNewSessionFunnel::makePayload (balanced).get()["session_type"], "balanced");

    // The same 20 s of previewing that gave unknown above, now with one search: the search adds 2
    // to the 6, and 8 is enough for browsing_only.
    Totals browsing = withEdits (0, 0, 20.0f);
    browsing.searches = 1;
    EXPECT_EQ (QRVNewSessionFunnel::makePayload (browsing).get()["session_type"], "browsing_only");
    EXPECT_EQ (QRVNewSessionFunnel::makePayload (browsing).get()["browsing_score"], 8.0);
}

TEST_F (SessionFunnel, FirstPushOfANewSessionSendsTheStartEventOnce)
{
    ASSERT_TRUE (isNewSession());
    // The first push opens the funnel and sends the start event before it counts itself. That is
    // why the body below says presets_loaded 0 while the manager's count ends at 1.
    mAnalytics->pushSessionEvent (QRVEventType::PresetLoaded);
    mAnalytics->pushEditEvent (QRVCreationEditType::ParameterEdit);
    EXPECT_FALSE (isNewSession()) << "a saved project starts no second session";
    ASSERT_TRUE (waitForEvents (1));
    // waitForEvents returns as soon as one event is in, so a wrongly sent second one needs this
    // extra time to show up before the count is checked.
    qrvRunMessageLoopFor (200);
    ASSERT_EQ (eventBodies().size(), 1u);

    const auto body = eventBodies().front();
    const auto json = eventJson (body);
    EXPECT_EQ (eventName (body), "v3_session_start");
    // The id differs from run to run, so only its form is checked: 32 lowercase hexadecimal
    // digits. It is then put into the expected text, as is the elapsed time, which has its own
    // bound below.
    const auto id = json["funnel_id"].get<std::string>();
    EXPECT_EQ (id.size(), 32u);
    EXPECT_EQ (id.find_first_not_of ("0123456789abcdef"), std::string::npos);

    // Everything zero at the start, the elapsed time as good as zero.
    const auto expected = "{\"event_json\":{\"audio_generated_previewing\":0.0,\"audio_generated_ui_closed\":0.0,"
                          "\"audio_generated_ui_open\":0.0,\"browsing_score\":0.0,\"cpu_model\":" + cpuModelJson()
                          + ",\"creation_success_score\":0.0,\"depth_modulation_created_count\":0,\"edits_intensity_score\":0.0,"
                            "\"elapsed_time_seconds\":" + json["elapsed_time_seconds"].dump() + ",\"entry_point\":\"ProductOpened\","
                            "\"exit_point\":\"Uninitialized\",\"funnel_id\":\"" + id + "\",\"host_app\":\"\","
                            "\"last_panel_opened\":\"\",\"last_view_opened\":\"\",\"macro_edit_count\":0,\"macro_score\":0.0,"
                            "\"modulation_created_count\":0,\"operating_system\":\"Linux\",\"parameter_edit_count\":0,"
                            "\"plugin_destroyed\":false,\"presets_loaded\":0,\"presets_saved\":0,\"product_identifier\":\"tiravo\","
                            "\"product_version\":\"1.4.0\",\"region\":\"AT\",\"searches_triggered\":0,\"session_type\":\"abandoned\","
                            "\"successful_session\":false,\"ui_closed_duration_sec\":0.0,\"ui_open_duration_sec\":0.0,"
                            "\"ui_open_ratio\":0.0,\"wrapper_type\":\"Standalone\"},\"event_name\":\"v3_session_start\"}";
    EXPECT_EQ (body, juce::String (expected));
    EXPECT_LT (json["elapsed_time_seconds"].get<double>(), 0.5);

    // Counted after the start.
    EXPECT_EQ (mAnalytics->getPresetsLoadedCount(), 1);
    EXPECT_EQ (mAnalytics->getEditCount (QRVCreationEditType::ParameterEdit), 1);
}

TEST_F (SessionFunnel, DestroyingTheInstanceEndsTheSessionWithProductExit)
{
    mAnalytics->pushSessionEvent (QRVEventType::PresetLoaded);
    mAnalytics->pushSessionEvent (QRVEventType::PresetSaved);
    mAnalytics->completeSessionFunnel (QRVFunnelCompletion::ProductExit);
    mAnalytics->completeSessionFunnel (QRVFunnelCompletion::ProductExit);   // nothing left to end
    mAnalytics->pushSessionEvent (QRVEventType::PresetLoaded);              // the session is not new any more
    ASSERT_TRUE (waitForEvents (2));
    qrvRunMessageLoopFor (200);
    ASSERT_EQ (eventBodies().size(), 2u);

    // Looked up by name, not by position, since the two may arrive in either order.
    const auto start = event ("v3_session_start"), end = event ("v3_session_end");
    // The shared id is what ties an end event to its start.
    EXPECT_EQ (end["funnel_id"], start["funnel_id"]);
    EXPECT_EQ (end["exit_point"], "ProductExit");
    EXPECT_EQ (end["plugin_destroyed"], true);
    // Still 1: the load pushed after the completion belongs to no funnel and opens no new one.
    EXPECT_EQ (end["presets_loaded"], 1);
    EXPECT_EQ (end["presets_saved"], 1);
    // One save weighs 6 edits, the load 1 macro point, at full weight this early.
    EXPECT_EQ (end["edits_intensity_score"], 6.0);
    EXPECT_EQ (end["macro_score"], 1.0);
    // 6 for the save and 1 for the load make 7, under the cap of 10, and the exit penalty brings
    // it to -3. These are whole numbers that float holds exactly, so they can be compared for
    // equality.
    EXPECT_EQ (end["creation_success_score"], nlohmann::json ((double) (std::min (7.0f, 10.0f) - 10.0f)));
    EXPECT_FALSE (mAnalytics->isSessionFunnelOpen());
}

TEST_F (SessionFunnel, InactivityEndsTheSessionWithEngagementTimeout)
{
    mAnalytics->pushSessionEvent (QRVEventType::Click);
    auto* funnel = mAnalytics->_getSessionFunnel();
    ASSERT_NE (funnel, nullptr);
    // The first limit applies while the editor is open, the second while it is closed, both in
    // milliseconds. No editor exists here, so only the 400 counts. The shorter timer period below
    // makes the funnel look often enough to notice it within the test.
    funnel->setIdleLimits (60000, 400);
    funnel->setTimerPeriod (100);

    // Activity holds the timeout off: clicks every 100 ms for 800 ms.
    for (int i = 0; i < 8; ++i)
    {
        // The clicks span 800 ms, twice the limit, yet each comes well inside 400 ms of the one
        // before. A funnel still open afterwards shows that the limit runs from the last activity
        // and not from the start.
        qrvRunMessageLoopFor (100);
        mAnalytics->pushSessionEvent (QRVEventType::Click);
    }
    EXPECT_TRUE (mAnalytics->isSessionFunnelOpen());

    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! mAnalytics->isSessionFunnelOpen(); }, 3000));
    ASSERT_TRUE (waitForEvents (2));
    const auto end = event ("v3_session_end");
    EXPECT_EQ (end["exit_point"], "EngagementTimeout");
    EXPECT_EQ (end["plugin_destroyed"], false);
    // No editor: the whole time counted as closed.
    EXPECT_EQ (end["ui_open_duration_sec"], 0.0);
    // At least 800 ms of clicking and then 400 ms of silence, about 1.2 s in all.
    EXPECT_GT (end["ui_closed_duration_sec"].get<double>(), 1.0);
    EXPECT_EQ (mAnalytics->getLastFunnelCompletion(), QRVFunnelCompletion::EngagementTimeout);
}

TEST_F (SessionFunnel, WithTheEditorOpenTimeAndAudioCountAsOpenAndTheOpenLimitApplies)
{
    // The instance's editor opens: within a tick the analytics sees it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (mProcessor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // The manager learns of the editor by looking at it on its tick, so audio pushed before a tick
    // has run would still count as closed. Three periods leave room for a late one.
    qrvRunMessageLoopFor (3 * QRVAnalyticsManager::tickMilliseconds);

    mAnalytics->pushSessionEvent (QRVEventType::Click);
    auto* funnel = mAnalytics->_getSessionFunnel();
    ASSERT_NE (funnel, nullptr);
    // Limits the other way round: the closed limit of 60 s cannot pass within the 3 s wait below,
    // so an end in time must come from the open limit.
    funnel->setIdleLimits (700, 60000);
    funnel->setTimerPeriod (100);
    mAnalytics->pushActiveAudioGenerated (0.25f);

    // Only the open limit ends it; then the time counts as open time.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! mAnalytics->isSessionFunnelOpen(); }, 3000));
    ASSERT_TRUE (waitForEvents (2));
    const auto end = event ("v3_session_end");
    EXPECT_EQ (end["exit_point"], "EngagementTimeout");
    EXPECT_EQ (end["audio_generated_ui_open"], 0.25);
    EXPECT_EQ (end["audio_generated_ui_closed"], 0.0);
    // The open limit is 700 ms, so the session lasted at least about that long; 0.6 leaves some
    // room for timing.
    EXPECT_GT (end["ui_open_duration_sec"].get<double>(), 0.6);
    EXPECT_EQ (end["ui_closed_duration_sec"], 0.0);
    EXPECT_GT (end["ui_open_ratio"].get<double>(), 0.5);

    editor.reset();
}

TEST_F (SessionFunnel, DeferredTimeoutDoesNothingOnceTheManagerIsGone)
{
    mAnalytics->pushSessionEvent (QRVEventType::Click);
    auto* funnel = mAnalytics->_getSessionFunnel();
    // With limits of zero any idle time is too long, and the short sleep makes sure that some has
    // passed when the timer callback is called by hand.
    funnel->setIdleLimits (0, 0);
    juce::Thread::sleep (5);

    // The tick posts the completion; the manager goes before the message loop runs it.
    static_cast<juce::Timer&> (*funnel).timerCallback();
    // The locator lets go of the manager first, so that nothing can fetch a pointer to it while or
    // after it is destroyed. The fixture's destructor keeps the same order.
    mLocator.setAnalyticsManager (nullptr);
    mAnalytics.reset();
    // Now the posted completion runs. It must notice that the manager is gone, and neither touch
    // it nor send an end event.
    qrvRunMessageLoopFor (300);

    ASSERT_TRUE (waitForEvents (1));
    qrvRunMessageLoopFor (200);
    EXPECT_EQ (eventBodies().size(), 1u) << "only the start event";
}

TEST_F (SessionFunnel, AudioThreadOnlyCountsAndTheFunnelIsMadeOnTheMessageThread)
{
    // Allocation counting is not available everywhere; without it the count is left unchecked and
    // the rest of the test still holds.
    const bool counting = QRVAllocationCounter::isCountingAvailable();
    std::atomic<int> allocations { 0 };

    // A real audio thread, before any funnel exists and while one is made.
    std::thread audio ([&]
    {
        const QRVAllocationCounter::Scope scope;
        // 256 blocks of 1/128 s make exactly 2 s. Powers of two add up in float without rounding,
        // so the total can be compared for equality below.
        for (int i = 0; i < 256; ++i)
            mAnalytics->pushActiveAudioGenerated (1.0f / 128.0f);
        allocations = scope.getCount();
    });
    // The message loop has not run since the thread started, so no tick can have made a funnel: if
    // one were open now, the audio thread would have made it.
    audio.join();

    EXPECT_FALSE (mAnalytics->isSessionFunnelOpen()) << "the audio thread made no funnel";
    EXPECT_TRUE (isNewSession());
    if (counting)
    {
        EXPECT_EQ (allocations.load(), 0);
    }

    // The manager's tick makes it, and the waiting audio counts in it.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mAnalytics->isSessionFunnelOpen(); }, 2000));
    // Audio counted before the funnel existed is kept and credited to it, as closed time because
    // there is no editor.
    EXPECT_EQ (mAnalytics->getAudioGeneratedSeconds (QRVAnalyticsManager::AudioTotal::editorClosed), 2.0);

    mAnalytics->pushActiveAudioGenerated (0.5f);
    mAnalytics->completeSessionFunnel (QRVFunnelCompletion::ProductExit);
    ASSERT_TRUE (waitForEvents (2));
    EXPECT_EQ (event ("v3_session_start")["audio_generated_ui_closed"], 0.0) << "the start is sent before the audio counts";
    // The 2 s that were waiting and the 0.5 s pushed once the funnel was open.
    EXPECT_EQ (event ("v3_session_end")["audio_generated_ui_closed"], 2.5);
}

TEST_F (SessionFunnel, TheTickRunsOnlyOnceTheInstanceStartsIt)
{
    // A host may build the instance on its own thread while the message thread runs: the tick,
    // which calls into the processor, waits for the instance to be whole.
    mLocator.setAnalyticsManager (nullptr);
    // Replaces the fixture's manager, which is already ticking, with one whose startTicking has
    // not been called.
    mAnalytics = std::make_unique<QRVAnalyticsManager> (&mLocator);
    mLocator.setAnalyticsManager (mAnalytics.get());
    std::unique_ptr<juce::AudioProcessorEditor> editor (mProcessor->createEditorIfNeeded());
    // Pushed from a thread of its own, as audio is, so that it is only counted and the funnel is
    // left to the tick. The join makes sure the count is in before the loop runs.
    std::thread ([this] { mAnalytics->pushActiveAudioGenerated (0.5f); }).join();

    qrvRunMessageLoopFor (3 * QRVAnalyticsManager::tickMilliseconds);
    EXPECT_FALSE (mAnalytics->isSessionFunnelOpen()) << "no tick made the funnel the audio asked for";

    mAnalytics->startTicking();
    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mAnalytics->isSessionFunnelOpen(); }, 2000));
    using Total = QRVAnalyticsManager::AudioTotal;
    // The editor has been open all along, but open or closed is decided when audio is pushed, from
    // what the last tick saw. Before the first tick that is closed, and the half second stays
    // there.
    EXPECT_EQ (mAnalytics->getAudioGeneratedSeconds (Total::editorClosed), 0.5) << "no tick had looked at the editor yet";

    // The tick that made the funnel looked at the editor first.
    std::thread ([this] { mAnalytics->pushActiveAudioGenerated (0.25f); }).join();
    // The same push, after a tick has seen the editor, goes to the open total.
    EXPECT_EQ (mAnalytics->getAudioGeneratedSeconds (Total::editorOpen), 0.25);
    mAnalytics->endSessionFunnel();
    editor.reset();
}

TEST_F (SessionFunnel, PushesFromManyThreadsAtOnceMakeOneFunnel)
{
    std::vector<std::thread> threads;
    // Four threads push edits and audio while the message thread pushes a preset load, so that
    // several callers may find no funnel at the same moment.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([this]
        {
            for (int i = 0; i < 100; ++i)
            {
                mAnalytics->pushEditEvent (QRVCreationEditType::ParameterEdit);
                mAnalytics->pushActiveAudioGenerated (0.001f);
            }
        });
    mAnalytics->pushSessionEvent (QRVEventType::PresetLoaded);
    for (auto& thread : threads)
        thread.join();

    // Gives work that the other threads left to the message thread time to run; a second funnel,
    // if one were made, would send its start event here.
    qrvRunMessageLoopFor (300);
    ASSERT_TRUE (waitForEvents (1));
    qrvRunMessageLoopFor (200);
    int starts = 0;
    for (const auto& body : eventBodies())
        starts += eventName (body) == "v3_session_start" ? 1 : 0;
    // Counted by name, so that the check is about start events and would not be upset by an event
    // of another kind.
    EXPECT_EQ (starts, 1);
}

} // namespace
} // namespace QRVSessionFunnelTest
