#include "support/EditorHarness.h"

#include "foundation/Binaries.h"
#include "gui/editor/About.h"
#include "gui/editor/SliceNumPad.h"
#include "gui/kit/Labels.h"
#include "gui/kit/RelativeLayout.h"
#include "gui/sound/RandomizerModule.h"
#include "sequencer/UIState.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

using namespace Kelvra;
using Testing::EditorHarness;

// The layout as a user meets it: the editor is opened with each of its bottom modules and walked
// component by component, so what the data places and what the code makes of it are judged
// together.

namespace
{
class EditorLayout : public Testing::Test
{
};

/** The names of the rectangles the shipped layout holds. */
std::set<std::string> layoutKeys()
{
    const auto resource = Binaries::getResource ("Dimensions.json", "BinaryData");
    const auto document = nlohmann::json::parse (std::string (resource.data, (size_t) resource.size));
    std::set<std::string> keys;

    for (const auto& item : document.items())
        keys.insert (item.key());

    return keys;
}

/** Rectangles that reach past their parent on purpose: the parent's clip is what shows them. */
const std::set<std::string> overhanging {
    // Gradients wider than their module, so that the module shows only the gradient's soft middle.
    "KitGradient", "SoundsGradient", "MasterGradient", "RightSideGradient",
    // The bottom band's fill, given a height that runs past the lower edge.
    "BottomModules",
    // Hit areas larger than the small arrow they belong to; the arrow's own area takes the clicks.
    "NextHitBox", "PrevArrowHitBox",
};

/** Frames larger than what they show: the randomizer's areas lay their children out in the
    proportions of the whole module, so only part of each area is used. Their children are held
    to the module instead. */
const std::set<std::string> oversizedFrames { "SliceRandomizerArea", "VelocityRandomizerArea" };

void visit (juce::Component& component, const std::function<void (juce::Component&)>& f)
{
    f (component);

    for (auto* child : component.getChildren())
        if (child->isVisible())
            visit (*child, f);
}

/** Every showing component on a layout rectangle that leaves the editor or its parent, at the
    editor's present size, as "key: where it is". */
juce::StringArray misplaced (EditorHarness& ui)
{
    static const auto keys = layoutKeys();
    auto& editor = ui.getEditor();
    const auto canvas = editor.getLocalBounds().toFloat().expanded (1.0f);
    juce::StringArray found;

    visit (editor, [&] (juce::Component& c) {
        const auto key = c.getComponentID().toStdString();
        auto* parent = c.getParentComponent();

        if (parent == nullptr || keys.count (key) == 0 || overhanging.count (key) != 0 || oversizedFrames.count (key) != 0)
            return;

        if (oversizedFrames.count (parent->getComponentID().toStdString()) != 0)
            parent = parent->getParentComponent();

        const auto inEditor = editor.getLocalArea (&c, c.getLocalBounds().toFloat());
        const auto inParent = parent->getLocalArea (&c, c.getLocalBounds().toFloat());

        if (! canvas.contains (inEditor))
            found.add (juce::String (key) + ": off the editor at " + inEditor.toString());
        else if (! parent->getLocalBounds().toFloat().expanded (1.0f).contains (inParent))
            found.add (juce::String (key) + ": outside its parent " + parent->getComponentID() + " at " + inParent.toString()
                       + " of " + parent->getLocalBounds().toString());
    });

    return found;
}

/** Every showing caption whose text is wider than its box (the label drops the glyphs that do
    not fit), or whose glyphs (painted unclipped, centred on the box) leave the label's parent, as
    "text: sizes". */
juce::StringArray overflowingCaptions (EditorHarness& ui)
{
    juce::StringArray found;

    visit (ui.getEditor(), [&] (juce::Component& c) {
        auto* label = dynamic_cast<GUI::CustomLabel*> (&c);
        auto* parent = label != nullptr ? label->getParentComponent() : nullptr;

        if (parent == nullptr || label->text.trim().isEmpty())
            return;

        // The line as the label draws it, all glyphs kept.
        auto font = label->font;
        font.setHeight (GUI::Utils::getReferenceSize (*label).y * label->heightFraction);
        const auto box = label->getLocalBounds().toFloat();
        juce::GlyphArrangement line;
        line.addLineOfText (font, label->text, 0.0f, 0.0f);
        line.justifyGlyphs (0, line.getNumGlyphs(), 0.0f, (box.getHeight() - font.getHeight()) / 2.0f, box.getWidth(), font.getHeight(),
                            label->justification);
        juce::Path outlines;
        line.createPath (outlines);
        const auto ink = outlines.getBounds();
        const auto inkInParent = parent->getLocalArea (label, ink);

        // Half a pixel of slack for the rounding of fractional bounds.
        if (ink.getWidth() > box.getWidth() + 0.5f || ! parent->getLocalBounds().toFloat().expanded (0.5f).contains (inkInParent))
            found.add ("\"" + label->text + "\" (" + label->getComponentID() + "): glyphs " + ink.toString() + " in a box of "
                       + box.toString() + ", parent " + parent->getLocalBounds().toString());
    });

    return found;
}

/** What the editor shows besides its fixed parts: the sounds module, the randomizer module in its
    place, or the About panel or the slice-count pop-up over the sounds module. */
enum class View
{
    sounds,
    randomizer,
    about,
    slicePopup
};

const char* const viewNames[] = { "sounds", "randomizer", "about", "slice pop-up" };
const View allViews[] = { View::sounds, View::randomizer, View::about, View::slicePopup };

/** Brings the editor to `view` and waits until it shows it. */
void show (EditorHarness& ui, View view)
{
    namespace UI = Sequencer::UIState;
    using namespace GUI::Plugins::Taktiva;
    auto& state = ui.getState();
    const bool randomizer = view == View::randomizer, about = view == View::about, slices = view == View::slicePopup;

    UI::BrushParam (state.uiState).setInt ((int) (randomizer ? UI::Brush::randomize : UI::Brush::note));
    state.params.showAbout.setValueNotifying (about ? 1.0f : 0.0f);
    state.params.showSlice.setValueNotifying (slices ? 1.0f : 0.0f);
    ASSERT_TRUE (ui.pumpUntil ([&] {
        return (EditorHarness::findOfType<RandomizerModule> (ui.getMain()) != nullptr) == randomizer
               && (EditorHarness::findOfType<About> (ui.getEditor()) != nullptr) == about
               && (EditorHarness::findOfType<SliceNumPad> (ui.getEditor()) != nullptr) == slices;
    }));
    Testing::pumpFor (50);
}

/** Opens the editor at the size, brings it to every view in turn and expects `find` to find
    nothing in any. */
void expectNothingFoundInAnyView (int width, int height, juce::StringArray (*find) (EditorHarness&))
{
    EditorHarness ui;
    ui.setSize (width, height);

    for (const auto view : allViews)
    {
        show (ui, view);
        const auto found = find (ui);
        EXPECT_TRUE (found.isEmpty()) << viewNames[(int) view] << ":\n" << found.joinIntoString ("\n");
    }
}

TEST_F (EditorLayout, EveryRectangleShownLiesOnTheEditorAndInsideItsParentInEveryView)
{
    expectNothingFoundInAnyView (1920, 1080, misplaced);
}

TEST_F (EditorLayout, EveryCaptionFitsItsBoxAtTheSmallestSizeInEveryView)
{
    expectNothingFoundInAnyView (960, 540, overflowingCaptions);
}
} // namespace
