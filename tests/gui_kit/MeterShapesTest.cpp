/*
 * Checks how a meter turns an audio level into what it shows, how a bar paints it, and how the
 * coloured shapes and the bypass cover look and take clicks. The meter tests set a level on the
 * source, send ticks of the shared timer by hand and read the shown level, which follows the
 * source one tick late. The paint tests compare pixels of component snapshots. The shapes are
 * given colour names, so they need a parent that holds a scheme. The cover follows its switch
 * through the message loop, so that test pumps until the change has arrived.
 */
#include "support/TestSupport.h"

#include "foundation/Singleton.h"
#include "gui/kit/AssetScheme.h"
#include "gui/kit/Meter.h"
#include "gui/kit/Shapes.h"
#include "gui_kit/ControlFixture.h"
#include "gui_kit/KitMouse.h"

#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;
using namespace Kelvra::GUI::Visualizers;

namespace
{
/** One tick of the shared timer, as its 10 ms timer gives it. */
void tick()
{
    // Broadcasting directly runs the listeners inside the call, so the tests count exact ticks
    // without waiting for real time.
    Singleton::get<Events::SharedTimer>().broadcaster.broadcast();
}

/** The levels shown at the next `count` ticks. */
std::vector<float> shownOverTicks (MeterReader& reader, int count)
{
    std::vector<float> shown;

    for (int i = 0; i < count; ++i)
    {
        tick();
        // Read after the tick, so element 0 is what the first tick leaves on show.
        shown.push_back (reader.shownLevel);
    }

    return shown;
}
} // namespace

TEST (Meters, ARiseShowsAtTheSecondTickAndAFallDecaysByAFactorOf095PerTick)
{
    Audio::LevelMeterSource level;
    MeterReader reader (level);
    int published = 0;
    Events::Listener watch (reader.broadcaster, CallbackFunc { [&] { ++published; } }, false);

    level.set (0.5f);
    // The first tick still shows 0.0 and the second shows 0.5: a new level becomes visible one
    // tick after the reader could first see it. The third tick changes nothing, so the count stays
    // at one.
    EXPECT_EQ (shownOverTicks (reader, 3), (std::vector<float> { 0.0f, 0.5f, 0.5f }));
    EXPECT_EQ (published, 1) << "nothing is published while the level stays";

    level.set (0.0f);
    const auto fall = shownOverTicks (reader, 4);
    // The first tick keeps 0.5 because of the same delay; then 0.5 * 0.95 = 0.475, 0.475 * 0.95 =
    // 0.45125 and 0.45125 * 0.95 = 0.4286875.
    const float expected[] = { 0.5f, 0.475f, 0.45125f, 0.4286875f };

    for (size_t i = 0; i < fall.size(); ++i)
        EXPECT_NEAR (fall[i], expected[i], 1.0e-6f) << i;

    // A rise in the middle of a fall shows at the next tick again.
    level.set (0.9f);
    const auto rise = shownOverTicks (reader, 2);
    // The decay goes on for one more tick, to about 0.40725, before the new level takes over
    // without smoothing.
    EXPECT_NEAR (rise[0], 0.4286875f * 0.95f, 1.0e-6f);
    EXPECT_FLOAT_EQ (rise[1], 0.9f);
}

TEST (Meters, AFallEndsOnTheLevelInsteadOfRepaintingForever)
{
    Audio::LevelMeterSource level;
    MeterReader reader (level);
    level.set (1.0f);
    shownOverTicks (reader, 2);
    level.set (0.0f);

    int published = 0;
    Events::Listener watch (reader.broadcaster, CallbackFunc { [&] { ++published; } }, false);
    // Multiplying by 0.95 alone would leave about 1.2e-9 of 1.0 after 400 ticks, so the exact 0.0
    // below shows that the reader ends on the level itself once it is close. Publishing stops with
    // the fall, and ten further ticks add nothing.
    shownOverTicks (reader, 400);

    EXPECT_EQ (reader.shownLevel, 0.0f);
    EXPECT_LT (published, 300);
    const auto before = published;
    shownOverTicks (reader, 10);
    EXPECT_EQ (published, before);

    reader.steps = 0; // a fall shown at once
    level.set (0.8f);
    shownOverTicks (reader, 2);
    level.set (0.1f);
    // Even without decay steps the one tick of delay stays: 0.8 is shown once more, then 0.1.
    EXPECT_EQ (shownOverTicks (reader, 2), (std::vector<float> { 0.8f, 0.1f }));
}

TEST (Meters, ABarFillsFromTheBottomWithTheRedYellowGreenGradient)
{
    Audio::LevelMeterSource level;
    MeterBar bar (level);
    bar.setSize (10, 100);

    // Two ticks make a rise visible, so the levels must go up from call to call, as 0.25 and then
    // 1.5 do. A fall would still be decaying when the snapshot is taken.
    const auto shownAt = [&] (float value) {
        level.set (value);
        tick();
        tick();
        return bar.createComponentSnapshot (bar.getLocalBounds(), false, 1.0f);
    };

    // A level of 0.25 fills the lowest 25 of 100 rows, y 75 to 99, so y 70 is clear and y 76 lies
    // just inside the fill. The gradient spans the whole bar and not the filled part: y 76 is
    // about halfway from green to yellow instead of red.
    auto quarter = shownAt (0.25f);
    EXPECT_EQ (quarter.getPixelAt (5, 70).getAlpha(), 0) << "above the level nothing is drawn";
    const auto bottom = quarter.getPixelAt (5, 99);
    EXPECT_LT (bottom.getRed(), 8) << "green at the bottom";
    EXPECT_NEAR (bottom.getGreen(), 0x80, 2);
    const auto lower = quarter.getPixelAt (5, 76);
    EXPECT_GT (lower.getRed(), 0x60) << "shading towards yellow";
    EXPECT_LT (lower.getRed(), 0xC0);
    EXPECT_GT (lower.getGreen(), 0x80);
    EXPECT_EQ (lower.getBlue(), 0);

    // A level above 1.0 still gives a full bar with its colours in place, red at y 0 and yellow at
    // y 50.
    auto full = shownAt (1.5f);
    const auto top = full.getPixelAt (5, 0);
    EXPECT_EQ (top.getRed(), 0xFF) << "red at the top";
    EXPECT_LT (top.getGreen(), 4);
    const auto middle = full.getPixelAt (5, 50);
    EXPECT_EQ (middle.getRed(), 0xFF) << "yellow at half height";
    EXPECT_GT (middle.getGreen(), 0xFA);
    EXPECT_EQ (middle.getBlue(), 0);

    bool self = true, children = true;
    bar.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

//==============================================================================
namespace
{
/** A scheme provider with one colour. */
struct SchemeParent : juce::Component, AssetScheme::Holder
{
    SchemeParent()
    {
        scheme.colors.table["PadKick"] = juce::Colour (0xFF336699);
        // In the table but fully transparent, unlike "NoSuchColour" below, which the table does
        // not have.
        scheme.colors.table["Other"] = juce::Colour (0x00000000);
        setSize (40, 40);
    }
};
} // namespace

TEST (Shapes, FillWithTheirSchemeColourAndAMissingNamePaintsNothing)
{
    SchemeParent parent;
    Shapes::FilledRect rect ("PadKick"), missing ("NoSuchColour");
    Shapes::FilledCircle circle ("PadKick");

    for (auto* shape : std::initializer_list<juce::Component*> { &rect, &missing, &circle })
    {
        parent.addAndMakeVisible (*shape);
        shape->setBounds (0, 0, 40, 40);
    }

    const auto pixel = [] (juce::Component& c, int x, int y) {
        return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f).getPixelAt (x, y).getARGB();
    };

    EXPECT_EQ (pixel (rect, 1, 1), 0xFF336699u);
    EXPECT_EQ (pixel (missing, 20, 20), 0u);
    EXPECT_EQ (pixel (circle, 20, 20), 0xFF336699u);
    // The centre of pixel (1, 1) is about 26 pixels from the middle of the circle, whose radius is
    // 20.
    EXPECT_EQ (pixel (circle, 1, 1), 0u) << "outside the ellipse";

    // A new name repaints; the same one does not.
    circle.setColourName ("Other");
    EXPECT_EQ (circle.colourName, "Other");
    EXPECT_EQ (pixel (circle, 20, 20), 0u);
}

TEST (Shapes, TheBypassCoverFollowsItsSwitchAndCatchesClicksAtItsCentre)
{
    Testing::UndoEditor editor;
    juce::TextButton control; // a control of the section beneath
    editor.addAndMakeVisible (control);
    control.setBounds (0, 0, 100, 100);
    Shapes::BypassModuleComponent bypass (editor.power); // the switch is off
    // Added after the control and given the same bounds, so it lies in front and getComponentAt
    // reaches it first.
    editor.addAndMakeVisible (bypass);
    bypass.setBounds (0, 0, 100, 100);

    ASSERT_NE (bypass.getOverlay(), nullptr) << "covered from the start";
    EXPECT_EQ (editor.getComponentAt (50, 50), bypass.getOverlay());
    const auto snapshot = bypass.createComponentSnapshot (bypass.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (snapshot.getPixelAt (50, 50).getARGB(), 0x80000000u);

    editor.power.setBool (true);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return bypass.getOverlay() == nullptr; }));
    // The bypass component still lies over the control, so without its overlay it must let clicks
    // through.
    EXPECT_EQ (editor.getComponentAt (50, 50), &control) << "the section is usable again";

    editor.power.setBool (false);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return bypass.getOverlay() != nullptr; }));
    EXPECT_EQ (editor.getComponentAt (50, 50), bypass.getOverlay());
}
