#include "foundation/Singleton.h"

namespace Kelvra::Singleton
{
namespace
{
    std::atomic<ShutdownDeleter*> globalDeleter { nullptr };
    std::atomic<bool> constructingDeleter { false };

    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }
} // namespace

ShutdownDeleter* ShutdownDeleter::getInstance()
{
    if (auto* deleter = globalDeleter.load())
        return deleter;

    const juce::ScopedLock sl (creationLock());

    if (auto* deleter = globalDeleter.load())
        return deleter;

    if (constructingDeleter.load())
        return nullptr;

    constructingDeleter = true;
    auto* deleter = new ShutdownDeleter();
    constructingDeleter = false;
    globalDeleter.exchange (deleter);
    return deleter;
}

void ShutdownDeleter::addDeleter (const CallbackFunc& deleter)
{
    const juce::ScopedLock sl (lock);
    deleters.push_back (deleter);
}

void ShutdownDeleter::shutdownNow()
{
    if (auto* deleter = globalDeleter.load())
        delete deleter;
}

ShutdownDeleter::~ShutdownDeleter()
{
    // The deleters run outside the lock (a singleton being created elsewhere holds its own lock
    // while it registers here); one that brings a singleton back adds a deleter, run in turn.
    for (;;)
    {
        std::vector<CallbackFunc> toRun;
        {
            const juce::ScopedLock sl (lock);
            toRun.swap (deleters);
        }

        if (toRun.empty())
            break;

        for (const auto& deleter : toRun)
            deleter();
    }

    auto* self = this;
    globalDeleter.compare_exchange_strong (self, nullptr);
}
} // namespace Kelvra::Singleton
