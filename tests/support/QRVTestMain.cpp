#include "definitions/QRVBackendDefines.h"

#include <cstdlib>
#include <gtest/gtest.h>

#if defined (__SANITIZE_ADDRESS__)
 #include <dlfcn.h>
#endif
#include <juce_events/juce_events.h>

// One main for every test executable: the JUCE runtime (message manager on this thread) lives for
// the whole run, as it does in a host.
int main (int argc, char** argv)
{
    // Tests never reach the maker's backend: every request of every instance (the plug-in loaded by
    // a host test included) goes to a loopback port where nothing listens, and fails at once. Tests
    // that need answers serve them on loopback themselves (QRVLoopbackHttpServer).
    setenv (QRVBackendDefines::HOST_OVERRIDE_VARIABLE, "http://127.0.0.1:9", 1);

   #if defined (__SANITIZE_ADDRESS__)
    // Mesa's software driver, which libGL loads for an OpenGL editor, keeps its state for the X
    // connection until that closes at exit and is unloaded then, before the leak check at exit
    // runs: loaded here once more and never unloaded, the check can name it (lsan.supp).
    dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
   #endif

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
