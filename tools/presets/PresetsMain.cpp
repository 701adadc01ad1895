// taktiva_presets <definitions folder> <output folder> <stamp>
//
// Builds the factory preset archives that the program carries in "BinaryData" from the
// definitions in tools/presets (the whole-state presets play the factory kits built before them):
// every preset is made with the product's own preset classes and written by their own save
// operation, then zipped. The same definitions and code give the same bytes (fixed save times,
// fixed entry times, UTC), and an archive is only rewritten when its bytes change. The stamp is
// touched after a complete run.

#include "FactoryArchive.h"
#include "FactoryKits.h"
#include "FactoryStates.h"
#include "RandomizerPresets.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <ctime>

namespace
{
juce::File fileFromArgument (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
}
} // namespace

int main (int argc, char** argv)
{
    using namespace Kelvra::Tools::Presets;

    if (argc != 4)
    {
        report ("usage: taktiva_presets <definitions folder> <output folder> <stamp>");
        return 2;
    }

    const auto definitions = fileFromArgument (argv[1]);
    const auto output = fileFromArgument (argv[2]);
    const auto stamp = fileFromArgument (argv[3]);

    // The save times in the files are written as local time.
    setenv ("TZ", "UTC", 1);
    tzset();

    // Saving goes through the product's folders and settings: they live in a scratch HOME, so the
    // build never touches the builder's own.
    const auto scratch = output.getSiblingFile ("." + output.getFileName() + ".work");
    scratch.deleteRecursively();

    if (! scratch.getChildFile ("home").createDirectory() || ! output.createDirectory())
    {
        report ("cannot create " + scratch.getFullPathName() + " or " + output.getFullPathName());
        return 1;
    }

    setenv ("HOME", scratch.getChildFile ("home").getFullPathName().toRawUTF8(), 1);

    bool ok = false;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ok = buildRandomizerPresets (definitions.getChildFile ("RandomizerPresets.json"),
                                     output.getChildFile ("RandomizerPresets.zip"),
                                     scratch.getChildFile ("Step Randomizer"))
             && buildFactoryKits (definitions.getChildFile ("FactoryKits.json"),
                                  output.getChildFile ("FactoryKits.zip"),
                                  scratch.getChildFile ("Kits"))
             && buildFactoryStates (definitions.getChildFile ("FactoryPresets.json"),
                                    output.getChildFile ("FactoryPresets.zip"),
                                    scratch.getChildFile ("Presets"),
                                    scratch.getChildFile ("Kits"));
    }

    scratch.deleteRecursively();

    if (! ok)
        return 1;

    if (! stamp.replaceWithText ({}))
    {
        report ("cannot write " + stamp.getFullPathName());
        return 1;
    }

    return 0;
}
