// The standalone program's entry: JUCE's start-up creates the application through this hook.
#include "standalone/FilterApp.h"

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return Kelvra::Standalone::createApplication();
}
