#include "support/QRVTestEnvironment.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <juce_events/juce_events.h>
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    void _setOrUnset (const char* name, bool had, const juce::String& value)
    {
        if (had)
            setenv (name, value.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    /** chmod -R u+rwx, folders before what they hold, symbolic links left alone. */
    void _giveBackAccess (const std::string& path)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0 || S_ISLNK (info.st_mode))
            return;

        ::chmod (path.c_str(), (info.st_mode | S_IRWXU) & 07777);
        if (! S_ISDIR (info.st_mode))
            return;

        if (DIR* folder = ::opendir (path.c_str()))
        {
            while (const dirent* entry = ::readdir (folder))
                if (const std::string name (entry->d_name); name != "." && name != "..")
                    _giveBackAccess (path + "/" + name);
            ::closedir (folder);
        }
    }
}

QRVScopedEnvironmentVariable::QRVScopedEnvironmentVariable (const char* name, const juce::String& value)
    : mName (name), mHad (std::getenv (name) != nullptr), mOld (mHad ? juce::String::fromUTF8 (std::getenv (name)) : juce::String())
{
    setenv (name, value.toRawUTF8(), 1);
}

QRVScopedEnvironmentVariable::~QRVScopedEnvironmentVariable()
{
    _setOrUnset (mName, mHad, mOld);
}

QRVTemporaryDataHome::QRVTemporaryDataHome()
{
    // mkdtemp picks and creates the folder in one step, so test processes running side by side can
    // never share (and delete) each other's folder.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("tiravo-test-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder for the test");
    mRoot = juce::File (pattern);
    getDataHome().createDirectory();

    // The jobs of earlier tests' instances read the environment.
    qrvWaitForDepartedInstancesJobs();
    if (const char* old = std::getenv ("XDG_DATA_HOME"))
    {
        mHadDataHome = true;
        mOldDataHome = old;
    }
    if (const char* old = std::getenv ("HOME"))
    {
        mHadHome = true;
        mOldHome = old;
    }
    setenv ("XDG_DATA_HOME", getDataHome().getFullPathName().toRawUTF8(), 1);
    setenv ("HOME", mRoot.getFullPathName().toRawUTF8(), 1);
}

QRVTemporaryDataHome::~QRVTemporaryDataHome()
{
    // The jobs of this test's instances read the environment, and write into the folder removed
    // below.
    qrvWaitForDepartedInstancesJobs();
    _setOrUnset ("XDG_DATA_HOME", mHadDataHome, mOldDataHome);
    _setOrUnset ("HOME", mHadHome, mOldHome);
    // Give back write access that a permission test may have taken away, then remove everything.
    // In this process: a child forked from it builds its arguments before it runs the command,
    // and under the sanitizers that can hang for good on an allocator lock that another thread
    // held at the fork.
    // The removal goes by the bytes of each name, not JUCE's listing: a test may leave a name
    // behind that no juce::String can hold.
    const auto root = mRoot.getFullPathName().toStdString();
    _giveBackAccess (root);
    std::error_code ignored;
    std::filesystem::remove_all (root, ignored);
}

bool qrvRunMessageLoopUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return predicate();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void qrvRunMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool qrvRunThisThreadAtRealtimePriority()
{
    sched_param parameters {};
    parameters.sched_priority = sched_get_priority_min (SCHED_FIFO);
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
}

bool qrvIsRunningAsRoot()
{
    return geteuid() == 0;
}

int qrvCountProcessThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

int qrvRunInChildProcess (const std::function<int()>& body)
{
    return qrvFinishChildProcess (qrvStartChildProcess (body));
}

int qrvStartChildProcess (const std::function<int()>& body)
{
    std::fflush (nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit (body() & 0xff);
    return child < 0 ? -1 : (int) child;
}

int qrvFinishChildProcess (int child)
{
    if (child < 0)
        return -1;

    int status = 0;
    for (int waited = 0; waited < qrvHangGuardMs; waited += 10)
    {
        if (waitpid (child, &status, WNOHANG) == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        usleep (10000);
    }
    kill (child, SIGKILL);
    waitpid (child, &status, 0);
    return -1;
}

void qrvLimitFileSizes (long bytes)
{
    std::signal (SIGXFSZ, SIG_IGN);
    const rlimit limit { (rlim_t) bytes, (rlim_t) bytes };
    setrlimit (RLIMIT_FSIZE, &limit);
}

bool qrvLimitAddressSpaceGrowth (long bytes)
{
    // The first field of statm is the address space's size in pages.
    long pages = 0;
    if (std::FILE* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose (statm);
    }

    rlimit limit {};
    if (pages <= 0 || getrlimit (RLIMIT_AS, &limit) != 0)
        return false;

    limit.rlim_cur = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + (rlim_t) bytes;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    return setrlimit (RLIMIT_AS, &limit) == 0;
}
