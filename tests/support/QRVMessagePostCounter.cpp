#include "support/QRVMessagePostCounter.h"

#include <juce_events/juce_events.h>

#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

// Sanitizer runtimes intercept write and send themselves (ThreadSanitizer draws its
// happens-before edges from them): there the calls are left alone.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define QRV_COUNT_WRITES 0
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define QRV_COUNT_WRITES 0
 #endif
#endif

#if ! defined (QRV_COUNT_WRITES) && defined (__linux__)
 #define QRV_COUNT_WRITES 1
#elif ! defined (QRV_COUNT_WRITES)
 #define QRV_COUNT_WRITES 0
#endif

#define QRV_EXPORTED __attribute__ ((visibility ("default")))

namespace
{
    // Plain thread-local integers in the executable's static TLS: touching them never allocates
    // and never writes.
    thread_local int countingDepth = 0;
    thread_local long writeCount = 0;

    [[maybe_unused]] void _noteWrite() noexcept
    {
        if (countingDepth > 0)
            ++writeCount;
    }
}

#if QRV_COUNT_WRITES
// Each replacement performs the system call directly, so nothing here calls back into itself.
extern "C"
{
    QRV_EXPORTED ssize_t write (int fd, const void* data, size_t size)
    {
        _noteWrite();
        return (ssize_t) syscall (SYS_write, fd, data, size);
    }

    QRV_EXPORTED ssize_t writev (int fd, const struct iovec* vector, int count)
    {
        _noteWrite();
        return (ssize_t) syscall (SYS_writev, fd, vector, count);
    }

    QRV_EXPORTED ssize_t send (int fd, const void* data, size_t size, int flags)
    {
        _noteWrite();
        return (ssize_t) syscall (SYS_sendto, fd, data, size, flags, nullptr, 0);
    }

    QRV_EXPORTED ssize_t sendto (int fd, const void* data, size_t size, int flags, const struct sockaddr* address, socklen_t addressLength)
    {
        _noteWrite();
        return (ssize_t) syscall (SYS_sendto, fd, data, size, flags, address, addressLength);
    }

    QRV_EXPORTED ssize_t sendmsg (int fd, const struct msghdr* message, int flags)
    {
        _noteWrite();
        return (ssize_t) syscall (SYS_sendmsg, fd, message, flags);
    }
}
#endif

//==============================================================================
QRVMessagePostCounter::Scope::Scope() noexcept : mStartCount (writeCount)
{
    ++countingDepth;
}

QRVMessagePostCounter::Scope::~Scope() noexcept
{
    --countingDepth;
}

long QRVMessagePostCounter::Scope::getCount() const noexcept
{
    return writeCount - mStartCount;
}

bool QRVMessagePostCounter::isCountingAvailable()
{
    if (! QRV_COUNT_WRITES)
        return false;

    // Unread wake-ups from earlier posts would keep JUCE from writing for this one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    long counted = 0;
    {
        const Scope scope;
        juce::MessageManager::callAsync ([] {});
        counted = scope.getCount();
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return counted == 1;
}
