/*
 * Holds a parameter's value both as a 0 to 1 position and in mapped units, and passes changes on
 * to listeners, the host and the audio rendering. The value setters lead to _storeValue, which
 * writes atomics and then either calls the listeners directly or sets a flag that a timer on the
 * message thread drains. Rendering reads the position through a linear ramp that follows
 * mRampTarget; prepareSmoothing sets the ramp's length beforehand. A change of mapping either
 * converts the value or keeps the position, makes the ramp jump and leaves telling the host to the
 * drain.
 */
#include "core/parameters/QRVParameter.h"

#include "core/helpers/QRVStringHelpers.h"

#include "core/helpers/QRVMathHelpers.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "core/parameters/QRVParameterTable.h"
#include "core/parameters/QRVTextToValue_Percent.h"

#include <cmath>
#include <cstring>

namespace
{
    /** How often listeners hear of values set off the message thread. */
    constexpr int notificationRateHz = 60;

    // Establishes what getCurrentMapping relies on when it indexes without a check: at least one
    // mapping, and a default index that exists.
    QRVParamInfo _withAtLeastOneMapping (QRVParamInfo info, QRVProcessorInterface* processorInterface)
    {
        if (info.mappings.isEmpty())
        {
            QRVCoreLogSeam::write (processorInterface, 4, "QRVParameter \"" + info.parameterID
                                                   + "\" has no mapping; it reads as a percentage of 0 to 1.");
            info.mappings.add (Mapping::withConverter<QRVTextToValue_Percent> ("Percent", 0.0f, { 0.0, 1.0 }));
        }

        // Comes after the fallback is added, because an empty list would make the upper limit -1.
        // With three mappings, a default index of 7 becomes 2.
        info.defaultMappingIndex = juce::jlimit (0, info.mappings.size() - 1, info.defaultMappingIndex);
        return info;
    }
}

//==============================================================================
QRVParameter::NotificationDrain::NotificationDrain (QRVParameter& owner) : mOwner (owner)
{
    startTimerHz (notificationRateHz);
}

QRVParameter::NotificationDrain::~NotificationDrain()
{
    // Stopped here, while this object is still whole, so that no callback runs during the base
    // class's destruction.
    stopTimer();
}

void QRVParameter::NotificationDrain::timerCallback()
{
    // JUCE timers call back on the message thread, so this supplies the id when the parameter was
    // constructed on another thread. Until then changes count as made off the message thread and
    // wait for a tick.
    mOwner.mMessageThreadID.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    mOwner._drainPendingNotifications();
}

//==============================================================================
QRVParameter::QRVParameter (int parameterIndex, QRVProcessorInterface* processorInterface)
    : QRVParameter (QRVParameters::getParameterInfo (parameterIndex), parameterIndex, processorInterface)
{
}

// The base classes are initialised before the members, so the id and name are read from paramInfo
// before it is moved into mParamInfo.
QRVParameter::QRVParameter (QRVParamInfo paramInfo, int parameterIndex, QRVProcessorInterface* processorInterface)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (paramInfo.parameterID, paramInfo.versionHint), paramInfo.name),
      QRVProcessorAccess (processorInterface),
      mParameterIndex (parameterIndex),
      mParamInfo (_withAtLeastOneMapping (std::move (paramInfo), processorInterface))
{
    // Must be set before getCurrentMapping is called below, which looks the mapping up by this
    // index.
    mCurrentMappingIndex = mParamInfo.defaultMappingIndex;

    const auto& mapping = getCurrentMapping();
    mMappedValue = mapping.mDefaultValue;
    mValue = (float) QRVMathHelpers::normalisedFromMapped (mapping.mRange, mapping.mDefaultValue);
    // The first read of the ramp finds it at the default rather than at zero.
    mRampTarget = mValue.load();

    if (juce::MessageManager::existsAndIsCurrentThread())
        mMessageThreadID = juce::Thread::getCurrentThreadId();

    mMappingConversion = std::make_unique<QRVParameterMappingConversion> (this);
    // Created last, because its timer starts at once and its callback reaches back into this
    // parameter.
    mNotificationDrain = std::make_unique<NotificationDrain> (*this);
}

QRVParameter::~QRVParameter()
{
    // The drain goes first, so the timer is stopped before anything its callback could use is
    // destroyed.
    mNotificationDrain.reset();
    mMappingConversion.reset();
}

//==============================================================================
float QRVParameter::getValue() const
{
    return mValue.load (std::memory_order_relaxed);
}

void QRVParameter::setValue (float newValue)
{
    setValueIgnoringListener (newValue, nullptr);
}

float QRVParameter::getDefaultValue() const
{
    // Follows the mapping in force, so the default position can move when the mapping changes.
    const auto& mapping = getCurrentMapping();
    return (float) QRVMathHelpers::normalisedFromMapped (mapping.mRange, mapping.mDefaultValue);
}

int QRVParameter::getNumSteps() const
{
    const auto& range = _getCurrentRange();
    // Counts both ends: a range of 0 to 10 with interval 0.5 has 20 intervals and 21 steps. An
    // interval of 0 means a continuous range and gets JUCE's default count.
    if (range.interval > 0.0)
        return (int) ((range.end - range.start) / range.interval) + 1;

    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String QRVParameter::getText (float normalisedValue, int) const
{
    const float position = std::isfinite (normalisedValue) ? juce::jlimit (0.0f, 1.0f, normalisedValue) : getValue();
    const float mappedValue = (float) _getCurrentRange().convertFrom0to1 (position);
    return QRVStringHelpers::getEscapedMusicNoteString (getCurrentMapping().mValueToText (mappedValue, true));
}

float QRVParameter::getValueForText (const juce::String& text) const
{
    // "nan" typed into a field leaves the value where it is; infinities reach the range's ends.
    if (std::isnan (QRVTextToValueBase::readLeadingNumber (text)))
        return getValue();

    const float mappedValue = getCurrentMapping().mTextToValue (text);
    if (std::isnan (mappedValue))
        return getValue();

    const auto& range = _getCurrentRange();
    // Snapping also clamps, which is what takes infinities to the ends. With a range of 0 to 10
    // and interval 0.5, a typed 3.3 becomes 3.5 before it is turned into a position.
    return (float) QRVMathHelpers::normalisedFromMapped (range, range.snapToLegalValue (mappedValue));
}

//==============================================================================
void QRVParameter::setValueIgnoringListener (float normalisedValue, Listener*)
{
    // NaN would pass through jlimit, whose comparisons all fail, and then stay in the value and
    // the ramp. Infinities are ignored as well rather than clamped.
    if (! std::isfinite (normalisedValue))
        return;

    const float value = juce::jlimit (0.0f, 1.0f, normalisedValue);
    _storeValue (value, (float) QRVMathHelpers::mappedFromNormalised (_getCurrentRange(), value));
}

void QRVParameter::setSavedValue (float normalisedValue, float mappedValue)
{
    if (! std::isfinite (normalisedValue) || ! std::isfinite (mappedValue))
        return;

    const auto& range = _getCurrentRange();
    // Neither number is derived from the other, so a saved pair returns without the rounding of a
    // conversion; each is only clamped to its own limits.
    _storeValue (juce::jlimit (0.0f, 1.0f, normalisedValue),
                 (float) juce::jlimit (range.start, range.end, (double) mappedValue));
}

void QRVParameter::_storeValue (float value, float mappedValue)
{
    // Any thread, the audio thread included: plain atomic stores; the readers need each value
    // whole, not an order between them.
    mValue.store (value, std::memory_order_relaxed);
    mMappedValue.store (mappedValue, std::memory_order_relaxed);
    // Pairs with the acquire load in _advanceRamp.
    mRampTarget.store (value, std::memory_order_release);

    // Runs synchronously on the thread that set the value, which may be the audio thread, so the
    // callback must not block or allocate.
    if (mValueCallbackEnabled.load (std::memory_order_relaxed) && mValueCallback)
        mValueCallback (mappedValue);

    _notifyValueChanged();
    mValueChanged.store (true, std::memory_order_release);
}

void QRVParameter::setMappedValueIgnoringListenerNotifyingHost (float mappedValue, Listener*)
{
    if (! std::isfinite (mappedValue))
        return;

    // The value is stored before the host is told, so a host that reads the parameter back during
    // the notification gets the new one.
    setValueIgnoringListener ((float) QRVMathHelpers::normalisedFromMapped (_getCurrentRange(), mappedValue), nullptr);
    sendValueChangedMessageToListeners ((float) QRVMathHelpers::normalisedFromMapped (_getCurrentRange(), mappedValue));
}

void QRVParameter::_setMappedValueDeferringHost (float mappedValue)
{
    if (! std::isfinite (mappedValue))
        return;

    const float normalisedValue = (float) QRVMathHelpers::normalisedFromMapped (_getCurrentRange(), mappedValue);
    setValueIgnoringListener (normalisedValue, nullptr);

    // The value is written before the flag, because the drain clears the flag and then reads the
    // value. Several changes between two ticks reach the host as one message with the latest
    // value.
    mPendingHostValue = normalisedValue;
    mHostNotificationPending = true;
}

void QRVParameter::setCurrentMappingSkipModel (int mappingIndex)
{
    const int index = juce::jlimit (0, mParamInfo.mappings.size() - 1, mappingIndex);
    const auto& mapping = mParamInfo.mappings.getReference (index);

    // Choosing the mapping already in force leaves the value, listeners, host and ramp alone and
    // only refreshes the conversion's record of the mapping name.
    if (index == mCurrentMappingIndex.load())
    {
        mMappingConversion->mLastMappingName = mapping.mMappingType.toString();
        return;
    }

    // Switched before the value is touched, because the setters below normalise through the
    // current range; with the old range the position would come out wrong.
    mCurrentMappingIndex = index;
    mListeners.callExcludingOnMessageThread (nullptr, [this] (Listener& l) { l.parameterMappingChanged (paramID); }, false);

    if (mConvertValueOnMappingChange)
    {
        mMappingConversion->convertToCurrentMapping();
    }
    else
    {
        // The position stays and its meaning changes with the mapping.
        const float mappedValue = (float) QRVMathHelpers::mappedFromNormalised (mapping.mRange, mValue.load());
        // With linear ranges, position 0.5 means 50 in 0 to 100 and 5 after a change to 0 to 10;
        // normalising 5 in the new range gives 0.5 again.
        _setMappedValueDeferringHost (mappedValue);
        mMappingConversion->mLastMappingName = mapping.mMappingType.toString();
        mMappingConversion->mLastMappedValue = mappedValue;
    }

    // A change of mapping never ramps.
    mRampTarget = mValue.load();
    // The ramp itself is not atomic, so the jump is only requested here and the next _advanceRamp
    // carries it out.
    mRampJumpRequested = true;
}

void QRVParameter::sendModulatorConnectionChangedMessage (int modulatorIndex)
{
    mListeners.callExcludingOnMessageThread (nullptr,
                                             [this, modulatorIndex] (Listener& l) { l.modulatorConnectionChanged (paramID, modulatorIndex); },
                                             false);
}

void QRVParameter::sendLockStateChangedMessage()
{
    mListeners.callExcludingOnMessageThread (nullptr, [this] (Listener& l) { l.lockStateChanged (paramID); }, false);
}

void QRVParameter::addListener (Listener* listener)
{
    mListeners.add (listener);
}

void QRVParameter::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

//==============================================================================
void QRVParameter::prepareSmoothing (int rampLengthInSteps)
{
    const float value = mRampTarget.load();
    mRampJumpRequested = false;
    // The ramp starts at rest on its target. A length of 0 makes later changes take effect at
    // once. This writes the plain ramp state, so it must not overlap a call that advances the
    // ramp.
    mSmoothedValue = Ramp { value, value, value, 0.0f, juce::jmax (0, rampLengthInSteps), 0, 0 };
}

float QRVParameter::getNextSmoothMappedValue (int numSamples)
{
    const float position = juce::jlimit (0.0f, 1.0f, _advanceRamp (numSamples));
    const int mappingIndex = mCurrentMappingIndex.load (std::memory_order_relaxed);
    uint32_t positionBits = 0;
    std::memcpy (&positionBits, &position, sizeof (position));

    // Remembers the last conversion, so a resting parameter skips the range's arithmetic. The key
    // includes the mapping index because the same position means another value under another
    // mapping.
    auto& last = mLastMappedRead;

    if (positionBits != last.positionBits || mappingIndex != last.mappingIndex)
    {
        // Uses the index read above instead of reading it again, so a mapping change on another
        // thread cannot store one mapping's value under another's index.
        const auto& range = mParamInfo.mappings.getReference (mappingIndex).mRange;
        last = { positionBits, mappingIndex, (float) range.snapToLegalValue (range.convertFrom0to1 (position)) };
    }

    return last.mapped;
}

// Shares its ramp with getNextSmoothMappedValue: calling both for the same block advances the ramp
// twice.
float QRVParameter::getNextSmoothNormalisedValue (int numSamples)
{
    return _advanceRamp (numSamples);
}

float QRVParameter::_advanceRamp (int numSamples) noexcept
{
    auto& ramp = mSmoothedValue;
    const float target = mRampTarget.load (std::memory_order_acquire);
    const bool jumpRequested = mRampJumpRequested.load (std::memory_order_relaxed);

    // At rest on an unchanged target (most parameters, most blocks): a ramp at rest stands on its
    // target, and nothing below would change.
    if (ramp.mRemaining == 0 && target == ramp.mTarget && ! jumpRequested)
        return ramp.mCurrent;

    // Read before the exchange: a read-modify-write on every call would cost more than the ramp.
    if (jumpRequested && mRampJumpRequested.exchange (false))
    {
        // Lands on the target with nothing remaining but keeps the length, so later value changes
        // still ramp.
        ramp = Ramp { target, target, target, 0.0f, ramp.mLength, 0, 0 };
    }
    else if (! QRVMathHelpers::approximatelyEqual (target, ramp.mTarget))
    {
        // A new target restarts the ramp, with its full length, from wherever it stands.
        ramp.mStart = ramp.mCurrent;
        ramp.mTarget = target;
        ramp.mElapsed = 0;
        // A change halfway through does not jump: a ramp of 100 samples standing at 0.4 takes
        // another 100 to reach its new target.
        ramp.mRemaining = ramp.mLength;
        ramp.mStep = ramp.mLength > 0 ? (target - ramp.mCurrent) / (float) ramp.mLength : 0.0f;
    }

    // A negative count would run the ramp backwards.
    numSamples = juce::jmax (0, numSamples);

    // With length 100 from 0 to 1, calls of 40 samples return 0.4, 0.8 and then exactly 1, because
    // 40 exceeds the 20 that remain.
    if (numSamples >= ramp.mRemaining)
    {
        ramp.mCurrent = ramp.mTarget;
        ramp.mRemaining = 0;
    }
    else
    {
        // From the ramp's start rather than step by step, so that no rounding builds up.
        ramp.mElapsed += numSamples;
        ramp.mRemaining -= numSamples;
        // mLength cannot be 0 here: this branch needs numSamples below mRemaining, which never
        // exceeds mLength.
        ramp.mCurrent = (float) (ramp.mStart + ((double) ramp.mTarget - ramp.mStart) * ramp.mElapsed / ramp.mLength);
    }

    return ramp.mCurrent;
}

//==============================================================================
const Mapping& QRVParameter::getCurrentMapping() const noexcept
{
    // The index is not checked here; the constructor and setCurrentMappingSkipModel clamp it
    // before storing it.
    return mParamInfo.mappings.getReference (mCurrentMappingIndex.load (std::memory_order_relaxed));
}

const juce::NormalisableRange<double>& QRVParameter::_getCurrentRange() const noexcept
{
    return getCurrentMapping().mRange;
}

bool QRVParameter::_isOnMessageThread() const noexcept
{
    // JUCE's own test locks a mutex, which the audio thread must not; this compares two ids.
    const auto messageThreadID = mMessageThreadID.load (std::memory_order_relaxed);
    return messageThreadID != nullptr && messageThreadID == juce::Thread::getCurrentThreadId();
}

void QRVParameter::_notifyValueChanged()
{
    if (_isOnMessageThread())
    {
        // Cleared before the listeners run: this call also covers earlier changes from other
        // threads, and one arriving during the callbacks sets the flag again for the next tick.
        mValueNotificationPending = false;
        mListeners.callExcludingOnMessageThread (nullptr, [this] (Listener& l) { l.parameterChanged (paramID); }, false);
    }
    else
    {
        // Set every time, never only when seen clear: a load of the flag may pass the value's
        // store before it, so a drain that cleared the flag in between and read the value before
        // that store showed would leave the view on the old value with no notification to come.
        // The release store is what makes the drain's exchange see this value.
        mValueNotificationPending.store (true, std::memory_order_release);
    }
}

void QRVParameter::_drainPendingNotifications()
{
    // Any number of changes since the last tick become one call. Listeners receive only the
    // parameter's id, so they read whatever value is current by then.
    if (mValueNotificationPending.exchange (false))
        mListeners.callExcludingOnMessageThread (nullptr, [this] (Listener& l) { l.parameterChanged (paramID); }, false);

    if (mHostNotificationPending.exchange (false))
        sendValueChangedMessageToListeners (mPendingHostValue.load());
}
