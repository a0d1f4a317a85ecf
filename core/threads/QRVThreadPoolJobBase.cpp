/*
 * Passes the job's name to JUCE's job class and leaves the pool type at 0 unless a derived
 * constructor changes it.
 */
#include "core/threads/QRVThreadPoolJobBase.h"

QRVThreadPoolJobBase::QRVThreadPoolJobBase (const juce::String& jobName)
    : juce::ThreadPoolJob (jobName)
{
}

QRVThreadPoolJobBase::~QRVThreadPoolJobBase() = default;
