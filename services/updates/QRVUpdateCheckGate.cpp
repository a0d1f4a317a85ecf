#include "services/updates/QRVUpdateCheckGate.h"

#include <juce_core/juce_core.h>

std::atomic<bool> QRVUpdateCheckGate::sTaken { false };

QRVUpdateCheckGate::~QRVUpdateCheckGate()
{
    if (mHeld)
        sTaken.store (false);
}

bool QRVUpdateCheckGate::enter()
{
    for (;;)
    {
        bool expected = false;
        if (sTaken.compare_exchange_strong (expected, true))
            return mHeld = true;

        if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob(); job != nullptr && job->shouldExit())
            return false;

        juce::Thread::sleep (20);
    }
}
