#include "support/QRVForkCount.h"

#include <atomic>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    std::atomic<int> forks { 0 };
}

int qrvForksMade()
{
    return forks.load();
}

bool qrvHasChildLeft()
{
    // Without children waitid fails (ECHILD); with any, running or ended, it succeeds, and
    // WNOWAIT leaves an ended one as it is.
    siginfo_t info {};
    return waitid (P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// Every fork of the program is counted, then made as the C library (or a sanitizer's runtime,
// which stands before it) makes it.
extern "C" pid_t fork() noexcept
{
    forks.fetch_add (1);
    using Fork = pid_t (*)();
    static const auto realFork = reinterpret_cast<Fork> (dlsym (RTLD_NEXT, "fork"));
    return realFork();
}
