#include "foundation/Broadcaster.h"

#include "foundation/Singleton.h"
#include "foundation/Threads.h"

#include <algorithm>

#if JUCE_LINUX
    #include <sys/timerfd.h>
    #include <unistd.h>
#endif

namespace Kelvra::Events
{
namespace
{
    const CallbackFunc doNothing {};

    /** The shared timer while it exists, for what reaches it without the singleton. */
    std::atomic<SharedTimer*> sharedTimer { nullptr };
    /** Set by another thread that wants the 10 ms ticks back (see SharedTimer::wakeFromAnyThread). */
    std::atomic<bool> wakeRequested { false };

    bool isSharedTimers (const Broadcaster& broadcaster)
    {
        const auto* timer = sharedTimer.load (std::memory_order_acquire);
        return timer != nullptr && &timer->broadcaster == &broadcaster;
    }
}

//==============================================================================
Broadcaster::~Broadcaster()
{
    const juce::ScopedLock sl (lock);

    for (auto*& slot : attached)
        if (slot != nullptr)
            clearListener (slot);

    for (auto*& slot : pending)
        if (slot != nullptr)
            clearListener (slot);

    attached.clear();
    pending.clear();
}

void Broadcaster::add (Listener& listener)
{
    // A listener belongs to one broadcaster at a time: leave the previous one first.
    if (listener.attachedTo != nullptr && listener.attachedTo != this)
    {
        const auto previous = listener.remover;
        previous();
    }

    const juce::ScopedLock sl (lock);
    listener.attachedTo = this;
    listener.remover = CallbackFunc { [this, &listener] { detach (listener); } };
    pending.push_back (&listener);

    // A new listener on the shared timer may want fast ticks.
    if (isSharedTimers (*this))
        SharedTimer::wakeFromAnyThread();
}

void Broadcaster::detach (Listener& listener)
{
    const juce::ScopedLock sl (lock);

    for (auto*& slot : attached)
    {
        if (slot == &listener)
        {
            listener.remover = doNothing;
            listener.callback = doNothing;
            listener.attachedTo = nullptr;
            slot = nullptr;
        }
    }

    pending.erase (std::remove (pending.begin(), pending.end(), &listener), pending.end());

    if (listener.attachedTo == this)
    {
        listener.remover = doNothing;
        listener.attachedTo = nullptr;
    }
}

void Broadcaster::applyPending()
{
    const juce::ScopedLock sl (lock);
    applyPendingLocked();
}

void Broadcaster::applyPendingLocked()
{
    // While an outer broadcast walks `attached` by index, slots must keep their places: empty
    // slots are removed only once no walk is running, new listeners are appended behind the
    // range the walk covers.
    if (walking == 0)
        attached.erase (std::remove (attached.begin(), attached.end(), nullptr), attached.end());

    for (auto* listener : pending)
        if (std::find (attached.begin(), attached.end(), listener) == attached.end())
            attached.push_back (listener);

    pending.clear();
}

void Broadcaster::broadcast()
{
    // Any broadcast but the shared timer's own tells of a change: fast ticks follow it.
    if (! isSharedTimers (*this))
        SharedTimer::wakeFromAnyThread();

    const juce::ScopedLock sl (lock);

    if (attached.empty() && pending.empty())
        return;

    applyPendingLocked();

    ++walking;
    const auto end = attached.size();

    for (size_t i = 0; i < end; ++i)
    {
        if (auto* listener = attached[i])
        {
            // A copy: the callback may destroy its own listener while it runs.
            const auto callback = listener->callback;
            callback();
        }
    }

    --walking;
    applyPendingLocked();
}

int Broadcaster::getNumListeners() const
{
    const juce::ScopedLock sl (lock);
    return (int) (std::count_if (attached.begin(), attached.end(), [] (auto* l) { return l != nullptr; })
                  + (long) pending.size());
}

//==============================================================================
Listener::~Listener()
{
    const auto detachFromOwner = remover;
    detachFromOwner();
    callback = doNothing;
}

void clearListener (Listener*& slot)
{
    if (slot == nullptr)
        return;

    slot->remover = doNothing;
    slot->callback = doNothing;
    slot->attachedTo = nullptr;
    slot = nullptr;
}

//==============================================================================
// The shared timer is one of a kind (a singleton), so what it needs beyond JUCE's timer lives here.
namespace
{
    /** On Linux, made while a message loop exists, the shared timer is a timer file that the
        message loop polls with its own: each tick costs the message thread one wake and one
        read, and no timer thread wakes to post it. Otherwise it is a JUCE timer. */
    int timerFile = -1;
    /** A tick never runs inside another: a message loop run from a tick's callback skips the
        ticks meanwhile, as it would with a JUCE timer. */
    bool ticking = false;
} // namespace

SharedTimer::SharedTimer()
{
#if JUCE_LINUX
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        timerFile = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);

        itimerspec period {};
        period.it_interval.tv_nsec = periodMs * 1000000L;
        period.it_value = period.it_interval;

        if (timerFile >= 0 && timerfd_settime (timerFile, 0, &period, nullptr) == 0)
        {
            juce::LinuxEventLoop::registerFdCallback (timerFile, [this] (int file) {
                uint64_t expired = 0;
                [[maybe_unused]] const auto bytes = ::read (file, &expired, sizeof (expired));
                tick();
            });
            sharedTimer.store (this, std::memory_order_release);
            return;
        }

        if (timerFile >= 0)
            ::close (timerFile);

        timerFile = -1;
    }
#endif

    startTimer (periodMs);
    sharedTimer.store (this, std::memory_order_release);
}

SharedTimer::~SharedTimer()
{
    sharedTimer.store (nullptr, std::memory_order_release);

#if JUCE_LINUX
    if (timerFile >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (timerFile);
        ::close (timerFile);
        timerFile = -1;
        return;
    }
#endif

    stopTimer();
}

void SharedTimer::timerCallback()
{
    tick();
}

void SharedTimer::tick()
{
    if (ticking)
        return;

    const juce::ScopedValueSetter<bool> inside (ticking, true);
    periodsThisTick = pace == Pace::rest ? restingPeriods : 1;
    broadcaster.broadcast();

    // After the listeners: what they found moving has woken the timer already.
    const auto allowed = wakeRequested.exchange (false, std::memory_order_acq_rel) ? Pace::fast : slowestAllowedPace();

    if (allowed == Pace::fast)
    {
        wake();
        return;
    }

    if (pace != Pace::rest && ++quietTicks >= quietTicksBeforeResting)
        setPace (Pace::rest);
}

SharedTimer::Pace SharedTimer::slowestAllowedPace() const
{
    if (gates.empty() || Threads::getNumUnfinishedPoolJobs() > 0)
        return Pace::fast;

    auto slowest = Pace::rest;

    for (const auto* gate : gates)
        slowest = std::min (slowest, gate->slowestPace());

    return slowest;
}

void SharedTimer::wake()
{
    quietTicks = 0;

    if (pace != Pace::fast)
        setPace (Pace::fast);
}

void SharedTimer::wakeFromAnyThread() noexcept
{
    auto* timer = sharedTimer.load (std::memory_order_acquire);

    if (timer == nullptr)
        return;

    if (Threads::isMessageThread())
        timer->wake();
    else
        wakeRequested.store (true, std::memory_order_release);
}

void SharedTimer::setPace (Pace newPace)
{
    pace = newPace;
    const auto ms = pace == Pace::rest ? restingPeriodMs : periodMs;

#if JUCE_LINUX
    if (timerFile >= 0)
    {
        // The next tick one period from now.
        itimerspec period {};
        period.it_interval.tv_sec = ms / 1000;
        period.it_interval.tv_nsec = (ms % 1000) * 1000000L;
        period.it_value = period.it_interval;
        timerfd_settime (timerFile, 0, &period, nullptr);
        return;
    }
#endif

    startTimer (ms);
}

SharedTimer::RestGate::RestGate (std::function<Pace()> slowestPaceNow)
    : slowestPace (std::move (slowestPaceNow))
{
    Singleton::get<SharedTimer>().gates.push_back (this);
}

SharedTimer::RestGate::~RestGate()
{
    if (auto* timer = sharedTimer.load (std::memory_order_acquire))
    {
        auto& gates = timer->gates;
        gates.erase (std::remove (gates.begin(), gates.end(), this), gates.end());
    }
}

//==============================================================================
TimerCallback::TimerCallback (const CallbackFunc& cb, bool callNow)
    : callback (cb)
{
    if (callNow)
        callback();
}

TimerCallback::~TimerCallback()
{
    stopTimer();
}

void TimerCallback::timerCallback()
{
    callback();
}

//==============================================================================
UpdateTimer::UpdateTimer (const CallbackFunc& cb)
    : callback (cb),
      timer (Singleton::get<SharedTimer>(), CallbackFunc { [this] { tick(); } }, false)
{
}

void UpdateTimer::tick()
{
    const auto now = requests.load (std::memory_order_relaxed);

    if (now != handled)
    {
        handled = now;
        SharedTimer::wakeFromAnyThread();
        callback();
    }
}
} // namespace Kelvra::Events
