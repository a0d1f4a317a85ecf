#pragma once

#include <functional>
#include <juce_core/juce_core.h>

/** Points XDG_DATA_HOME and HOME at a fresh temporary folder for the lifetime of the object, so that
    every test works on real files without touching the user's own folders. */
class QRVTemporaryDataHome
{
public:
    QRVTemporaryDataHome();
    ~QRVTemporaryDataHome();

    const juce::File& getRoot() const { return mRoot; }
    /** The folder that XDG_DATA_HOME names ("<root>/data"). */
    juce::File getDataHome() const { return mRoot.getChildFile ("data"); }

private:
    juce::File mRoot;
    juce::String mOldDataHome, mOldHome;
    bool mHadDataHome = false, mHadHome = false;
};

/** Sets an environment variable for the lifetime of the object, then puts back what was there (or
    nothing). Environment changes follow the rule of qrvWaitForDepartedInstancesJobs. */
class QRVScopedEnvironmentVariable
{
public:
    QRVScopedEnvironmentVariable (const char* name, const juce::String& value);
    ~QRVScopedEnvironmentVariable();

    QRVScopedEnvironmentVariable (const QRVScopedEnvironmentVariable&) = delete;
    QRVScopedEnvironmentVariable& operator= (const QRVScopedEnvironmentVariable&) = delete;

private:
    const char* mName;
    const bool mHad;
    const juce::String mOld;
};

/** Waits until the jobs that departed instances left running on the process's pools (an update
    check waiting for its turn, a request) have ended. They read the environment (the data home,
    the backend's address), and setenv may move the environment's table while another thread walks
    it: a test changes the environment only after this, or before its first instance. The jobs were
    asked to stop when their instance went, and do not wait for the message thread then. Defined
    apart from the rest (QRVDepartedInstancesJobs.cpp), since an executable that links none of our
    libraries has no pools to wait for. */
void qrvWaitForDepartedInstancesJobs();

/** A deadline for a wait on a condition that comes in its own time (a window painted, a message
    handled, a job run), so long that a loaded machine never reaches it: it only ends a wait that
    would otherwise hang. */
constexpr int qrvHangGuardMs = 60000;

/** Runs the message loop of this thread until the predicate holds or the timeout passes.
    Returns whether the predicate held. */
bool qrvRunMessageLoopUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);

/** Runs the message loop of this thread for the given time. */
void qrvRunMessageLoopFor (int milliseconds);

/** Raises the calling thread to real-time scheduling (SCHED_FIFO, the lowest such priority), as a
    host runs its audio thread: however loaded the machine, the thread runs when it wakes rather
    than after other processes' time slices. Returns whether the system allowed it (root or an
    rtprio limit); the thread keeps its priority otherwise. */
bool qrvRunThisThreadAtRealtimePriority();

/** True when the tests run as root, for whom permission bits do not stop file access. */
bool qrvIsRunningAsRoot();

/** The threads this process has now (the entries of /proc/self/task). */
int qrvCountProcessThreads();

/** Runs the body in a forked child process and gives what it returned (0 to 255) as the child's
    exit code; -1 when the child died of a signal or had to be ended after qrvHangGuardMs. The
    child leaves with _exit: no destructor, handler or leak check of this process runs in it. */
int qrvRunInChildProcess (const std::function<int()>& body);

/** Starts the body in a forked child process, as qrvRunInChildProcess does, but returns at once
    with the child's process id (or -1), so that this process goes on meanwhile: another process
    beside this one. qrvFinishChildProcess gives its exit code. */
int qrvStartChildProcess (const std::function<int()>& body);

/** Waits for a child of qrvStartChildProcess and gives what its body returned (0 to 255); -1 when
    it died of a signal, could not be started, or had to be ended after qrvHangGuardMs. */
int qrvFinishChildProcess (int child);

/** From now on no file of the calling process may grow beyond the bytes (RLIMIT_FSIZE), as on a
    full disk: a write that would is cut short, or fails with EFBIG, rather than ending the process.
    The limit holds for the whole process: for a child of qrvRunInChildProcess. */
void qrvLimitFileSizes (long bytes);

/** From now on the calling process's address space may grow by no more than the bytes beyond what
    it spans now (RLIMIT_AS), as on a machine short of memory: a larger allocation fails, as
    malloc's null or std::bad_alloc. The limit holds for the whole process: for a child of
    qrvRunInChildProcess. Returns whether it was set. */
bool qrvLimitAddressSpaceGrowth (long bytes);
