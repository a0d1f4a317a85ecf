#include "services/updates/QRVUpdateTestFixture.h"

#include "services/updates/QRVUpdateCheckRecord.h"

// What the update check leaves behind for the bell's card: the time of the last check that got a
// usable answer and of the last one that did not, written on the message thread into the
// machine-wide settings file; a stopped check records nothing.

namespace QRVUpdateCheckRecordTest
{
namespace
{

class UpdateCheckRecord : public QRVUpdateTest
{
protected:
    QRVUpdateCheckRecord::State record() { return QRVUpdateCheckRecord::read (&mLocator); }
};

TEST_F (UpdateCheckRecord, AnAnsweredCheckIsASuccessAndEveryOtherEndAFailure)
{
    EXPECT_TRUE (record().neverChecked());

    const auto before = juce::Time::getCurrentTime();
    serveVersion ("1.4.0", "Nothing new");
    runCheck();
    ASSERT_TRUE (record().lastSuccess.has_value());
    EXPECT_GE (record().lastSuccess->toMilliseconds(), before.toMilliseconds());
    EXPECT_FALSE (record().lastCheckFailed());
    EXPECT_EQ (savedSetting (QRVUpdateCheckRecord::LAST_SUCCESS), juce::String (record().lastSuccess->toMilliseconds()));
    const auto success = *record().lastSuccess;

    struct Case { bool reachable; int code; const char* body; };
    for (const auto& c : { Case { false, 0, "" }, Case { true, 503, "maintenance" }, Case { true, 200, "not json" },
                           Case { true, 200, R"({"version":5})" } })
    {
        QRVBackendHelpers::setHostOverride (c.reachable ? mServer.getBaseAddress() : unreachableAddress);
        QRVLoopbackHttpServer::Reply reply;
        reply.statusCode = c.code;
        reply.body = c.body;
        mServer.setRoute (versionPath, reply);

        mSettings.getGlobalValueTree().removeProperty (QRVUpdateCheckRecord::LAST_FAILURE, nullptr);
        runCheck();
        EXPECT_TRUE (record().lastCheckFailed()) << c.code << " " << c.body;
        EXPECT_EQ (record().lastSuccess, success) << "the last success is kept";
    }
    EXPECT_EQ (mWritesOffTheMessageThread, 0);

    // Answered again: up to date once more.
    QRVBackendHelpers::setHostOverride (mServer.getBaseAddress());
    serveVersion ("1.4.0", "Nothing new");
    juce::Thread::sleep (2);
    runCheck();
    EXPECT_FALSE (record().lastCheckFailed());
}

TEST_F (UpdateCheckRecord, AStoppedCheckRecordsNothing)
{
    mServer.setStalling (true);
    auto job = std::make_shared<QRVCheckForUpdateJob> (&mLocator);
    mPools.processJob (job, {}, {});
    ASSERT_TRUE (mServer.waitForRequests (1));
    mPools.removeJobs (0, { job }, 5000);
    qrvRunMessageLoopFor (50);

    EXPECT_TRUE (record().neverChecked());
}

TEST_F (UpdateCheckRecord, StoredValuesThatAreNoTimesCountAsAbsent)
{
    for (const auto& value : { juce::var ("soon"), juce::var (-5), juce::var (0), juce::var (juce::Array<juce::var> { 1 }) })
    {
        mSettings.setSetting (QRVUpdateCheckRecord::LAST_SUCCESS, value);
        mSettings.setSetting (QRVUpdateCheckRecord::LAST_FAILURE, value);
        EXPECT_TRUE (record().neverChecked()) << value.toString();
    }

    // As the settings file gives it back after a reload: text.
    mSettings.setSetting (QRVUpdateCheckRecord::LAST_FAILURE, "1796000000000");
    ASSERT_TRUE (record().lastFailure.has_value());
    EXPECT_EQ (record().lastFailure->toMilliseconds(), 1796000000000);
    EXPECT_TRUE (record().lastCheckFailed());
}

} // namespace
} // namespace QRVUpdateCheckRecordTest
