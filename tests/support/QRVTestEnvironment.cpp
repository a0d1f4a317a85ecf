#include "support/QRVTestEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <juce_events/juce_events.h>
#include <pthread.h>
#include <sched.h>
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
    _setOrUnset ("XDG_DATA_HOME", mHadDataHome, mOldDataHome);
    _setOrUnset ("HOME", mHadHome, mOldHome);
    // Give back write access that a permission test may have taken away, then remove everything.
    juce::ChildProcess chmod;
    chmod.start (juce::StringArray { "chmod", "-R", "u+rwx", mRoot.getFullPathName() });
    chmod.waitForProcessToFinish (10000);
    mRoot.deleteRecursively();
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
