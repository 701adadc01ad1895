/*
 * Checks how a plugin editor and the screen record in its processor's state keep each other in
 * step. The record gives the opening size, the aspect ratio, the minimum and whether the window
 * can be resized; the editor writes its constrained size and its pixel scale back. A loaded state
 * takes the opposite path and resizes an open editor later, through the message loop. Undo lookup
 * from child components and the view that wraps an editor are covered as well.
 */
#include "ShellFixtures.h"

#include "plugin/PluginEditor.h"
#include "plugin/StateBlob.h"

using namespace Kelvra;

namespace
{
struct FixedScreen : Presets::Screen
{
    bool isResizable() const override { return false; }
};

// Swaps the fixture's screen record for a plain one, which opens at 800 by 600 and does not bring
// the editor the special corner look.
struct BaseScreenState : Testing::ShellState
{
    BaseScreenState() { screen.reset (new Presets::Screen()); }
};

struct FixedScreenState : Testing::ShellState
{
    FixedScreenState() { screen.reset (new FixedScreen()); }
};

// Searches only the editor's direct children, where JUCE puts the resize corner of a resizable
// editor.
bool hasResizeCorner (const juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            return true;

    return false;
}

class EditorShell : public Testing::Test
{
protected:
    juce::MemoryBlock save() { return Testing::getStateBlob (processor); }

    Testing::ShellProcessor processor;
};

TEST_F (EditorShell, ANewEditorOpensAtTheDefaultSizeUnderTheRecordsRules)
{
    Audio::Plugin::Editor editor (processor);
    auto& record = *processor.state.screen;

    EXPECT_EQ (editor.getWidth(), 960);
    EXPECT_EQ (editor.getHeight(), 540);
    EXPECT_EQ (record.size, (Dimensions<int> { 960, 540 }));

    auto* constrainer = editor.getConstrainer();
    // The rules below are read through the constrainer in use, so it first has to be the editor's
    // own; the test stops here if it is another one.
    ASSERT_EQ (constrainer, &editor.constrainer);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 960.0 / 540.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 480);
    EXPECT_EQ (constrainer->getMinimumHeight(), 270);

    // The corner still resizes, it is only not drawn.
    EXPECT_TRUE (editor.isResizable());
    EXPECT_TRUE (hasResizeCorner (editor));
    EXPECT_NE (dynamic_cast<Audio::Plugin::CornerLnF*> (&editor.getLookAndFeel()), nullptr);

    Audio::Plugin::Processor<BaseScreenState> baseProcessor;
    Audio::Plugin::Editor baseEditor (baseProcessor);
    EXPECT_EQ (baseEditor.getWidth(), 800);
    EXPECT_DOUBLE_EQ (baseEditor.getConstrainer()->getFixedAspectRatio(), 800.0 / 600.0);
    EXPECT_EQ (dynamic_cast<Audio::Plugin::CornerLnF*> (&baseEditor.getLookAndFeel()), nullptr);
}

TEST_F (EditorShell, ARecordThatIsNotResizableGivesAnEditorTheHostCannotResize)
{
    Audio::Plugin::Processor<FixedScreenState> fixedProcessor;
    Audio::Plugin::Editor editor (fixedProcessor);

    EXPECT_FALSE (editor.isResizable());
    EXPECT_FALSE (hasResizeCorner (editor));
}

TEST_F (EditorShell, TheWindowSizeIsStoredInTheStateAndFollowsALoadedOne)
{
    Audio::Plugin::Editor editor (processor);

    editor.setSize (1200, 675);
    EXPECT_EQ (processor.state.screen->size, (Dimensions<int> { 1200, 675 }));

    // A size off the aspect ratio or below the minimum is constrained before it is stored.
    editor.setSize (1000, 700);
    // The width is kept and the height follows from it, near 562 instead of the requested 700. The
    // expected value goes through the same rounding as JUCE's own integer sizes.
    EXPECT_EQ (editor.getHeight(), juce::roundToInt (1000 / (960.0 / 540.0)));
    editor.setSize (100, 100);
    EXPECT_EQ (processor.state.screen->size, (Dimensions<int> { 480, 270 }));

    editor.setSize (1200, 675);
    const auto wide = save();
    // The JSON text starts after the blob's first 8 bytes. Parsing from a plain char pointer reads
    // up to a terminating zero, so the blob has to end its text with one.
    auto document = nlohmann::json::parse (static_cast<const char*> (wide.getData()) + 8);
    EXPECT_EQ (document["Screen"]["Dimensions"]["width"], 1200);
    EXPECT_EQ (document["Screen"]["Dimensions"]["height"], 675);

    document["Screen"]["Dimensions"] = { { "width", 1600 }, { "height", 900 } };
    juce::MemoryBlock other;
    Audio::Plugin::StateBlob::write (document, other);
    processor.setStateInformation (other.getData(), (int) other.getSize());

    // The open editor does not follow within the load call, so messages are pumped until both
    // dimensions have arrived.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return editor.getWidth() == 1600 && editor.getHeight() == 900; }));

    // A new editor takes the stored size at once.
    Audio::Plugin::Editor second (processor);
    EXPECT_EQ (second.getWidth(), 1600);
}

TEST_F (EditorShell, ComponentsBelowTheEditorRecordIntoItsUndoManager)
{
    Audio::Plugin::Editor editor (processor);
    juce::Component view, button;
    editor.addAndMakeVisible (view);
    view.addAndMakeVisible (button);

    // The search starts two levels down, at the button, and has to climb through the view to reach
    // the editor's own undo interface.
    auto& undo = Undo::findInterface (button);
    EXPECT_EQ (&undo, &editor.getUndoInterface());

    auto* manager = dynamic_cast<Undo::Manager*> (&undo);
    ASSERT_NE (manager, nullptr);
    ASSERT_EQ (manager->getHistory().size(), 1u);
    EXPECT_EQ (manager->getHistory()[0].name, "Init");

    processor.state.count = 4;
    // The action is stored after the change. The history already holds "Init" with a count of 0,
    // so one undo step goes from 4 back to that entry.
    Undo::storeAction (button, "Count");
    undo.undo();
    EXPECT_EQ (processor.state.count, 0);

    // Without a state there is nothing to size and nothing is recorded.
    Audio::ProcessorBase stateless;
    Audio::Plugin::Editor plain (stateless);
    EXPECT_FALSE (plain.getUndoInterface().canUndo());
    EXPECT_EQ (plain.getUndoInterface().getUndoParam(), nullptr);
    EXPECT_NE (plain.getConstrainer(), &plain.constrainer);
}

TEST_F (EditorShell, APixelScaleChangeIsAnnouncedOncePerRealChange)
{
    Audio::Plugin::Editor editor (processor);
    int announced = 0;
    Events::Listener listener (processor.state.screen->scaleChanged, CallbackFunc { [&] { ++announced; } }, false);

    // Paints into a small image whose context carries the scale as a transform, which is how the
    // editor learns it. No window is needed, and the count is checked right after painting, so the
    // announcement has to happen within paint.
    auto paintAt = [&] (float scale) {
        juce::Image image (juce::Image::RGB, 8, 8, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paint (g);
        return image.getPixelAt (0, 0);
    };

    EXPECT_EQ (paintAt (1.0f), juce::Colours::black);
    // Painting at 1.0 announces nothing because the record already stands at that scale. Of the
    // two paints at 2.0 only the first is a change, and going back to 1.0 is the second.
    EXPECT_EQ (announced, 0);

    paintAt (2.0f);
    paintAt (2.0f);
    EXPECT_EQ (announced, 1);
    EXPECT_EQ (processor.state.screen->scale, 2.0f);

    paintAt (1.0f);
    EXPECT_EQ (announced, 2);
}

TEST_F (EditorShell, AContentViewTakesItsEditorsSizeAndLetsTheProcessorKnowWhenItGoes)
{
    auto view = std::make_unique<Audio::Plugin::ContentView> (processor);
    view->setTopLeftPosition (30, 40);

    // JUCE hands out the created editor as a raw pointer that the caller owns; here the view takes
    // over that ownership. It moves the editor to its own origin and adopts its size, while its
    // position at (30, 40) stays.
    view->setEditor (std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded()));
    auto* editor = view->getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (30, 40, editor->getWidth(), editor->getHeight()));
    EXPECT_EQ (editor->getPosition(), juce::Point<int>());

    editor->setSize (600, 500);
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (30, 40, 600, 500));

    EXPECT_EQ (processor.getActiveEditor(), editor);
    // The processor keeps a plain pointer to its active editor. Destroying the view destroys the
    // editor, so the processor must be told, or it would go on handing out a deleted object.
    view.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace
