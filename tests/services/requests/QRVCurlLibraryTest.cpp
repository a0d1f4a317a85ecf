#include "services/requests/QRVCurlLibrary.h"
#include "support/QRVTestEnvironment.h"

#include <juce_core/juce_core.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// At the end of a process the pools stop their threads, which may still be in a transfer, from
// a handler registered before libcurl was loaded: one that OpenSSL registered while loading would
// run first and clean up under them. A child process (this test program, running only the child's
// test) loads libcurl and ends; a handler it registered before shows whether OpenSSL still stands
// by then.

namespace QRVCurlLibraryTest
{
namespace
{

namespace
{
    constexpr const char* childTest = "QRVCurlLibraryChild.DISABLED_LoadsTheLibraryAndEnds";
    /** The child's exit code when OpenSSL was cleaned up before its handler ran. */
    constexpr int cleanedUpEarly = 3;

    using InitCrypto = int (*) (std::uint64_t options, const void* settings);

    /** OpenSSL's initialisation, where the loaded libcurl uses OpenSSL; null otherwise. */
    InitCrypto openSslInit()
    {
        void* curl = dlopen ("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
        return curl != nullptr ? reinterpret_cast<InitCrypto> (dlsym (curl, "OPENSSL_init_crypto")) : nullptr;
    }

    /** Runs after every handler registered later. OpenSSL refuses to start again once cleaned up. */
    void endUnlessOpenSslStillStands()
    {
        if (auto* init = openSslInit(); init != nullptr && init (0, nullptr) == 0)
            _exit (cleanedUpEarly);
    }
}

// Only as the child of the test below (it is disabled in ordinary runs).
TEST (QRVCurlLibraryChild, DISABLED_LoadsTheLibraryAndEnds)
{
    std::atexit (endUnlessOpenSslStillStands);
    ASSERT_NE (QRVCurlLibrary::functions(), nullptr);
}

TEST (QRVCurlLibrary, OpenSslOutlastsWhatEndsAtTheEndOfTheProcess)
{
    if (QRVCurlLibrary::functions() == nullptr || openSslInit() == nullptr)
        GTEST_SKIP() << "no libcurl built on OpenSSL here";

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                  juce::String ("--gtest_filter=") + childTest, "--gtest_also_run_disabled_tests" },
                              0));
    ASSERT_TRUE (child.waitForProcessToFinish (qrvHangGuardMs));
    EXPECT_NE (child.getExitCode(), (juce::uint32) cleanedUpEarly) << "OpenSSL cleaned up before the handlers registered ahead of it";
    EXPECT_EQ (child.getExitCode(), 0u);
}

} // namespace
} // namespace QRVCurlLibraryTest
