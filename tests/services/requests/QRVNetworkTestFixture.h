#pragma once

#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManager.h"
#include "core/threads/QRVThreadPoolManager.h"
#include "services/issues/QRVActionableIssueManager.h"
#include "services/requests/QRVBackendHelpers.h"
#include "services/requests/QRVRequestManager.h"
#include "support/QRVLoopbackHttpServer.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>

/** An instance's network side on real parts: bus, issue queue, thread pools and request manager
    behind a test locator, with the backend served on loopback (every request built meanwhile goes there) and the
    request manager's bus messages recorded in order. */
class QRVNetworkTest : public ::testing::Test
{
protected:
    /** Loopback, where nothing listens: a connection fails at once. */
    inline static const juce::String unreachableAddress { "http://127.0.0.1:9" };

    QRVNetworkTest()
        : mPreviousHostOverride (QRVBackendHelpers::getHostOverride())
    {
        mLocator.setMessageManager (&mBus);
        mLocator.setThreadPoolManager (&mPools);
        mLocator.setRequestManager (&mRequests);
        mLocator.setActionableIssueManager (&mIssues);
        QRVBackendHelpers::setHostOverride (mServer.getBaseAddress());

        for (const auto& name : { QRVRequestManager::requestsStartedMessage, QRVRequestManager::requestFinishedMessage,
                                  QRVRequestManager::allRequestsCompletedMessage, QRVRequestManager::connectionGainedMessage,
                                  QRVRequestManager::connectionLostMessage })
            mRecorder.listenToMessage (name);
        mRecorder.mMessageCallback = [this] (const QRVMessage* message)
        {
            mMessages.add (message->mName);
            if (message->mName == QRVRequestManager::requestFinishedMessage)
                mFinishedRequestIds.add (message->mValue1.toString());
        };
    }

    ~QRVNetworkTest() override
    {
        // No request may still run, or report to the request manager, once the members go.
        mPools.stopAllJobs();
        QRVBackendHelpers::setHostOverride (mPreviousHostOverride);
    }

    bool waitForAllRequestsCompleted (int timeoutMs = 10000)
    {
        return qrvRunMessageLoopUntil ([this] { return mMessages.contains (QRVRequestManager::allRequestsCompletedMessage); }, timeoutMs);
    }

    const juce::String mPreviousHostOverride;
    QRVTemporaryDataHome mDataHome;
    QRVTestLocator mLocator;
    QRVMessageManager mBus { &mLocator };
    QRVActionableIssueManager mIssues { &mLocator };
    QRVThreadPoolManager mPools { &mLocator };
    QRVRequestManager mRequests { &mLocator };
    QRVLoopbackHttpServer mServer;
    QRVMessageListener mRecorder { &mLocator };
    juce::StringArray mMessages, mFinishedRequestIds;
};
