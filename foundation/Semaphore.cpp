/*
 * Pairs an atomic count with a system semaphore, so that a thread enters the system only to sleep
 * or to wake another. Native starts at zero and remembers a post that arrives before its waiter
 * has gone to sleep, so that wake-up is not lost.
 */
#include "foundation/Semaphore.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include <windows.h>
#elif JUCE_MAC || JUCE_IOS
 #include <dispatch/dispatch.h>
#else
 #include <cerrno>
 #include <semaphore.h>
#endif

namespace Kelvra::Threads
{
#if JUCE_WINDOWS
struct Semaphore::Native
{
    Native() : handle (CreateSemaphoreW (nullptr, 0, MAXLONG, nullptr)) {}
    ~Native() { CloseHandle (handle); }
    void post() noexcept { ReleaseSemaphore (handle, 1, nullptr); }
    void wait() noexcept { WaitForSingleObject (handle, INFINITE); }
    HANDLE handle;
};
#elif JUCE_MAC || JUCE_IOS
struct Semaphore::Native
{
    Native() : handle (dispatch_semaphore_create (0)) {}
    ~Native() { dispatch_release (handle); }
    void post() noexcept { dispatch_semaphore_signal (handle); }
    void wait() noexcept { dispatch_semaphore_wait (handle, DISPATCH_TIME_FOREVER); }
    dispatch_semaphore_t handle;
};
#else
struct Semaphore::Native
{
    Native() { sem_init (&handle, 0, 0); }
    ~Native() { sem_destroy (&handle); }
    // sem_post is async-signal-safe: an atomic increment plus a futex wake, never a lock.
    void post() noexcept { sem_post (&handle); }
    void wait() noexcept
    {
        // An interrupted sem_wait has taken no post, so it must start again.
        while (sem_wait (&handle) != 0 && errno == EINTR)
        {
        }
    }
    sem_t handle;
};
#endif

Semaphore::Semaphore() : native (std::make_unique<Native>()) {}

// Defined here because unique_ptr needs the complete Native to delete it.
Semaphore::~Semaphore() = default;

void Semaphore::signal() noexcept
{
    // fetch_add returns the old count: from -2 one of two waiters is posted, from 0 the signal is
    // only counted.
    if (count.fetch_add (1, std::memory_order_release) < 0)
        native->post();
}

void Semaphore::wait() noexcept
{
    // From 1 this returns at once; from 0 the count becomes -1 and the thread sleeps until a post.
    if (count.fetch_sub (1, std::memory_order_acquire) <= 0)
        native->wait();
}
} // namespace Kelvra::Threads
