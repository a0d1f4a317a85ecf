#pragma once

#include "core/logging/QRVCoreLogSeam.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <utility>

/** A listener list whose calls always run on the message thread, for owners that change state on
    any thread while their listeners are views and other message-thread objects.

    Notes:
    - A call requested on the message thread runs before the request returns; one requested on
      any other thread (or with alwaysAsync) is queued behind a weak reference to the list, and
      when the list has died by then it is dropped with one ERROR log line.
    - Listeners are called in registration order. A pass visits the listeners present when it
      starts: one removed before it is reached is not called, one added during the pass waits for
      the next. A listener whose reaction destroys the list ends the pass.
    - The list has no lock: add, remove and the passes belong to the message thread. It is a
      member of its owner, never copied. */
template <typename ListenerType>
class QRVSafeListenerList
{
public:
    QRVSafeListenerList()
    {
        // Made here rather than on the first request, which may come from any thread: creating
        // the master is not thread-safe.
        masterReference.getSharedPointer (this);
    }

    ~QRVSafeListenerList()
    {
        masterReference.clear();

        // Passes still on the stack (a listener is destroying our owner) must not touch us again.
        for (auto* pass = mActivePasses; pass != nullptr; pass = pass->mNext)
            pass->mListAlive = false;
    }

    //==============================================================================
    /** Message thread. A null listener, or one already present, changes nothing. */
    void add (ListenerType* listener)
    {
        if (listener != nullptr)
            mListeners.addIfNotAlreadyThere (listener);
    }

    /** Message thread. A listener that is absent changes nothing. */
    void remove (ListenerType* listener)
    {
        const int index = mListeners.indexOf (listener);
        if (index < 0)
            return;

        mListeners.remove (index);

        for (auto* pass = mActivePasses; pass != nullptr; pass = pass->mNext)
            pass->listenerRemovedAt (index);
    }

    //==============================================================================
    /** Calls `callback (ListenerType&)` with every listener except `listenerToExclude` (null
        excludes nobody), on the message thread. The callback is moved into the pending call, so it
        may capture the owner's `this` and copies of values, never references to the caller's
        locals; it must be copyable. Any thread except the audio thread. */
    template <typename Callback>
    void callExcludingOnMessageThread (ListenerType* listenerToExclude, Callback&& callback, bool alwaysAsync)
    {
        auto pendingCall = [list = juce::WeakReference<QRVSafeListenerList> (this),
                            listenerToExclude,
                            callback = std::forward<Callback> (callback)]() mutable
        {
            if (list.get() == nullptr)
            {
                QRVCoreLogSeam::write (nullptr, 4, "QRVSafeListenerList reports an attempted list call after deletion.");
                return;
            }

            list->_callEach (listenerToExclude, callback, BailOutChecker { list });
        };

        if (! alwaysAsync && juce::MessageManager::existsAndIsCurrentThread())
            pendingCall();
        else
            juce::MessageManager::callAsync (std::function<void()> (std::move (pendingCall)));
    }

    /** Tells a pass to stop once the list it walks has been destroyed. */
    struct BailOutChecker
    {
        const juce::WeakReference<QRVSafeListenerList>& mList;

        bool shouldBailOut() const noexcept { return mList.get() == nullptr; }
    };

private:
    /** One walk over the listeners, kept on the stack and known to the list so that removals
        during the walk move its position and its end. */
    struct Pass
    {
        explicit Pass (QRVSafeListenerList& list)
            : mList (list), mNext (list.mActivePasses), mEnd (list.mListeners.size())
        {
            list.mActivePasses = this;
        }

        ~Pass()
        {
            // Passes nest strictly, so this one is the head of the list's chain.
            if (mListAlive)
                mList.mActivePasses = mNext;
        }

        void listenerRemovedAt (int index) noexcept
        {
            if (index < mNextIndex)
                --mNextIndex;
            if (index < mEnd)
                --mEnd;
        }

        QRVSafeListenerList& mList;
        Pass* const mNext;
        int mNextIndex = 0;
        int mEnd;
        bool mListAlive = true;

        JUCE_DECLARE_NON_COPYABLE (Pass)
    };

    template <typename Callback>
    void _callEach (ListenerType* listenerToExclude, Callback& callback, const BailOutChecker& checker)
    {
        Pass pass (*this);

        // Once a listener has destroyed the list, only the pass and the checker (both on the
        // stack) may be touched.
        while (! checker.shouldBailOut() && pass.mNextIndex < pass.mEnd)
        {
            auto* listener = mListeners.getUnchecked (pass.mNextIndex++);
            if (listener != listenerToExclude)
                callback (*listener);
        }
    }

    // Our own array rather than juce::ListenerList, which in this JUCE version calls from the last
    // listener to the first.
    juce::Array<ListenerType*> mListeners;
    Pass* mActivePasses = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QRVSafeListenerList)
    JUCE_DECLARE_NON_COPYABLE (QRVSafeListenerList)
};
