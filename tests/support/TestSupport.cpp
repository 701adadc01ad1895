#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>

#include <unistd.h>

namespace juce
{
// JUCE's own dispatch step on Linux (what MessageManager::runDispatchLoopUntil calls).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Kelvra::Testing
{
static void dispatchPending()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (;;)
    {
        dispatchPending();

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        juce::Thread::sleep (1);
    }
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

TemporaryHome::TemporaryHome()
{
    if (const char* current = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = juce::String::fromUTF8 (current);
    }

    // mkdtemp: test processes start in parallel, and a name picked as "not existing yet" could
    // be picked by two of them.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("taktiva-home-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
    {
        ADD_FAILURE() << "cannot make a temporary HOME";
        return;
    }

    folder = juce::File (pattern);
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (hadHome)
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    // By the names' bytes: a test may leave names that are not UTF-8, which JUCE's listing mishandles.
    std::error_code ignored;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}
} // namespace Kelvra::Testing
