#include "foundation/Threads.h"
#include "gui/editor/Editor.h"
#include "plugin/PluginProcessor.h"
#include "processor/Processor.h"

// Entry point of every deliverable: the plug-in wrappers and the standalone application. It joins
// the processor to the product's editor, so the engine's code links without the interface.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A host may create the plug-in on a thread of its own while JUCE's message thread already
    // runs the shared timer, whose listeners (pattern renders, parameter listeners) the new state
    // subscribes while it is half built: the message thread waits until construction is complete.
    // (The VST3 wrapper destroys the plug-in holding the message thread in the same way.)
    const Kelvra::Threads::MessageThreadHold hold;
    return new Kelvra::Audio::Plugin::WithEditor<Kelvra::Audio::Plugins::Taktiva::Processor, Kelvra::GUI::Plugins::Taktiva::Editor>();
}
