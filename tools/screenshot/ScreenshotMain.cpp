// taktiva_screenshot [--randomizer] <out prefix> [state file]
//     Opens the product editor as a host does, on a new state or on the given state file (a
//     whole-state preset ".json", or a state blob a host saved), and writes what it shows to
//     "<out prefix>-1920x1080.png" and "<out prefix>-960x540.png". With --randomizer the randomize
//     brush is chosen first, so the bottom panel shows the randomizer module in place of the
//     sounds module. It asks no server for updates (the update check is pointed at a closed local
//     port) and opens no link.

#include "foundation/UpdateCheck.h"
#include "gui/editor/Editor.h"
#include "plugin/PluginProcessor.h"
#include "processor/Processor.h"
#include "sequencer/UIState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace juce
{
// JUCE's own dispatch step on Linux (what MessageManager::runDispatchLoopUntil calls).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace Kelvra;
using ProductProcessor = Audio::Plugin::WithEditor<Audio::Plugins::Taktiva::Processor, GUI::Plugins::Taktiva::Editor>;

/** Runs the message loop for `milliseconds`, so timers render the patterns, meters and images. */
void runMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (2);
    }
}

juce::Result loadState (ProductProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("There is no file " + file.getFullPathName());

    if (file.hasFileExtension ("json"))
    {
        if (processor.state.load (file).is_null())
            return juce::Result::fail ("The preset " + file.getFullPathName() + " did not load");

        return juce::Result::ok();
    }

    juce::MemoryBlock blob;

    if (! file.loadFileAsData (blob) || blob.isEmpty())
        return juce::Result::fail ("The state file " + file.getFullPathName() + " cannot be read");

    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    return juce::Result::ok();
}

juce::Result writePicture (juce::Component& editor, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (out.failedToOpen() || ! png.writeImageToStream (image, out))
        return juce::Result::fail ("Cannot write " + file.getFullPathName());

    return juce::Result::ok();
}

int run (juce::StringArray args)
{
    const bool randomizer = args.contains ("--randomizer");
    args.removeString ("--randomizer");

    if (args.size() < 1 || args.size() > 2)
    {
        std::cerr << "usage: taktiva_screenshot [--randomizer] <out prefix> [state file]\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto prefix = cwd.getChildFile (args[0]);
    Versions::setServiceAddress ("http://127.0.0.1:9");

    auto processor = std::make_unique<ProductProcessor>();
    runMessages (100);

    if (args.size() == 2)
    {
        if (const auto loaded = loadState (*processor, cwd.getChildFile (args[1])); loaded.failed())
        {
            std::cerr << loaded.getErrorMessage() << "\n";
            return 1;
        }
    }

    if (randomizer)
        Sequencer::UIState::BrushParam (processor->state.uiState).setInt ((int) Sequencer::UIState::Brush::randomize);

    std::unique_ptr<juce::AudioProcessorEditor> shell (processor->createEditorIfNeeded());
    auto* editor = shell->getChildComponent (0);

    for (const auto& size : { juce::Point<int> { 1920, 1080 }, juce::Point<int> { 960, 540 } })
    {
        shell->setSize (size.x, size.y);
        runMessages (400);

        const auto out = prefix.getSiblingFile (prefix.getFileName() + "-" + juce::String (size.x) + "x" + juce::String (size.y) + ".png");

        if (const auto written = writePicture (editor != nullptr ? *editor : *shell, out); written.failed())
        {
            std::cerr << written.getErrorMessage() << "\n";
            return 1;
        }

        std::cout << out.getFullPathName() << "\n";
    }

    processor->editorBeingDeleted (shell.get());
    shell.reset();
    processor.reset();
    runMessages (50);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
