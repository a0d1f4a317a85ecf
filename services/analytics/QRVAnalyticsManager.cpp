/*
 * Counts a session's activity into atomics, and makes, completes and drops the funnel that reports
 * it. Audio goes straight into the totals while a funnel is open and into a waiting set otherwise;
 * the timer then makes the funnel if the session is new and carries the waiting seconds over.
 * Events and edits first pass _reachFunnel, which can make the funnel at once on the message
 * thread and elsewhere leaves a request for the timer. That deferred work needs startTicking to
 * have been called.
 */
#include "services/analytics/QRVAnalyticsManager.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVVersionHelpers.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVBackendDefines.h"
#include "definitions/QRVSessionInfoDefines.h"
#include "platform/QRVLocaleHelpers.h"
#include "services/analytics/QRVEventRequest.h"
#include "services/analytics/QRVFinalEventSender.h"
#include "services/analytics/QRVNewSessionFunnel.h"
#include "services/requests/QRVRequestManagerInterface.h"

namespace
{
    int64_t nowMilliseconds() noexcept
    {
        return juce::Time::currentTimeMillis();
    }

    /** The plug-in format by the processor's wrapper type, as the events name it. */
    std::string wrapperTypeText (int wrapperType)
    {
        // Indexed by the wrapper type's number, so the order has to match that numbering: 2 gives
        // "VST3". A number outside 0 to 8 gives an empty text.
        static constexpr const char* names[] = { "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2" };
        return wrapperType >= 0 && wrapperType < (int) std::size (names) ? names[wrapperType] : "";
    }

    /** The processor's brand, at most 63 bytes as a 64-byte buffer would hold it, cut before a
        character rather than inside one; read from the system once per process. */
    std::string cpuModelText()
    {
        static const std::string model = []
        {
            auto text = juce::SystemStats::getCpuModel().toStdString();
            auto length = std::min<std::size_t> (text.size(), 63);
            // Backs up while the first byte left out is a UTF-8 continuation byte. With a two-byte
            // character at bytes 62 and 63, the cut moves from 63 to 62 and the whole character
            // goes. A text of 63 bytes or less never enters the loop, which also keeps the index
            // in range.
            while (length > 0 && length < text.size() && (static_cast<unsigned char> (text[length]) & 0xc0) == 0x80)
                --length;
            return text.substr (0, length);
        }();
        return model;
    }
}

QRVAnalyticsManager::QRVAnalyticsManager (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      QRVMessageListener (processorInterface),
      mCache ({ { "last_view_opened", "" }, { "last_panel_opened", "" } })
{
    _resetTotals();

    // The weak reference's master is made here, on the constructing thread, before a deferred
    // completion can ask for it.
    const juce::WeakReference<QRVAnalyticsManager> makeMaster (this);

    if (mProcessorInterface != nullptr && mProcessorInterface->getMessageManagerInterface() != nullptr)
        listenToMessage (stateValidationsMessage);

    for (auto* parameter : _getHostParameters())
        parameter->addListener (this);
}

void QRVAnalyticsManager::startTicking()
{
    startTimer (tickMilliseconds);
}

QRVAnalyticsManager::~QRVAnalyticsManager()
{
    // Stopped before the funnel is dropped, since a later tick could make a new one.
    stopTimer();

    // The processor, and with it its parameters, outlives the managers of its instance.
    for (auto* parameter : _getHostParameters())
        parameter->removeListener (this);

    mSessionFunnel.reset();
    // Weak references to this manager read null from here on, while its members still exist.
    masterReference.clear();
}

//==============================================================================
void QRVAnalyticsManager::pushActiveAudioGenerated (float seconds)
{
    const auto place = size_t (_currentAudioTotal());

    if (mSessionOpen.load (std::memory_order_relaxed))
    {
        _add (mAudioSeconds[place], (double) seconds);
        mLastActivityTime.store (nowMilliseconds(), std::memory_order_relaxed);
        return;
    }

    // No funnel yet: the message thread's next tick makes one if the session is new.
    _add (mWaitingAudioSeconds[place], (double) seconds);
    // The release pairs with the acquire in timerCallback: a tick that sees the flag also sees the
    // seconds added above.
    mAudioWaiting.store (true, std::memory_order_release);
}

void QRVAnalyticsManager::pushSessionEvent (QRVEventType type)
{
    // Unlike audio, an event that finds no funnel is not kept for later. Off the message thread
    // _reachFunnel asks for a funnel, yet this event itself is lost.
    if (! _reachFunnel())
        return;

    mLastActivityTime.store (nowMilliseconds());

    switch (type)
    {
        case QRVEventType::Search:       ++mSearches; break;
        case QRVEventType::PresetSaved:  ++mPresetsSaved; break;
        case QRVEventType::PresetLoaded: ++mPresetsLoaded; break;
        // These kinds have no total of their own; they count only as activity, through the time
        // stamped above.
        case QRVEventType::Click:
        case QRVEventType::SubPresetSaved:
        case QRVEventType::SubPresetLoaded:
        default: break;
    }
}

void QRVAnalyticsManager::pushEditEvent (QRVCreationEditType kind)
{
    if (! _reachFunnel())
        return;

    const auto now = nowMilliseconds();
    mLastActivityTime.store (now);
    mLastEditTime.store (now);

    // Kinds numbered 0 to 3 have a slot in mEdits. Another value still stamps both times but adds
    // to no count.
    const auto index = int (kind);
    if (index >= 0 && index < int (mEdits.size()))
        ++mEdits[size_t (index)];
}

void QRVAnalyticsManager::pushClickEvent (std::string_view name, QRVJsonWrap payload)
{
    const auto found = payload.get().find ("name");
    // A payload without a "name" yields a JSON null, which then replaces the name noted earlier.
    const auto value = found != payload.get().end() ? *found : nlohmann::json();

    if (name == "view_opened")
        mCache["last_view_opened"] = value;
    else if (name == "panel_opened")
        mCache["last_panel_opened"] = value;

    // Comes after the cache is updated, so the last view and panel are noted even when there is no
    // funnel to count the click.
    pushSessionEvent (QRVEventType::Click);
}

//==============================================================================
QRVNewSessionFunnel* QRVAnalyticsManager::_getSessionFunnel()
{
    if (mSessionFunnel != nullptr)
        return mSessionFunnel.get();

    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;
    // A missing property reads as false, so a session without the flag gets no funnel.
    if (session == nullptr || ! (bool) session->mSessionValueTree.getProperty (QRVSessionInfoDefines::IsNewSession, false))
        return nullptr;

    startSessionFunnel();
    return mSessionFunnel.get();
}

void QRVAnalyticsManager::startSessionFunnel()
{
    // Closed while the totals are zeroed, so that audio pushed from now on collects in the waiting
    // totals instead of being wiped.
    mSessionOpen.store (false);
    _resetTotals();

    mSessionFunnel = std::make_shared<QRVNewSessionFunnel> (mProcessorInterface, *this);
    mSessionFunnel->mEntryPoint = QRVFunnelEntryPoint::ProductOpened;
    mSessionFunnel->mStartTime = nowMilliseconds();
    // Opened once the entry point and start time are set, and before _funnelStarted, so that call
    // already finds an open, filled-in funnel.
    mSessionOpen.store (true);
    mSessionFunnel->_funnelStarted();
}

void QRVAnalyticsManager::endSessionFunnel()
{
    // The totals are not zeroed here: the getters keep giving the ended funnel's figures until the
    // next start.
    mSessionOpen.store (false);
    mSessionFunnel.reset();
}

void QRVAnalyticsManager::completeSessionFunnel (QRVFunnelCompletion how)
{
    if (mSessionFunnel == nullptr)
        return;

    // Kept in the manager as well, because the funnel that holds the same value is dropped at the
    // end of this method.
    mLastCompletion.store (int (how));
    mSessionFunnel->mCompletion = how;

    // The instance is going: its pools would drop the end event, so it leaves another way.
    mSendingFinalEvents = how == QRVFunnelCompletion::ProductExit;
    // Has to run before endSessionFunnel, while the funnel still exists. The flag around it makes
    // sendEvent take the final route for this call only.
    mSessionFunnel->_funnelCompleted();
    mSendingFinalEvents = false;
    endSessionFunnel();
}

void QRVAnalyticsManager::sendEvent (std::string_view name, QRVJsonWrap payload)
{
    auto& json = payload.get();
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getProcessorSettings() : nullptr;

    // These assignments replace values the caller put under the same keys. Without a processor or
    // settings, the fields taken from them are sent as empty texts.
    json["product_identifier"] = QRVBackendDefines::PRODUCT_SLUG.toStdString();
    json["product_version"] = QRVVersion::VERSION.toStdString();
    json["host_app"] = settings != nullptr ? settings->getHostTypeString().toStdString() : std::string();
    static const std::string operatingSystem = juce::SystemStats::getOperatingSystemName().toStdString();
    json["operating_system"] = operatingSystem;
    json["cpu_model"] = cpuModelText();
    json["region"] = QRVLocaleHelpers::getCountryCode();
    json["wrapper_type"] = processor != nullptr ? wrapperTypeText ((int) processor->wrapperType) : std::string();

    auto* requests = mProcessorInterface != nullptr ? mProcessorInterface->getRequestManagerInterface() : nullptr;
    if (requests == nullptr)
        return;

    auto request = std::make_shared<QRVEventRequest> (mProcessorInterface, name, json);
    if (! mSendingFinalEvents)
    {
        requests->processRequest (std::move (request));
        return;
    }

    // Through the instance's link, which it cuts as it goes: the request never reaches it after.
    auto link = requests->getOwnerLink();
    request->setOwnerLink (link != nullptr ? link : std::make_shared<QRVRequestOwnerLink> (nullptr));
    QRVFinalEventSender::send (std::move (request));
}

double QRVAnalyticsManager::getAudioGeneratedSeconds (AudioTotal total) const noexcept
{
    // AudioTotal::count equals the array's size, so passing it gives 0.0 and not a read past the
    // end.
    const auto index = size_t (total);
    return index < mAudioSeconds.size() ? mAudioSeconds[index].load() : 0.0;
}

int QRVAnalyticsManager::getEditCount (QRVCreationEditType kind) const noexcept
{
    const auto index = int (kind);
    return index >= 0 && index < int (mEdits.size()) ? mEdits[size_t (index)].load() : 0;
}

//==============================================================================
void QRVAnalyticsManager::messageReceived (const QRVMessage* message)
{
    if (message == nullptr || message->mName != stateValidationsMessage)
        return;

    // A host session saved by a build older than this one is not a new session of this build's
    // users: its first restore must not count as one.
    const bool fromHostState = message->mValue1;
    if (! fromHostState || mProcessorInterface == nullptr)
        return;

    auto* presets = mProcessorInterface->getPresetManagerInterface();
    auto* session = mProcessorInterface->getSessionInfo();
    if (presets == nullptr || session == nullptr || presets->getCurrentPresetInfo() == nullptr)
        return;

    if (QRVVersionHelpers::_newVersionGreater (presets->getCurrentPresetInfo()->mPresetVersion, QRVVersion::VERSION, false))
        session->clearNewSessionFlag();
}

void QRVAnalyticsManager::parameterValueChanged (int, float)
{
}

void QRVAnalyticsManager::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Counted at the start of a gesture, not per value change, so one knob drag is one edit
    // however many values it passes through.
    if (gestureIsStarting)
        pushEditEvent (QRVCreationEditType::ParameterEdit);
}

void QRVAnalyticsManager::timerCallback()
{
    // Without a processor the flag keeps whatever setEditorOpen last stored.
    if (auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr)
        mEditorOpen.store (processor->getActiveEditor() != nullptr);

    // The exchange reads and clears the request in one step, so one raised after it waits for the
    // next tick.
    if (mFunnelWanted.exchange (false))
        _getSessionFunnel();

    if (! mAudioWaiting.exchange (false, std::memory_order_acquire))
        return;

    // The audio that asked for the funnel counts in it, as if it had arrived just after the start.
    std::array<double, size_t (AudioTotal::count)> waiting {};
    // Emptied before the funnel is looked for. If the session is not new, these seconds are
    // dropped here and do not pile up for a later funnel.
    for (size_t i = 0; i < waiting.size(); ++i)
        waiting[i] = mWaitingAudioSeconds[i].exchange (0.0);

    if (_getSessionFunnel() == nullptr)
        return;

    // Added only after _getSessionFunnel, because starting a funnel zeroes mAudioSeconds and would
    // wipe them.
    for (size_t i = 0; i < waiting.size(); ++i)
        _add (mAudioSeconds[i], waiting[i]);
    mLastActivityTime.store (nowMilliseconds());
}

bool QRVAnalyticsManager::_reachFunnel()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return _getSessionFunnel() != nullptr;

    // Elsewhere only the running funnel counts; the next tick makes one for a new session.
    if (mSessionOpen.load())
        return true;
    mFunnelWanted.store (true);
    return false;
}

QRVAnalyticsManager::AudioTotal QRVAnalyticsManager::_currentAudioTotal() const noexcept
{
    // A closed editor outranks previewing: with both flags telling so, the seconds count as
    // editorClosed.
    if (! mEditorOpen.load (std::memory_order_relaxed))
        return AudioTotal::editorClosed;
    return mPreviewing.load (std::memory_order_relaxed) ? AudioTotal::previewing : AudioTotal::editorOpen;
}

void QRVAnalyticsManager::_add (std::atomic<double>& sum, double seconds) noexcept
{
    // No fetch_add for atomic<double> before C++20: a compare-exchange loop, lock-free all the same.
    auto expected = sum.load (std::memory_order_relaxed);
    // A failed exchange reloads expected with the current sum, so the next try builds on it. If
    // 1.0 has become 1.5 meanwhile, adding 0.25 ends at 1.75 and not at 1.25.
    while (! sum.compare_exchange_weak (expected, expected + seconds, std::memory_order_relaxed))
    {
    }
}

juce::Array<juce::AudioProcessorParameter*> QRVAnalyticsManager::_getHostParameters() const
{
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    return processor != nullptr ? processor->getParameters() : juce::Array<juce::AudioProcessorParameter*> {};
}

void QRVAnalyticsManager::_resetTotals() noexcept
{
    // The waiting totals are left alone, since a funnel started by a push on the message thread
    // still has to receive them at the next tick.
    for (auto& seconds : mAudioSeconds)
        seconds.store (0.0);
    for (auto& edits : mEdits)
        edits.store (0);
    mSearches.store (0);
    mPresetsSaved.store (0);
    mPresetsLoaded.store (0);
    mLastActivityTime.store (0);
    mLastEditTime.store (0);
}
