#include "ActionRig.h"
#include "../gui_kit/KitMouse.h"

#include "foundation/Singleton.h"
#include "gui/editor/DrumPointer.h"
#include "gui/editor/NewLane.h"
#include "gui/kit/AssetScheme.h"

#include <memory>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Audio::Plugins::Taktiva::State;
using Names = std::vector<juce::String>;

namespace
{
class NewLaneButton : public Testing::Test
{
protected:
    NewLaneButton()
    {
        patterns().insertPattern (1);
        patterns().insertPattern (2);
        host.addAndMakeVisible (button);
        button.setBounds (0, 0, 90, 70);
    }

    Audio::Plugins::Taktiva::Patterns& patterns() { return state.sequencer.patterns; }
    size_t lanesOf (int pattern) { return patterns().patterns[(size_t) pattern]->container.lanes.size(); }

    void click()
    {
        auto& hitArea = button.toggle.toggle;
        hitArea.mouseDown (Testing::mouseEventAt (hitArea, { 5.0f, 5.0f }));
        hitArea.mouseUp (Testing::mouseEventAt (hitArea, { 5.0f, 5.0f }));
        Testing::settle(); // the click
        Testing::settle(); // the edit it posted
    }

    State state;
    Testing::ActionHost host { state };
    NewLane button { patterns() };
};

class DrumPointers : public Testing::Test
{
protected:
    /** An editor as far as the pointers see it: a component serving the interface schemes. */
    struct Editor : juce::Component, GUI::AssetScheme::Holder
    {
        Editor() { GUI::AssetScheme::loadFiles (scheme); }
    };

    static juce::Image entry (int pad) { return Singleton::get<GUI::ImageMap::Map>().get (getDrumPointerName (pad)); }

    /** How many pixels of `image` have exactly `colour`. */
    static int count (const juce::Image& image, juce::Colour colour)
    {
        int found = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                found += image.getPixelAt (x, y) == colour ? 1 : 0;
        return found;
    }
};
} // namespace

TEST_F (NewLaneButton, AddsALaneOnTopOfTheCurrentPatternAsOneStep)
{
    state.sequencer.slots.live->currentSlot = 1;
    auto* formerTop = patterns().patterns[1]->container.lanes[0].get();

    click();
    EXPECT_EQ (lanesOf (1), 4u);
    EXPECT_EQ (patterns().patterns[1]->container.lanes[1].get(), formerTop) << "the new lane is on top";
    EXPECT_EQ (lanesOf (0), 3u);
    EXPECT_EQ (host.steps(), (Names { "Add Lane" }));

    // A current index beyond the list means the last pattern.
    state.sequencer.slots.live->currentSlot = 5;
    click();
    EXPECT_EQ (lanesOf (2), 4u);

    // A full pattern takes no more, and no step is recorded.
    while (lanesOf (2) < 16)
        patterns().patterns[2]->container.insertLane (0);
    click();
    EXPECT_EQ (lanesOf (2), 16u);
    EXPECT_EQ (host.steps(), (Names { "Add Lane", "Add Lane" }));
}

TEST_F (NewLaneButton, ShowsItsPlusOnItsRectangle)
{
    EXPECT_EQ (button.toggle.getComponentID(), "NewLanePlus");
    EXPECT_EQ (Testing::placedBounds (button.toggle), juce::Rectangle<float> (0.0f, 0.0f, 80.0f, 70.0f));
    EXPECT_EQ (button.toggle.display.getShownFileName(), "NewLaneBack.svg");
}

TEST_F (DrumPointers, APointerPutsItsArrowOverTheDotOnTheirRectangles)
{
    Editor editor;
    DrumPointer pointer;
    editor.addAndMakeVisible (pointer);
    pointer.setBounds (0, 0, 64, 64);

    const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b) {
        return std::abs (a.getX() - b.getX()) < 1.0e-3f && std::abs (a.getY() - b.getY()) < 1.0e-3f
            && std::abs (a.getWidth() - b.getWidth()) < 1.0e-3f && std::abs (a.getHeight() - b.getHeight()) < 1.0e-3f;
    };
    EXPECT_TRUE (near (Testing::placedBounds (pointer.tip), { 12.8f, 22.4f, 25.6f, 25.6f })) << Testing::placedBounds (pointer.tip).toString();
    EXPECT_TRUE (near (Testing::placedBounds (pointer.arrow), { 1.28f, 3.2f, 44.8f, 57.6f })) << Testing::placedBounds (pointer.arrow).toString();
    EXPECT_EQ (pointer.getIndexOfChildComponent (&pointer.tip), 0);
    EXPECT_EQ (pointer.getIndexOfChildComponent (&pointer.arrow), 1);
}

TEST_F (DrumPointers, EntriesDrawTheArrowOverTheDotOfTheirPadsColourAndOutliveTheirEditor)
{
    auto first = std::make_unique<Editor>();
    initDrumPointers (*first);

    const auto triangle = first->scheme.getColour ("TriangleColor");
    const auto tom1 = first->scheme.getColour ("Tom1Color");
    const auto pad12 = entry (12), pad8 = entry (8);
    ASSERT_EQ (pad12.getWidth(), 64);
    EXPECT_GT (count (pad12, triangle), 40) << "the dot of pad 12";
    EXPECT_EQ (count (pad12, tom1), 0);
    EXPECT_GT (count (pad8, tom1), 40) << "pad 8 takes Tom1Color";
    EXPECT_EQ (first->getNumChildComponents(), 0) << "the pointer painted is gone again";

    // The arrow lies over the dot: some pixels inside the dot's circle are not the pad's colour.
    const juce::Point<float> centre { 25.6f, 35.2f };
    int covered = 0;
    for (int y = 23; y < 48; ++y)
        for (int x = 13; x < 38; ++x)
            if (centre.getDistanceFrom ({ x + 0.5f, y + 0.5f }) < 11.0f && pad12.getPixelAt (x, y) != triangle)
                ++covered;
    EXPECT_GT (covered, 0);

    // A second editor with a scheme of its own takes the entries over; once it is closed the
    // first one's scheme draws them again, at any scale.
    auto second = std::make_unique<Editor>();
    second->scheme.colors.table["TriangleColor"] = juce::Colours::red;
    initDrumPointers (*second);
    EXPECT_GT (count (entry (12), juce::Colours::red), 40);

    second.reset();
    auto& map = Singleton::get<GUI::ImageMap::Map>();
    map.setScale (2.0f);
    EXPECT_EQ (entry (12).getWidth(), 128);
    EXPECT_GT (count (entry (12), triangle), 160);

    // With no editor left the embedded schemes draw them.
    first.reset();
    map.setScale (1.0f);
    EXPECT_GT (count (entry (12), triangle), 40);
}
