/*
 * Starts a program from an argument list and polls it until it exits or the time runs out. The
 * spawn settings live in a scoped object, which has to last only until the child is started. A
 * child that ends in time is reaped by the polling loop, and one that does not is handed to a
 * detached thread, so a slow program leaves no zombie behind.
 */
#include "platform/QRVProcessLaunchHelpers.h"

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
    /** posix_spawn's attributes and file actions, released however the spawn ends. */
    class SpawnSetup
    {
    public:
        SpawnSetup()
        {
            posix_spawnattr_init (&mAttributes);
            posix_spawn_file_actions_init (&mActions);

            // A session of its own: the launched program outlives us and ignores our terminal.
            posix_spawnattr_setflags (&mAttributes, POSIX_SPAWN_SETSID);
            posix_spawn_file_actions_addopen (&mActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen (&mActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen (&mActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }

        ~SpawnSetup()
        {
            posix_spawn_file_actions_destroy (&mActions);
            posix_spawnattr_destroy (&mAttributes);
        }

        SpawnSetup (const SpawnSetup&) = delete;
        SpawnSetup& operator= (const SpawnSetup&) = delete;

        // Returns the child's process id, or -1 when it could not be started. The argv entries
        // point into the caller's strings, which must stay unchanged during the call. The list
        // must not be empty, since argv[0] names the program.
        pid_t spawn (const std::vector<std::string>& arguments)
        {
            std::vector<char*> argv;
            argv.reserve (arguments.size() + 1);
            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));
            argv.push_back (nullptr);

            pid_t pid = -1;
            if (posix_spawnp (&pid, argv[0], &mActions, &mAttributes, argv.data(), environ) != 0)
                return -1;
            return pid;
        }

    private:
        posix_spawnattr_t mAttributes;
        posix_spawn_file_actions_t mActions;
    };
}

bool QRVProcessLaunchHelpers::launchAndConfirm (const std::vector<std::string>& arguments, int timeoutMs)
{
    if (arguments.empty() || arguments.front().empty())
        return false;

    SpawnSetup setup;
    const pid_t pid = setup.spawn (arguments);
    if (pid <= 0)
        return false;

    // The steady clock keeps changes to the system time from stretching or shortening the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        int status = 0;
        // WNOHANG returns 0 at once while the child runs, so the deadline below gets checked. The
        // child is polled before that check, so even a timeout of 0 looks at it once.
        const pid_t finished = waitpid (pid, &status, WNOHANG);
        if (finished == pid)
            return WIFEXITED (status) && WEXITSTATUS (status) == 0;
        // Without an exit status, success cannot be confirmed.
        if (finished < 0)
            return false;

        if (std::chrono::steady_clock::now() >= deadline)
        {
            // Still running: it started, and it is reaped whenever it ends.
            std::thread ([pid]
            {
                int ignored = 0;
                waitpid (pid, &ignored, 0);
            }).detach();
            return true;
        }

        // A short pause keeps the loop from using a whole core, at the cost of noticing an exit a
        // few milliseconds late.
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
