/*
 * Switches the editor's sections on and off through its state and checks the veils laid over the
 * disabled ones: which appear, where they lie, how much they darken and whether they take the
 * mouse. The veils follow the state with a delay, so each change is applied first and then awaited
 * by pumping until the expected set shows. The four veils are reduced to booleans for this, which
 * lets a whole set be compared at once.
 */
#include "support/EditorHarness.h"

#include "sequencer/UIState.h"

using namespace Kelvra;
using Testing::EditorHarness;

namespace
{
class SectionOverlays : public Testing::Test
{
};

struct Switches
{
    bool sequencer, sampler, aux, master;
    int brush;
};

// True means that the veil exists, the opposite sense to Switches: a sequencer switched off gives
// `sequencer` true here.
struct Veils
{
    bool sequencer, sampler, aux, master;
};

// The sequencer's switch belongs to the live patterns, the other three to the kit's content.
void apply (Audio::Plugins::Taktiva::State& state, const Switches& s)
{
    state.sequencer.patterns.live->enable.set (s.sequencer);
    auto& live = *state.kit.content.liveEnable;
    live.sampler.set (s.sampler);
    live.aux.set (s.aux);
    live.master.set (s.master);
    Sequencer::UIState::BrushParam (state.uiState).setInt (s.brush);
}

Veils shown (const GUI::Plugins::Taktiva::Overlays& o)
{
    return { o.getSequencerVeil() != nullptr, o.getSamplerVeil() != nullptr, o.getAuxVeil() != nullptr, o.getMasterVeil() != nullptr };
}

bool operator== (const Veils& a, const Veils& b)
{
    return a.sequencer == b.sequencer && a.sampler == b.sampler && a.aux == b.aux && a.master == b.master;
}

// The cases show that veils are not simply the switches inverted. With the note brush, a sampler
// switched off gets one veil even if aux and master are off too. With the randomize brush the
// sampler and aux veils stay away, while a disabled master is veiled even though the sampler is
// off.
TEST_F (SectionOverlays, VeilTheSectionsThatAreSwitchedOff)
{
    struct Case
    {
        Switches switches;
        Veils veils;
    };

    constexpr int note = 0, velocity = 1, randomize = 8;

    const Case cases[] = {
        { { true, true, true, true, note }, { false, false, false, false } },
        { { false, true, true, true, note }, { true, false, false, false } },
        { { true, false, true, true, note }, { false, true, false, false } },
        { { true, false, false, false, note }, { false, true, false, false } },
        { { true, false, true, true, randomize }, { false, false, false, false } },
        { { true, false, true, false, randomize }, { false, false, false, true } },
        { { true, true, false, false, velocity }, { false, false, true, true } },
        { { true, true, false, true, note }, { false, false, true, false } },
        { { false, false, false, false, randomize }, { true, false, false, true } },
    };

    EditorHarness ui;
    ui.setSize (1920, 1080);
    auto& overlays = ui.getMain().overlays;

    // One editor serves all the cases, so each starts from the veils the previous one left.
    for (const auto& c : cases)
    {
        apply (ui.getState(), c.switches);
        const auto& s = c.switches;
        EXPECT_TRUE (ui.pumpUntil ([&] { return shown (overlays) == c.veils; }, 1000))
            << s.sequencer << s.sampler << s.aux << s.master << " brush " << s.brush;
        // The wait above ends at the first match, which can come too early: the third and fourth
        // cases expect the same veils, so the old ones already satisfy the fourth. Pumping on and
        // comparing again catches a change that arrives late.
        Testing::pumpFor (30);
        EXPECT_TRUE (shown (overlays) == c.veils) << s.sequencer << s.sampler << s.aux << s.master << " brush " << s.brush;
    }
}

TEST_F (SectionOverlays, AVeilCoversItsRectangleDarkensItAndSwallowsTheMouse)
{
    EditorHarness ui;
    ui.setSize (1920, 1080);
    auto& state = ui.getState();
    auto& overlays = ui.getMain().overlays;
    // Has to be taken before the switches change, as the darkening is measured against it.
    const auto before = ui.snapshot();

    // The sampler stays on, since switching it off would leave no separate aux and master veils to
    // measure.
    apply (state, { false, true, false, false, 0 });
    ASSERT_TRUE (ui.pumpUntil ([&] { return shown (overlays) == Veils { true, false, true, true }; }));

    // The pointers are read only after the wait, when these veils exist. At 1920 x 1080 the design
    // rectangles apply unscaled, so snapshot pixels can be looked up by design coordinates.
    const std::pair<juce::Component*, juce::Rectangle<float>> veils[] = {
        { overlays.getSequencerVeil(), { 10, 100, 1900, 687 } },
        { overlays.getAuxVeil(), { 1304, 833, 169, 237 } },
        { overlays.getMasterVeil(), { 1596, 833, 220, 237 } },
    };

    const auto after = ui.snapshot();

    for (const auto& [veil, design] : veils)
    {
        const auto area = ui.getEditor().getLocalArea (veil, veil->getLocalBounds().toFloat());
        EXPECT_NEAR (area.getX(), design.getX(), 0.01f);
        EXPECT_NEAR (area.getY(), design.getY(), 0.01f);
        EXPECT_NEAR (area.getWidth(), design.getWidth(), 0.01f);
        EXPECT_NEAR (area.getHeight(), design.getHeight(), 0.01f);

        // Half-transparent black over what lay there, and the press goes to the veil.
        const auto centre = design.getCentre().roundToInt();
        const auto was = before.getPixelAt (centre.x, centre.y), is = after.getPixelAt (centre.x, centre.y);
        // Black at half opacity halves the brightness, for example from 0.8 to 0.4; the tolerance
        // absorbs the rounding of colour values.
        EXPECT_NEAR (is.getBrightness(), was.getBrightness() * 0.5f, 0.02f);
        EXPECT_EQ (ui.componentAt (*veil, veil->getLocalBounds().getCentre().toFloat()), veil);
    }

    // Outside the veils the view beneath takes the mouse.
    auto* kit = &ui.getMain().kitModule;
    EXPECT_NE (ui.componentAt (*kit, kit->getLocalBounds().getCentre().toFloat()), overlays.getMasterVeil());

    // A brush change rebuilds the veils: the master veil is a new one in the same place.
    juce::Component::SafePointer<juce::Component> master (overlays.getMasterVeil());
    // The switches stay as they are, so only the brush can cause the rebuild. The safe pointer
    // turns null once the old veil is deleted, which tells a replacement from a veil that was
    // kept.
    Sequencer::UIState::BrushParam (state.uiState).setInt (1);
    ASSERT_TRUE (ui.pumpUntil ([&] { return master.getComponent() == nullptr; }));
    ASSERT_NE (overlays.getMasterVeil(), nullptr);
    EXPECT_EQ (ui.getEditor().getLocalArea (overlays.getMasterVeil(), overlays.getMasterVeil()->getLocalBounds().toFloat()).toNearestInt(),
               juce::Rectangle<int> (1596, 833, 220, 237));
}
} // namespace
