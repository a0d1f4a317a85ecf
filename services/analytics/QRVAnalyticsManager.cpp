#include "services/analytics/QRVAnalyticsManager.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVVersionHelpers.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"

namespace
{
    int64_t nowMilliseconds() noexcept
    {
        return juce::Time::currentTimeMillis();
    }
}

QRVAnalyticsManager::QRVAnalyticsManager (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      QRVMessageListener (processorInterface)
{
    _resetTotals();

    if (mProcessorInterface != nullptr && mProcessorInterface->getMessageManagerInterface() != nullptr)
        listenToMessage (stateValidationsMessage);

    for (auto* parameter : _getHostParameters())
        parameter->addListener (this);
}

QRVAnalyticsManager::~QRVAnalyticsManager()
{
    // The processor, and with it its parameters, outlives the managers of its instance.
    for (auto* parameter : _getHostParameters())
        parameter->removeListener (this);
}

//==============================================================================
void QRVAnalyticsManager::pushActiveAudioGenerated (float seconds)
{
    if (! mSessionOpen.load (std::memory_order_relaxed))
        return;

    const auto total = mPreviewing.load (std::memory_order_relaxed) ? AudioTotal::previewing
                       : mEditorOpen.load (std::memory_order_relaxed) ? AudioTotal::editorOpen
                                                                       : AudioTotal::editorClosed;
    auto& sum = mAudioSeconds[size_t (total)];

    // No fetch_add for atomic<double> before C++20: a compare-exchange loop, lock-free all the same.
    auto expected = sum.load (std::memory_order_relaxed);
    while (! sum.compare_exchange_weak (expected, expected + double (seconds), std::memory_order_relaxed))
    {
    }
}

void QRVAnalyticsManager::pushSessionEvent (QRVEventType type)
{
    if (! mSessionOpen.load())
        return;

    mLastActivityTime.store (nowMilliseconds());

    switch (type)
    {
        case QRVEventType::Search:       ++mSearches; break;
        case QRVEventType::PresetSaved:  ++mPresetsSaved; break;
        case QRVEventType::PresetLoaded: ++mPresetsLoaded; break;
        case QRVEventType::Click:
        case QRVEventType::SubPresetSaved:
        case QRVEventType::SubPresetLoaded:
        default: break;
    }
}

void QRVAnalyticsManager::pushEditEvent (QRVCreationEditType kind)
{
    if (! mSessionOpen.load())
        return;

    mLastEditTime.store (nowMilliseconds());

    const auto index = int (kind);
    if (index >= 0 && index < int (mEdits.size()))
        ++mEdits[size_t (index)];
}

//==============================================================================
void QRVAnalyticsManager::startSessionFunnel()
{
    mSessionOpen.store (false);
    _resetTotals();
    mSessionOpen.store (true);
}

void QRVAnalyticsManager::endSessionFunnel()
{
    mSessionOpen.store (false);
}

void QRVAnalyticsManager::completeSessionFunnel (QRVFunnelCompletion how)
{
    if (! mSessionOpen.load())
        return;

    mLastCompletion.store (int (how));
    endSessionFunnel();
}

double QRVAnalyticsManager::getAudioGeneratedSeconds (AudioTotal total) const noexcept
{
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
    if (gestureIsStarting)
        pushEditEvent (QRVCreationEditType::ParameterEdit);
}

juce::Array<juce::AudioProcessorParameter*> QRVAnalyticsManager::_getHostParameters() const
{
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    return processor != nullptr ? processor->getParameters() : juce::Array<juce::AudioProcessorParameter*> {};
}

void QRVAnalyticsManager::_resetTotals() noexcept
{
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
