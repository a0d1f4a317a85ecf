#include "services/requests/QRVCurlLibrary.h"
#include "services/requests/QRVHttpTransfer.h"
#include "support/QRVTestEnvironment.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

// A name server that never answers holds a host-name lookup for its whole time-out. The lookup
// runs on libcurl's resolver thread; a transfer cancelled, or past its deadline, must not wait
// for it. The name server is staged in a child process with a network and a mount namespace of
// its own (root only).

namespace QRVHttpTransferTest
{
namespace
{

namespace
{
    /** The child's exit codes besides how long the transfer took to end, in tenths of a second (0 to 200). */
    constexpr int notStaged = 255;
    constexpr int noLookup = 254;
    /** The transfer ended otherwise than expected. */
    constexpr int unexpectedOutcome = 253;

    /** What the silent name server makes each lookup wait: 5 s for each of 2 attempts. */
    constexpr const char* silentResolverConf = "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";

    /** Brings up the loopback interface of the calling process's (fresh) network namespace. */
    bool bringLoopbackUp()
    {
        const int control = socket (AF_INET, SOCK_DGRAM, 0);
        if (control < 0)
            return false;

        ifreq request {};
        std::strncpy (request.ifr_name, "lo", IFNAMSIZ - 1);
        bool up = ioctl (control, SIOCGIFFLAGS, &request) == 0;
        request.ifr_flags |= IFF_UP;
        up = up && ioctl (control, SIOCSIFFLAGS, &request) == 0;
        close (control);
        return up;
    }

    /** In the calling (child) process only: its own network, with a UDP socket on 127.0.0.1:53 that
        takes queries and never answers, named as the only name server by the given resolver
        configuration, laid over /etc/resolv.conf in its own mount namespace. Returns the socket,
        or -1 when the namespaces cannot be made. */
    int stageSilentNameServer (const juce::File& resolverConf)
    {
        if (unshare (CLONE_NEWNS | CLONE_NEWNET) != 0
            || mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount (resolverConf.getFullPathName().toRawUTF8(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0
            || ! bringLoopbackUp())
            return -1;

        const int server = socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons (53);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        if (server < 0 || bind (server, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            return -1;
        return server;
    }

    /** Blocks until the name server receives a query: the lookup is then under way. */
    bool waitForQuery (int server)
    {
        pollfd waiting { server, POLLIN, 0 };
        if (poll (&waiting, 1, qrvHangGuardMs / 2) != 1)
            return false;

        char query[512];
        return recv (server, query, sizeof (query), 0) > 0;
    }
}

TEST (QRVHttpTransfer, EndsWithoutWaitingForALookupThatANameServerHolds)
{
    if (! qrvIsRunningAsRoot())
        GTEST_SKIP() << "staging a silent name server needs root (network and mount namespaces)";
    if (QRVCurlLibrary::functions() == nullptr)
        GTEST_SKIP() << "no libcurl here";

    juce::TemporaryFile resolverConf (".conf");
    ASSERT_TRUE (resolverConf.getFile().replaceWithText (silentResolverConf));

    using Outcome = QRVHttpTransfer::Outcome;
    struct Case { const char* ending; bool cancel; double deadlineMs; Outcome expected; };
    for (const auto& c : { Case { "a cancel", true, 30000.0, Outcome::cancelled },
                           Case { "its deadline", false, 1000.0, Outcome::timedOut } })
    {
        SCOPED_TRACE (c.ending);
        const int result = qrvRunInChildProcess ([&]
        {
            const int server = stageSilentNameServer (resolverConf.getFile());
            if (server < 0)
                return notStaged;

            QRVHttpTransfer transfer;
            QRVHttpTransfer::Exchange exchange;
            exchange.address = "http://backend.tiravo.test/api/v1/health";
            // The lookup is ended by the cancel or the deadline, not by the connection's time-out.
            exchange.connectionTimeoutMs = 30000;
            exchange.deadline = juce::Time::getMillisecondCounterHiRes() + c.deadlineMs;

            auto outcome = Outcome::complete;
            std::thread runner ([&] { outcome = transfer.run (exchange, {}, {}); });

            // Cancelled once the lookup is under way; otherwise timed from the deadline.
            auto start = exchange.deadline;
            if (c.cancel)
            {
                if (! waitForQuery (server))
                {
                    transfer.cancel();
                    runner.join();
                    return noLookup;
                }
                start = juce::Time::getMillisecondCounterHiRes();
                transfer.cancel();
            }
            runner.join();
            const auto tenths = (int) ((juce::Time::getMillisecondCounterHiRes() - start) / 100.0);

            if (outcome != c.expected)
                return unexpectedOutcome;
            return juce::jlimit (0, 200, tenths);
        });

        if (result == notStaged)
            GTEST_SKIP() << "network and mount namespaces cannot be made here";
        // Where host names are looked up other than through resolv.conf (a resolver service of
        // the system's), the silent name server is never asked.
        if (result == noLookup)
            GTEST_SKIP() << "host names are not looked up through /etc/resolv.conf here";

        ASSERT_NE (result, -1) << "the child died or hung";
        ASSERT_NE (result, unexpectedOutcome) << "the transfer did not end as expected";
        // The lookup itself waits 10 s for the silent name server; a transfer that waits for it
        // ends 9-10 s late, one that does not within milliseconds. Half the lookup's time tells
        // them apart on a loaded machine too.
        EXPECT_LT (result, 50) << "the transfer ended " << result / 10.0 << " s after " << c.ending;
    }
}

} // namespace
} // namespace QRVHttpTransferTest
