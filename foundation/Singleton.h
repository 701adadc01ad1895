#pragma once

#include "foundation/Callbacks.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Kelvra::Singleton
{
/** Destroys every singleton when JUCE deletes its shutdown objects (the application quits, or the
    last plug-in instance is released). The first singleton created is the first destroyed. */
class ShutdownDeleter : private juce::DeletedAtShutdown
{
public:
    /** Any thread: the process's deleter, created on first use. Null only when asked for while the
        deleter itself is being constructed. */
    static ShutdownDeleter* getInstance();

    /** Any thread: registers a deleter to run at shutdown. */
    void addDeleter (const CallbackFunc& deleter);

    /** Message thread: runs every deleter at once, as JUCE's shutdown would (tests use this). */
    static void shutdownNow();

    ~ShutdownDeleter() override;

private:
    ShutdownDeleter() = default;

    juce::CriticalSection lock;
    std::vector<CallbackFunc> deleters;

    JUCE_DECLARE_NON_COPYABLE (ShutdownDeleter)
};

namespace Detail
{
    template <typename T>
    struct Holder
    {
        // Owns the instance; ordinary static destruction frees it if the deleter never ran.
        static inline std::unique_ptr<T> instance;
        static inline std::atomic<T*> published { nullptr };
        // Per type, recursive: a constructor may ask for other singletons, two threads asking for
        // the same type at once get the same instance.
        static inline std::recursive_mutex mutex;
    };

    template <typename T>
    void destroy()
    {
        using H = Holder<T>;
        const std::lock_guard<std::recursive_mutex> guard (H::mutex);
        H::instance.reset();
        H::published.store (nullptr, std::memory_order_release);
    }
} // namespace Detail

/** Any thread: the process-wide instance of T, created on first use with its default constructor
    and destroyed by the shutdown deleter. */
template <typename T>
T& get()
{
    using H = Detail::Holder<T>;

    if (auto* existing = H::published.load (std::memory_order_acquire))
        return *existing;

    T* instance = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> guard (H::mutex);

        if (auto* existing = H::published.load (std::memory_order_acquire))
            return *existing;

        auto created = std::make_unique<T>();
        instance = created.get();
        H::instance = std::move (created); // replaces an instance that T's own constructor created
        H::published.store (instance, std::memory_order_release);
    }

    // Registered outside the type's lock: the shutdown deleter takes that lock while holding its
    // own.
    if (auto* deleter = ShutdownDeleter::getInstance())
        deleter->addDeleter (CallbackFunc { [] { Detail::destroy<T>(); } });

    return *instance;
}

/** Any thread: true when the instance of T exists now. */
template <typename T>
bool exists()
{
    return Detail::Holder<T>::published.load (std::memory_order_acquire) != nullptr;
}
} // namespace Kelvra::Singleton

namespace Kelvra::AppFunctions
{
/** The process-wide registry of named application functions (message thread only). */
struct Manager
{
    /** The callback registered under `name`; an absent name gets a do-nothing entry. Assign to the
        result to register, call it to invoke. */
    CallbackFunc& getFunction (const juce::String& name) { return functions[name]; }

    std::map<juce::String, CallbackFunc> functions;
};
} // namespace Kelvra::AppFunctions
