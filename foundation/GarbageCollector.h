#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"

#include <memory>
#include <utility>
#include <vector>

namespace Kelvra::Events
{
/** Something that holds references to a shared object. */
struct RefCountBase
{
    virtual ~RefCountBase() = default;
    virtual int getReferenceCount() const = 0;
};

/** The collector's own reference to an object that the audio thread uses. */
template <typename T>
struct RefCountedHolder : RefCountBase
{
    explicit RefCountedHolder (std::shared_ptr<T> objectToHold) : object (std::move (objectToHold)) {}

    int getReferenceCount() const override { return object == nullptr ? 0 : (int) object.use_count(); }

    std::shared_ptr<T> object;
};

/** Keeps one extra reference to every object shared with the audio thread, so that the last
    release, and the object's destruction, always happen on the message thread: a sweep every
    50 ms (every fifth 10 ms period of the shared timer: a slower tick stands for several) frees
    the objects nobody else refers to any more. */
class GarbageCollector
{
public:
    GarbageCollector();
    ~GarbageCollector();

    static constexpr int sweepPeriodMs = 50;
    static constexpr int sweepPeriodTicks = sweepPeriodMs / SharedTimer::periodMs;

    /** Any thread but the audio thread: keeps a reference to `object` until nothing else holds one. */
    template <typename T>
    void add (const std::shared_ptr<T>& object)
    {
        if (object == nullptr)
            return;

        auto holder = std::make_unique<RefCountedHolder<T>> (object);
        const juce::ScopedLock sl (lock);
        holders.push_back (std::move (holder));
    }

    /** Message thread: frees every object whose only reference is the collector's. */
    void sweep();

    /** The number of objects held now. */
    int getNumHeld() const;

private:
    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<RefCountBase>> holders;
    int ticksSinceSweep = 0;
    Listener timer; // the sweeps, on every fifth tick of the shared timer

    JUCE_DECLARE_NON_COPYABLE (GarbageCollector)
};

/** Any thread but the audio thread: makes a shared object and hands it to the collector. */
template <typename T, typename... Args>
std::shared_ptr<T> makeCollected (Args&&... args)
{
    auto object = std::make_shared<T> (std::forward<Args> (args)...);
    Singleton::get<GarbageCollector>().add (object);
    return object;
}
} // namespace Kelvra::Events
