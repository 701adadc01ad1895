#include <juce_events/juce_events.h>

// These tests run as the standalone program does: JUCE's application hook is set (it is never
// called), so the processor sees the standalone program, and JUCE's X11 layer tolerates the
// errors of a desktop without a window manager, as it does in the program.
namespace
{
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

const bool runsAsTheStandaloneProgram = (juce::JUCEApplicationBase::createInstance = &noApplication, true);
} // namespace
