#include "support/QRVTestEnvironment.h"

#include <cstdlib>
#include <juce_events/juce_events.h>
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
    mRoot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("tiravo-test", "", false);
    mRoot.createDirectory();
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

bool qrvIsRunningAsRoot()
{
    return geteuid() == 0;
}
