#include "support/QRVForkCount.h"

#include <atomic>
#include <cerrno>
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
    errno = 0;
    return waitpid (-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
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
