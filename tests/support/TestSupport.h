#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace Kelvra::Testing
{
/** Message thread: dispatches pending messages until `condition` is true; false when `timeoutMs`
    passed first. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Message thread: dispatches messages for `milliseconds`. */
void pumpFor (int milliseconds);

/** Message thread: dispatches messages until the shared timer has ticked for `ticks` periods of
    10 ms (a tick of the resting timer counts for several), however long a loaded machine takes
    for that (so listeners polling on it have surely run). Only in suites linking the shared code
    (support/Ticks.cpp). */
void pumpTicks (int ticks);

/** Makes sure the X server knows the window-manager names JUCE sets on new windows. JUCE reads
    them once, when it first talks to the display, so the test main calls this before anything
    else (further calls do nothing). */
void prepareDisplayForWindows();

/** A folder that serves as HOME while it exists; the previous HOME comes back afterwards. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File getFolder() const { return folder; }

private:
    juce::File folder;
    juce::String previousHome;
    bool hadHome = false;
};

/** Base fixture: each test runs on the message thread in a fresh, empty HOME. */
class Test : public ::testing::Test
{
protected:
    juce::File getHome() const { return home.getFolder(); }

private:
    TemporaryHome home;
};
} // namespace Kelvra::Testing
