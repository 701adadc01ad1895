/*
 * Checks the lifetime of the objects handed out by Singleton::get: one instance per type, made on
 * first use, destroyed by shutdownNow in order of creation and made anew afterwards. Helper types
 * write their construction and destruction to one shared log, which the tests compare as a whole;
 * Slow counts its constructions instead.
 */
#include "support/TestSupport.h"

#include "foundation/Singleton.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace Kelvra;

namespace
{
std::vector<juce::String>& events()
{
    static std::vector<juce::String> log;
    return log;
}

struct First
{
    First() { events().push_back ("create First"); }
    ~First() { events().push_back ("destroy First"); }
};

struct Second
{
    Second() { events().push_back ("create Second"); }
    ~Second() { events().push_back ("destroy Second"); }
};

struct Inner
{
    Inner() { events().push_back ("create Inner"); }
    ~Inner() { events().push_back ("destroy Inner"); }
};

struct Outer
{
    Outer()
    {
        // Inner is complete before Outer's constructor ends, which puts it first in the order of
        // destruction.
        Singleton::get<Inner>();
        events().push_back ("create Outer");
    }
    ~Outer() { events().push_back ("destroy Outer"); }
};

std::atomic<int> slowConstructions { 0 };

struct Slow
{
    Slow()
    {
        ++slowConstructions;
        // Keeps the constructor open long enough for the other threads to ask meanwhile.
        juce::Thread::sleep (30);
    }
};

class Singletons : public Testing::Test
{
protected:
    void SetUp() override
    {
        // The log is cleared after the shutdown, since instances left by an earlier test write to
        // it as they go.
        Singleton::ShutdownDeleter::shutdownNow();
        events().clear();
    }
};

TEST_F (Singletons, AreDestroyedAtShutdownInOrderOfCreationAndComeBackFresh)
{
    auto* first = &Singleton::get<First>();
    Singleton::get<Second>();
    EXPECT_EQ (first, &Singleton::get<First>());

    Singleton::ShutdownDeleter::shutdownNow();
    EXPECT_EQ (events(), (std::vector<juce::String> { "create First", "create Second", "destroy First", "destroy Second" }));
    EXPECT_FALSE (Singleton::exists<First>());

    events().clear();
    Singleton::get<First>();
    EXPECT_EQ (events(), (std::vector<juce::String> { "create First" }));
    Singleton::ShutdownDeleter::shutdownNow();
    EXPECT_EQ (events().back(), "destroy First");
}

TEST_F (Singletons, OneCreatedInsideAnotherConstructorIsDestroyedFirst)
{
    Singleton::get<Outer>();
    Singleton::ShutdownDeleter::shutdownNow();
    EXPECT_EQ (events(), (std::vector<juce::String> { "create Inner", "create Outer", "destroy Inner", "destroy Outer" }));
}

TEST_F (Singletons, TwoThreadsAskingAtOnceGetTheSameInstance)
{
    slowConstructions = 0;
    // One slot per thread, sized beforehand, so the threads can write without a lock.
    std::vector<Slow*> seen (8, nullptr);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &Singleton::get<Slow>(); });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (slowConstructions.load(), 1);
    for (auto* s : seen)
        EXPECT_EQ (s, seen.front());
}
} // namespace
