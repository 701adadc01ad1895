#include "support/TestSupport.h"

#include "foundation/Singleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Runs the tests on JUCE's message thread (this thread), inside a temporary HOME for the whole
// process, and shuts JUCE down as a host or the standalone application would.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    Kelvra::Testing::TemporaryHome processHome;
    Kelvra::Testing::prepareDisplayForWindows();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
