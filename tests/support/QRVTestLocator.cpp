/*
 * Keeps the logger pointer behind one mutex, so threads can set, read and lazily create it
 * concurrently, while the fade operations bump their counter before telling the test's callback.
 */
#include "support/QRVTestLocator.h"

#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"

QRVTestLocator::~QRVTestLocator() = default;

void QRVTestLocator::setLogger (QRVLogger* logger)
{
    const std::lock_guard<std::mutex> lock (mLoggerLock);
    // Swaps the pointer only: a logger that getLogStream() made earlier stays alive in
    // mOwnedLogger.
    mLogger = logger;
}

QRVLogger* QRVTestLocator::getLogger()
{
    const std::lock_guard<std::mutex> lock (mLoggerLock);
    return mLogger;
}

QRVLoggerStream QRVTestLocator::getLogStream()
{
    const std::lock_guard<std::mutex> lock (mLoggerLock);
    if (mLogger == nullptr)
    {
        mOwnedLogger = std::make_unique<QRVLogger> (this);
        mLogger = mOwnedLogger.get();
    }
    return QRVLoggerStream (mLogger);
}

void QRVTestLocator::fadeIn()
{
    ++mFadeInCalls;
    if (mOnAudioOperation)
        mOnAudioOperation ("fadeIn");
}

void QRVTestLocator::waitForFadeout()
{
    ++mWaitForFadeoutCalls;
    if (mOnAudioOperation)
        mOnAudioOperation ("waitForFadeout");
}
