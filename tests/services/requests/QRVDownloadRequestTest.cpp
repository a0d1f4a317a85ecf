/*
 * Runs download requests against loopback HTTP servers and checks the response together with what
 * is left on disk: the target's content and any stray files beside it. Requests from
 * makeDownload() share the fixture's locator and ask mServer, whose address the base fixture has
 * set as the host override. A test that wants a server of its own to be asked moves the override
 * there too, because a download's address is judged against it before anything is sent. Where the
 * old file has to survive, the test first writes "old installer" into the target and reads it back
 * at the end.
 */
#include "services/requests/QRVNetworkTestFixture.h"

#include "core/logging/QRVLoggerStream.h"
#include "core/settings/QRVGlobalInfo.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "services/requests/QRVDownloadRequest.h"
#include "services/requests/QRVRequestType.h"
#include "support/QRVTestLogCapture.h"

namespace QRVDownloadRequestTest
{
namespace
{

namespace
{
    using Status = QRVRequestCompletionStatus;
    using Reply = QRVLoopbackHttpServer::Reply;

    // Sets the status and body only; tests change further fields, such as announcedLength or
    // dribbleBytes, on the copy they get back.
    Reply reply (int statusCode, const juce::String& body = {})
    {
        Reply r;
        r.statusCode = statusCode;
        r.body = body;
        return r;
    }

    class DownloadRequest : public QRVNetworkTest
    {
    protected:
        DownloadRequest()
        {
            mFolder.createDirectory();
        }

        ~DownloadRequest() override
        {
            // This runs before the base destructor stops the pools, so a test that puts a download
            // on a pool has to stop it in its own body, before the folder goes.
            mFolder.deleteRecursively();
        }

        std::shared_ptr<QRVDownloadRequest> makeDownload (const juce::String& path = "/files/Tiravo-1.5.0.pkg")
        {
            // Shared, because the pool test hands the same pointer to processJob() and later asks
            // containsJob() for it.
            auto download = std::make_shared<QRVDownloadRequest> (&mLocator);
            download->initialize ("Installer", mServer.getBaseAddress() + path, mTarget);
            return download;
        }

        /** Files in the download folder other than the target: temporary files left behind. */
        int strayFiles() const
        {
            // The target adds 0 whether or not it exists, so 0 means the folder holds no other
            // file; a target with one temporary file beside it gives 1. Subfolders are not
            // searched.
            int count = 0;
            for (const auto& file : mFolder.findChildFiles (juce::File::findFiles, false))
                count += file != mTarget ? 1 : 0;
            return count;
        }

        /** In the test's own temporary folder: a name picked as free in the shared temporary
            folder can be picked by a test process beside this one too, before either makes it. */
        const juce::File mFolder { mDataHome.getRoot().getChildFile ("downloads") };
        // Must stay declared after mFolder, from which it is initialised.
        const juce::File mTarget { mFolder.getChildFile ("Tiravo v1.5.0.pkg") };
    };

    /** An instance that has gone: whatever a request still asks of it is counted. */
    class GoneInstance : public QRVTestLocator
    {
    public:
        QRVGlobalInfoInterface* getGlobalInfo() override { ++mReached; return nullptr; }
        QRVRequestManagerInterface* getRequestManagerInterface() override { ++mReached; return nullptr; }
        QRVMessageManagerInterface* getMessageManagerInterface() override { ++mReached; return nullptr; }
        // A stream has to be returned here, so after counting the call this one passes on to the
        // base locator instead of returning null.
        QRVLoggerStream getLogStream() override { ++mReached; return QRVTestLocator::getLogStream(); }

        std::atomic<int> mReached { 0 };
    };
}

// Looks only at what construction and initialize() leave in the request; nothing is sent.
TEST_F (DownloadRequest, IsARetryingDownloadRequestWithCallbacksThatDoNothing)
{
    const auto download = makeDownload();
    EXPECT_EQ (download->name, "Download Request");
    EXPECT_EQ (download->downloadLabel, "Installer");
    EXPECT_EQ (download->requestType, int (QRVRequestType::Download));
    EXPECT_EQ (download->downloadTarget, mTarget);
    EXPECT_TRUE (download->onSuccess != nullptr && download->onFailure != nullptr);
    // This only asks whether a 500 would be retried; that the retry happens just once is checked
    // in the failure cases below.
    EXPECT_TRUE (download->shouldRetry ({ Status::BadStatus, 500 }));
}

TEST_F (DownloadRequest, AWholeFileReplacesTheTargetWithoutExtraHeaders)
{
    mTarget.replaceWithText ("old installer");
    // 10 characters 10,000 times: a body of 100,000 bytes.
    const juce::String content = juce::String::repeatedString ("0123456789", 10000);
    mServer.queueReplies ({ reply (200, content) });

    const auto response = makeDownload()->processBlocking();

    EXPECT_EQ (response.status, Status::Success);
    EXPECT_EQ (response.code, 200);
    // The body went to the file, so the response carries no text.
    EXPECT_FALSE (response.text.has_value());
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 100,000 characters.
    EXPECT_TRUE (mTarget.loadFileAsString() == content);
    EXPECT_EQ (strayFiles(), 0);

    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ (mServer.getRequests().size(), 1u);
    const auto received = mServer.getRequests().front();
    EXPECT_EQ (received.method, "GET");
    EXPECT_EQ (received.target, "/files/Tiravo-1.5.0.pkg");
    EXPECT_FALSE (received.headers.containsKey ("X-Request-ID"));
    EXPECT_NE (received.headers["User-Agent"], "Varnel Audio Client/Tiravo/1.4.0");
}

TEST_F (DownloadRequest, FailuresKeepTheOldFileAndLeaveNoTemporaryFile)
{
    auto shortBody = reply (200, "part of it");
    shortBody.announcedLength = 500;   // below the cap, so that only the missing bytes fail it
    auto tooLarge = reply (200);
    // Four times the cap of 1024 bytes set in the loop.
    tooLarge.generatedBodyBytes = 4096;

    // asked counts the requests that reached the server, and retryLines the log lines that
    // announce a retry.
    struct Case { const char* name; std::vector<Reply> script; Status status; std::optional<int> code; size_t asked; int retryLines; };
    // In the redirect case the 302 itself is the failure that gets retried, and the 404 answers
    // the retry: two requests, one retry line. Had the redirect been followed, the 404 would have
    // ended the first try and the retry would have made a third request.
    for (const auto& c : { Case { "500 twice", { reply (500, "a"), reply (500, "b") }, Status::BadStatus, 500, 2, 1 },
                           Case { "500 then 404", { reply (500), reply (404) }, Status::BadStatus, 404, 2, 1 },
                           Case { "500 then 200", { reply (500), reply (200, "whole") }, Status::Success, 200, 2, 1 },
                           Case { "redirect", { Reply::redirectTo ("/elsewhere"), reply (404) }, Status::BadStatus, 404, 2, 1 },
                           Case { "short body", { shortBody }, Status::NetworkFailure, std::nullopt, 1, 0 },
                           Case { "too large", { tooLarge }, Status::FileFailure, std::nullopt, 1, 0 } })
    {
        // A new server for each case, so the request count starts at zero and no unused reply is
        // left over.
        QRVLoopbackHttpServer server;
        QRVBackendHelpers::setHostOverride (server.getBaseAddress());
        server.queueReplies (c.script);
        mTarget.replaceWithText ("old installer");
        const QRVTestLogCapture log;

        auto download = std::make_shared<QRVDownloadRequest> (&mLocator);
        download->initialize ("Installer", server.getBaseAddress() + "/file.pkg", mTarget);
        // Low enough for the 4096 generated bytes to pass it, while the other bodies and the
        // announced 500 stay below.
        download->maxDownloadBytes = 1024;
        const auto response = download->processBlocking();

        EXPECT_EQ (response.status, c.status) << c.name;
        EXPECT_EQ (response.code, c.code) << c.name;
        EXPECT_EQ (server.getRequests().size(), c.asked) << c.name;
        EXPECT_EQ (log.countLinesContaining ("retrying after response status"), c.retryLines) << c.name;
        EXPECT_EQ (mTarget.loadFileAsString(), c.status == Status::Success ? "whole" : "old installer") << c.name;
        EXPECT_EQ (strayFiles(), 0) << c.name;
    }
}

TEST_F (DownloadRequest, AnAnswerIsJudgedByItsOwnStatusLineAlone)
{
    // libcurl takes a 101 it did not ask for as the answer, body and all; a header line that
    // starts like a status line is a header line. Both ended in writing to no file before.
    auto switching = reply (101, "not an installer");
    auto statusLikeHeader = reply (200, "whole");
    // If this header were read as a status line, the code would come out as 100 instead of 200.
    statusLikeHeader.headers.set ("HTTP/1.1", "100 Continue");

    struct Case { const char* name; Reply answer; Status status; std::optional<int> code; size_t asked; };
    for (const auto& c : { Case { "101 with a body", switching, Status::BadStatus, 101, 2 },
                           Case { "200 with a status-like header", statusLikeHeader, Status::Success, 200, 1 } })
    {
        QRVLoopbackHttpServer server;
        QRVBackendHelpers::setHostOverride (server.getBaseAddress());
        // The default reply answers every request, so the 101 meets the first try and the retry
        // alike, hence two requests; the 200 succeeds at the first.
        server.setDefaultReply (c.answer);
        mTarget.replaceWithText ("old installer");

        auto download = std::make_shared<QRVDownloadRequest> (&mLocator);
        download->initialize ("Installer", server.getBaseAddress() + "/file.pkg", mTarget);
        const auto response = download->processBlocking();

        EXPECT_EQ (response.status, c.status) << c.name;
        EXPECT_EQ (response.code, c.code) << c.name;
        EXPECT_EQ (server.getRequests().size(), c.asked) << c.name;
        EXPECT_EQ (mTarget.loadFileAsString(), c.status == Status::Success ? "whole" : "old installer") << c.name;
        EXPECT_EQ (strayFiles(), 0) << c.name;
    }
}

TEST_F (DownloadRequest, AWriteTheDiskCutsShortKeepsTheOldFileAndIsAFileFailure)
{
    // Small enough that the stream keeps it all until its last flush.
    const juce::String content = juce::String::repeatedString ("0123456789", 100);

    // The content is 1000 bytes, so the limits are 0, 1, 500 and 999: the whole file never fits,
    // the last time by a single byte.
    for (const auto limit : { 0, 1, content.length() / 2, content.length() - 1 })
    {
        SCOPED_TRACE ("file sizes limited to " + juce::String (limit) + " bytes");
        mServer.queueReplies ({ reply (200, content) });
        mTarget.replaceWithText ("old installer");
        const auto download = makeDownload();

        // The limit is set in a child process, so this one can still write the old file for the
        // next round. The status comes back as the child's exit value, hence the casts to int.
        const int status = qrvRunInChildProcess ([&]
        {
            qrvLimitFileSizes (limit);
            return (int) download->processBlocking().status;
        });

        EXPECT_EQ (status, (int) Status::FileFailure);
        EXPECT_EQ (mTarget.loadFileAsString(), "old installer");
        EXPECT_EQ (strayFiles(), 0);
    }
}

TEST_F (DownloadRequest, OnlyTheDownloadHostIsAskedAndNothingElseIsTouched)
{
    QRVGlobalInfo globalInfo (&mLocator);
    // globalInfo is a local, so the locator must let go of it before the test ends; that happens
    // below, once the address checks are done.
    mLocator.setGlobalInfo (&globalInfo);
    const auto allowed = [this] (const juce::String& address) { return QRVBackendHelpers::isAllowedDownloadAddress (address, &mLocator); };

    // With the loopback override, its own origin (plain HTTP) and the real download host.
    EXPECT_TRUE (allowed (mServer.getBaseAddress() + "/file.pkg"));
    EXPECT_TRUE (allowed ("https://downloads.varnel-audio.com/tiravo/Tiravo.pkg"));
    // Scheme and host are compared without case, and 443 is the port that https implies.
    EXPECT_TRUE (allowed ("HTTPS://Downloads.Varnel-Audio.com:443/x"));
    // Most differ from an allowed address in one part: the scheme, a longer host name, a host that
    // follows an @, a host name that is only part of the path, or the port.
    for (const auto* refused : { "http://downloads.varnel-audio.com/x", "https://downloads.varnel-audio.com.evil.example/x",
                                 "https://downloads.varnel-audio.com@evil.example/x", "https://evil.example/downloads.varnel-audio.com",
                                 "https://downloads.varnel-audio.com:8443/x", "https://downloads.staging.varnel-audio.com/x",
                                 "http://127.0.0.1:1/x", "file:///etc/passwd", "downloads.varnel-audio.com/x", "" })
        EXPECT_FALSE (allowed (refused)) << refused;

    // The setting swaps the download host instead of adding one: the production address is refused
    // from here on.
    globalInfo.setSetting (QRVGlobalInfoDefines::POINT_TO_STAGING, true);
    EXPECT_TRUE (allowed ("https://downloads.staging.varnel-audio.com/x"));
    EXPECT_FALSE (allowed ("https://downloads.varnel-audio.com/x"));

    // Without the override, loopback is refused too.
    QRVBackendHelpers::setHostOverride ({});
    EXPECT_FALSE (allowed (mServer.getBaseAddress() + "/file.pkg"));
    mLocator.setGlobalInfo (nullptr);

    // A refused address is never asked, and the target stays as it was.
    mTarget.replaceWithText ("old installer");
    // The address is still mServer's, which is refused now that the override is gone.
    const auto download = makeDownload();
    const auto response = download->processBlocking();
    EXPECT_EQ (response.status, Status::PermissionsFailure);
    EXPECT_TRUE (mServer.getRequests().empty());
    EXPECT_EQ (mTarget.loadFileAsString(), "old installer");
    // A refused address says nothing about the network, so no connection status is reported.
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
}

TEST_F (DownloadRequest, ATargetThatCannotBeWrittenFailsWithoutNetworkTraffic)
{
    // The target's folder would have to be made inside a file.
    const auto blocker = mFolder.getChildFile ("blocker");
    blocker.replaceWithText ("a file");
    auto download = makeDownload();
    // Set after initialize(), in place of the fixture's target. strayFiles() is not used here, as
    // it would count the blocker itself.
    download->downloadTarget = blocker.getChildFile ("Tiravo.pkg");

    EXPECT_EQ (download->processBlocking().status, Status::PermissionsFailure);
    EXPECT_TRUE (mServer.getRequests().empty());
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
}

TEST_F (DownloadRequest, AStoppedPoolEndsTheDownloadEarlyWithoutATraceOrAReport)
{
    mTarget.replaceWithText ("old installer");
    // 20,000 bytes in pieces of 500 every 50 ms take about 2 s, so the stop 200 ms after the
    // request arrives falls in the middle of the body.
    auto slow = reply (200, juce::String::repeatedString ("s", 20000));
    slow.dribbleBytes = 500;
    slow.dribbleIntervalMs = 50;
    mServer.queueReplies ({ slow });

    const auto download = makeDownload();
    mPools.processJob (download, {}, {});
    ASSERT_TRUE (mServer.waitForRequests (1));
    juce::Thread::sleep (200);

    mPools.stopAllJobs();

    // Asked without any wait: stopAllJobs() must have ended the job by the time it returns.
    EXPECT_FALSE (mPools.containsJob (download));
    ASSERT_TRUE (download->lastResponse.has_value());
    EXPECT_EQ (download->lastResponse->status, Status::EarlyTermination);
    EXPECT_EQ (mTarget.loadFileAsString(), "old installer");
    EXPECT_EQ (strayFiles(), 0);
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
}

TEST_F (DownloadRequest, ADownloadWhoseInstanceHasGoneNeverReachesIt)
{
    // The instance detached the link as it went; the download, already on its pool thread, goes
    // on to judge its address (one on another host: the instance's settings would decide it).
    QRVLoopbackHttpServer elsewhere;
    // Were this server asked, its 200 would replace the old file, so the checks below would
    // notice.
    elsewhere.setResponse (200, "not an installer");
    GoneInstance gone;
    mTarget.replaceWithText ("old installer");

    QRVDownloadRequest download (&gone);
    download.initialize ("Installer", elsewhere.getBaseAddress() + "/Tiravo.pkg", mTarget);
    // Detached after initialize() and before the run, so the address is judged with no instance to
    // ask.
    download.getOwnerLink()->detach();
    const auto response = download.processBlocking();

    EXPECT_EQ (gone.mReached.load(), 0);
    EXPECT_EQ (response.status, Status::PermissionsFailure);
    EXPECT_TRUE (elsewhere.getRequests().empty());
    EXPECT_EQ (mTarget.loadFileAsString(), "old installer");
}

} // namespace
} // namespace QRVDownloadRequestTest
