/*
 * Exercises the sample block of a drum pad: loading a user's file by drop or through the file
 * browser, stepping through factory samples, closing a user's sample and switching one-shot. Tests
 * select a pad, call showHolder() and then compare three things after an action: the pad's layers,
 * the view the block shows for them, and the root's undo steps and update count. A stub replaces
 * the file browser and keeps its request, so a test decides when, or whether, an answer comes.
 */
#include "gui_sound/SoundsFixture.h"

#include "gui/kit/FileBrowser.h"
#include "gui/kit/Notice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <optional>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::mouseEventAt;

namespace
{
using Testing::SoundsTest;

juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

/** A mono 24-bit WAV of `seconds` at `rate`, in a folder of the temporary HOME. */
juce::File writeWav (const juce::String& name, double seconds = 0.05, double rate = 48000.0)
{
    const auto file = homeFolder().getChildFile ("sounds").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // The default 0.05 seconds at 48000 gives 2400 samples. The length is cut to a whole number.
    const auto length = (int) (seconds * rate);
    juce::AudioBuffer<float> audio (1, length);

    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));

    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    // The writer owns the stream once it has been created, so the smart pointer lets go of it;
    // otherwise both would delete it.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, length);
    // The writer is destroyed on return, which completes the WAV header and closes the stream, so
    // the caller gets a finished file.
    return file;
}

// Gives one entry per layer, with "none" for a layer without a source, so the size equals the
// number of layers. The paths are copies and can be compared after the layers have been replaced.
juce::StringArray layerSources (const Audio::DrumSampler::Pad& pad)
{
    juce::StringArray paths;

    for (const auto& layer : pad.layers)
        paths.add (layer.holder.source != nullptr ? layer.holder.source->getPath() : "none");

    return paths;
}

// Returns an empty string unless the pad has exactly one layer and that layer plays a user's file.
// Comparing the name therefore also checks that the factory layers are gone.
juce::String userSampleName (const Audio::DrumSampler::Pad& pad)
{
    if (pad.layers.size() != 1)
        return {};

    const auto* user = dynamic_cast<const Audio::DrumSampler::Sample::FileBuffer*> (pad.layers[0].holder.source.get());
    return user != nullptr ? user->name : juce::String();
}

/** Stands in for the file browser while it exists: keeps the last request, opens nothing. */
struct StubBrowser
{
    StubBrowser()
    {
        // The callback holds `this`, so the stub must stay where it is while installed. The
        // browser that was set before is kept for the destructor, which puts it back and so
        // removes the callback before the stub dies.
        previous = GUI::Helpers::setFileBrowser ([this] (const GUI::Helpers::FileBrowserRequest& request) { asked = request; });
    }

    ~StubBrowser() { GUI::Helpers::setFileBrowser (previous); }

    /** Answers the last request with `file`. */
    void choose (const juce::File& file)
    {
        ASSERT_TRUE (asked.has_value());
        // The request is copied and cleared before it is answered, so a new request made during
        // the answer would be kept, and an old one cannot be answered twice.
        auto request = *asked;
        asked.reset();
        request.onChosen (file);
    }

    // Empty until the block asks for a file; a later request replaces an earlier one.
    std::optional<GUI::Helpers::FileBrowserRequest> asked;
    GUI::Helpers::FileBrowser previous;
};

class SampleAreaTest : public SoundsTest
{
protected:
    SampleArea& area() { return module().sample; }

    /** The texts of the notices the editor shows now, closed after reading. */
    juce::StringArray takeNotices()
    {
        juce::StringArray texts;

        for (auto* notice : GUI::Notice::findIn (root))
        {
            texts.add (notice->title + ": " + notice->text);
            notice->close();
        }

        // Gives closed notices time to go, so that the next call finds only new ones. The test of
        // unusable files relies on this when it expects exactly one per round.
        Testing::pumpFor (20);
        return texts;
    }

    template <typename View>
    View* shown()
    {
        // Null both when the block shows nothing and when it shows another kind of view, so one
        // comparison checks the type and the presence. The pointer is good only until the content
        // is replaced.
        return dynamic_cast<View*> (area().selector.getContent());
    }
};
} // namespace

TEST_F (SampleAreaTest, AWavDroppedOnTheBlockBecomesThePadsOnlyLayerAsOneUndoStepAndTheViewsFollow)
{
    // The pad is selected before showHolder(), so the module is built for it.
    pads().selected.writeInt (0); // the kick: two layers
    showHolder();
    auto& kick = pads().pads[0];
    const auto before = layerSources (kick);
    ASSERT_EQ (before.size(), 2);
    ASSERT_NE (shown<DualSampleKnob>(), nullptr);
    ASSERT_NE (area().getMixSlider(), nullptr);
    EXPECT_EQ (area().oneShot.getComponentID(), "OneShot");
    const auto oneShotWithMix = area().oneShot.getBounds();

    // A press inside the block is the block's own: it plays nothing.
    const auto empty = juce::Point<int> (5, area().getHeight() - 5);
    EXPECT_EQ (area().getComponentAt (empty), &area());

    // Files hovering over the block veil it in white until they leave.
    const auto plain = Testing::pixelOf (area(), empty.x, empty.y);
    const auto file = writeWav ("Deep Kick.wav");
    area().fileDragEnter ({ file.getFullPathName() }, 10, 10);
    EXPECT_GT (Testing::pixelOf (area(), empty.x, empty.y).getPerceivedBrightness(), plain.getPerceivedBrightness() + 0.2f);
    area().fileDragExit ({ file.getFullPathName() });
    EXPECT_EQ (Testing::pixelOf (area(), empty.x, empty.y), plain);

    // The drop is handled before the call returns: layers, undo step and view are checked without
    // pumping.
    area().filesDropped ({ file.getFullPathName() }, 10, 10);
    EXPECT_EQ (userSampleName (kick), "Deep Kick");
    EXPECT_EQ (root.steps(), std::vector<std::string> { "Load Custom Sample" });
    EXPECT_EQ (root.updates, 1);
    auto* custom = shown<CustomSampleView>();
    ASSERT_NE (custom, nullptr);
    EXPECT_EQ (custom->name.text, "Deep Kick");
    // A single layer has nothing to mix, so the slider and its caption both go.
    EXPECT_EQ (area().getMixSlider(), nullptr);
    EXPECT_EQ (area().mixCaptionSlot.getComp(), nullptr);
    EXPECT_GT (area().oneShot.getY(), oneShotWithMix.getY()) << "the switch moves down to \"OneShotSingle\"";
    EXPECT_TRUE (takeNotices().isEmpty());

    // One undo must bring back both layers and, without further calls, the view that belongs to
    // them.
    root.undo.undo();
    EXPECT_EQ (layerSources (kick), before);
    EXPECT_NE (shown<DualSampleKnob>(), nullptr);
    EXPECT_NE (area().getMixSlider(), nullptr);
}

TEST_F (SampleAreaTest, TheFolderButtonLoadsTheChosenFileAsOneUndoStepAndOpensNextInTheFolderLastUsed)
{
    StubBrowser browser;
    pads().selected.writeInt (2);
    showHolder();
    auto& rim = pads().pads[2];
    const auto before = layerSources (rim);

    Testing::clickOn (area().loadSample.button.toggle, { 5.0f, 5.0f });
    // The click reaches the browser only after some ticks, while the direct calls to
    // loadSampleToPad() below have asked by the time they return.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return browser.asked.has_value(); }));
    EXPECT_EQ (browser.asked->title, "Load Custom Sample");
    EXPECT_EQ (browser.asked->patterns, "*.wav;*.aiff;*.flac");
    // Compared as a whole, so an added flag, such as one for choosing several files, would fail
    // here.
    EXPECT_EQ (browser.asked->flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    EXPECT_EQ (browser.asked->initialLocation, juce::File()) << "no folder used yet: the platform's own";

    // A cancelled browser never answers: nothing changes.
    browser.asked.reset();
    EXPECT_EQ (layerSources (rim), before);
    EXPECT_TRUE (root.steps().empty());

    area().loadSampleToPad();
    const auto file = writeWav ("Tin Rim.wav");
    browser.choose (file);
    EXPECT_EQ (userSampleName (rim), "Tin Rim");
    EXPECT_EQ (root.steps(), std::vector<std::string> { "Load Custom Sample" });
    EXPECT_EQ (root.updates, 1);
    EXPECT_NE (shown<CustomSampleView>(), nullptr);

    area().loadSampleToPad();
    ASSERT_TRUE (browser.asked.has_value());
    // Loading a file stores its folder in the global settings, and the next request starts there.
    EXPECT_EQ (browser.asked->initialLocation, file.getParentDirectory());
    EXPECT_EQ (Singleton::get<Audio::Plugins::Taktiva::GlobalSettings>().sampleFolder, file.getParentDirectory().getFullPathName());

    root.undo.undo();
    EXPECT_EQ (layerSources (rim), before);
}

// Each bad file is tried by drop and by choice, six rounds in all. The pad must come out of each
// unchanged, so one snapshot taken at the start serves them all, and steps and updates stay at
// zero throughout.
TEST_F (SampleAreaTest, AFileThatCannotBeUsedLeavesThePadAsItWasAndTheEditorNamesItWithTheReason)
{
    StubBrowser browser;
    pads().selected.writeInt (3);
    showHolder();
    auto& clap = pads().pads[3];
    const auto before = layerSources (clap);
    const auto text = homeFolder().getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not a sound"));

    struct Case
    {
        const char* what;
        juce::File file;
        // A part of the notice's text, which tells files that cannot be read from those that can
        // but are refused.
        const char* reason;
    };

    const Case cases[] = {
        { "not audio", text, "could not be read" },
        { "missing", homeFolder().getChildFile ("gone.wav"), "could not be read" },
        { "too long", writeWav ("long.wav", 31.0, 8000.0), "cannot be used as a sample" },
    };

    for (const auto& c : cases)
    {
        for (const auto byDrop : { true, false })
        {
            SCOPED_TRACE (juce::String (c.what) + (byDrop ? " dropped" : " chosen"));

            if (byDrop)
            {
                area().filesDropped ({ c.file.getFullPathName() }, 10, 10);
            }
            else
            {
                area().loadSampleToPad();
                browser.choose (c.file);
            }

            EXPECT_EQ (layerSources (clap), before);
            EXPECT_TRUE (root.steps().empty());
            EXPECT_EQ (root.updates, 0);
            const auto notices = takeNotices();
            ASSERT_EQ (notices.size(), 1);
            EXPECT_TRUE (notices[0].contains (c.file.getFileName())) << notices[0];
            EXPECT_TRUE (notices[0].contains (c.reason)) << notices[0];
        }
    }
}

TEST_F (SampleAreaTest, AnAnswerAfterTheModuleWasRebuiltLoadsThePadThatAskedAndOneAfterTheEditorWentNothing)
{
    StubBrowser browser;
    pads().selected.writeInt (5);
    showHolder();
    area().loadSampleToPad();
    // A copy of the request, so it can be answered later, whatever has become of the module that
    // made it.
    auto request = browser.asked;
    ASSERT_TRUE (request.has_value());

    // Selecting another pad rebuilds the module, and the wait ends once the new one stands for pad
    // 6. The answer must still go to pad 5, the pad that asked.
    pads().selected.writeInt (6);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return module().padIndex == 6; }));
    request->onChosen (writeWav ("Open Hat.wav"));
    EXPECT_EQ (userSampleName (pads().pads[5]), "Open Hat");
    EXPECT_EQ (root.steps(), std::vector<std::string> { "Load Custom Sample" });

    // An editor of its own, closed before the answer.
    const auto before = layerSources (pads().pads[7]);
    {
        // This editor shares the state with the fixture's, so pad 7 still exists after the block
        // and a late load into it would show.
        Testing::ProductRoot other { state() };
        SoundsModule m (pads(), 7, state().kit.content.hitQueue, state().uiState, state().kit.content.params);
        other.addAndMakeVisible (m);
        m.sample.loadSampleToPad();
        // The copied request outlives both `m` and `other`. Answering it after the block must do
        // nothing rather than reach into the destroyed module.
        request = browser.asked;
        other.removeChildComponent (&m);
    }
    request->onChosen (writeWav ("Late.wav"));
    EXPECT_EQ (layerSources (pads().pads[7]), before);
}

TEST_F (SampleAreaTest, TheArrowsStepThroughTheGroupWrappingAtBothEndsEachStepOneUndoStep)
{
    pads().selected.writeInt (2);
    showHolder();
    auto* knob = shown<SingleSampleKnob>();
    ASSERT_NE (knob, nullptr);
    auto& sample = knob->sample;
    const auto& group = Singleton::get<Audio::DrumSampler::Sample::List>().getGroup (pads().pads[2].layers[0].category);
    const auto last = (int) group.size() - 1;
    // The steps below use indices up to 2, so the group needs at least three samples.
    ASSERT_GE (last, 2);

    struct Step
    {
        int from;
        bool next;
        int to;
    };

    // Two plain steps and the two wraps: next from the last goes to 0, and previous from 0 goes to
    // the last.
    const Step steps[] = { { 1, true, 2 }, { last, true, 0 }, { 0, false, last }, { 2, false, 1 } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.from) + (s.next ? " next" : " previous"));
        sample.setInt (s.from);
        ASSERT_EQ (sample.getInt(), s.from);
        // Counted after the start index is set, so only the click's own step makes the difference.
        const auto stepsBefore = root.steps().size();
        Testing::clickOn (s.next ? knob->chooser.next.toggle : knob->chooser.previous.toggle, { 3.0f, 3.0f });
        ASSERT_TRUE (Testing::pumpUntil ([&] { return sample.getInt() == s.to; }));
        EXPECT_EQ (root.steps().size(), stepsBefore + 1);
        EXPECT_EQ (root.steps().back(), "Set Sample");
        EXPECT_TRUE (Testing::pumpUntil ([&] { return knob->name.text == sample.getText(); })) << "the name follows";
        // The same view must still be there, and the loop depends on it: `knob` and `sample` are
        // used again in the next round.
        EXPECT_EQ (shown<SingleSampleKnob>(), knob) << "a choice rebuilds nothing";
    }
}

TEST_F (SampleAreaTest, ThePadsLayersDecideTheViewAndClosingAUserSampleBringsTheFactoryLayersBack)
{
    auto& kick = pads().pads[0];
    // The third layer is added before the module is built, so the view is chosen for three layers
    // from the start.
    kick.layers.resize (3);
    pads().selected.writeInt (0);
    showHolder();
    auto* dual = shown<DualSampleKnob>();
    ASSERT_NE (dual, nullptr) << "three layers show the first two";
    EXPECT_EQ (dual->firstName.text, kick.layers[0].holder.source->getDisplayName());

    // Run at once: it empties the pad, lets initPadFunc make the factory layers and records their
    // sources. The pad is left with those layers, and the list is what closing the user's sample
    // must restore.
    const auto defaults = [&] {
        kick.layers.clear();
        kick.initPadFunc (kick);
        return layerSources (kick);
    }();
    // Layers edited directly do not reach the view by themselves; the broadcast makes it follow.
    kick.playback->broadcaster.broadcast();

    area().filesDropped ({ writeWav ("Mine.wav").getFullPathName() }, 10, 10);
    auto* custom = shown<CustomSampleView>();
    ASSERT_NE (custom, nullptr);
    const auto updates = root.updates;
    // The switch is flipped after the drop, so that closing the sample would be caught if it reset
    // the parameters along with the layers.
    const auto oneShot = kick.params->oneShot->get();
    *kick.params->oneShot = ! oneShot;

    Testing::clickOn (custom->closeButton.toggle, { 3.0f, 3.0f });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return shown<DualSampleKnob>() != nullptr; }));
    EXPECT_EQ (layerSources (kick), defaults);
    EXPECT_EQ (root.updates, updates + 1);
    EXPECT_EQ (kick.params->oneShot->get(), ! oneShot) << "the pad's parameters stay";
    EXPECT_NE (area().getMixSlider(), nullptr);
    EXPECT_EQ (root.steps().back(), "Remove Custom Sample");

    // Closing is an undo step of its own, so undoing it returns the dropped file and not the
    // factory layers.
    root.undo.undo();
    EXPECT_EQ (userSampleName (kick), "Mine") << "the user's sound is not lost";

    kick.layers.clear();
    kick.playback->broadcaster.broadcast();
    EXPECT_EQ (area().selector.getContent(), nullptr) << "no layer shows nothing";
}

// Checks both directions: a click on the button changes the parameter, and a change of the
// parameter from elsewhere changes the button's picture.
TEST_F (SampleAreaTest, TheOneShotSwitchFlipsItsParameterAsOneUndoStepAndFollowsItsChanges)
{
    pads().selected.writeInt (4);
    showHolder();
    auto& oneShot = *pads().pads[4].params->oneShot;
    auto& button = area().oneShot.toggle;
    ASSERT_TRUE (oneShot.get());
    EXPECT_EQ (button.display.getShownFileName(), "OneShotOn.svg");

    Testing::clickOn (button.toggle, { 3.0f, 3.0f });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ! oneShot.get(); }));
    EXPECT_EQ (root.steps().size(), 1u);

    oneShot = true;
    // The leave event lies outside the button, so the picture is read with the pointer away from
    // it.
    button.toggle.mouseExit (mouseEventAt (button.toggle, { -5.0f, -5.0f }, {}));
    EXPECT_TRUE (Testing::pumpUntil ([&] { return button.display.getShownFileName() == "OneShotOn.svg"; }));
}
