/*
 * Checks the add, delete and duplicate buttons of a bar header: their images, their actions and
 * their placement. The rig puts the buttons into a plain header component inside the product root
 * and gives them callbacks that count each action. Mouse events go straight to the hit areas;
 * images change at once, while actions are posted and need the message loop to run. The layout
 * test moves and resizes the root and the header together, then compares each button with a
 * rectangle worked out from the scheme.
 */
#include "gui_widgets/ProductFixture.h"

#include "gui/editor/HeaderButtons.h"
#include "plugin/Layout.h"
#include "processor/State.h"

#include <functional>
#include <memory>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::boundsInRoot;
using Kelvra::Testing::mouseEventAt;

namespace
{
/** A bar header holding the three buttons, inside the product root; counts each action. */
struct HeaderRig
{
    HeaderRig()
    {
        root.addAndMakeVisible (header);
        header.addAndMakeVisible (*buttons);
        place (1920, 1080, { 100.0f, 100.0f, 400.0f, 60.0f });
    }

    // Sizes the root first, then the header, then the buttons, from the outside in, because the
    // buttons' size depends on the editor and their position on the header. The tests call it
    // again for each new layout.
    void place (int width, int height, juce::Rectangle<float> headerBounds)
    {
        root.setSize (width, height);
        GUI::Utils::setBounds (header, headerBounds);
        // The buttons are children of the header, so they get its local bounds, which start at (0,
        // 0), and not its position in the root.
        buttons->setBounds (header.getLocalBounds());
    }

    Audio::Plugins::Taktiva::State state;
    Testing::ProductRoot root { state };
    juce::Component header;
    int added = 0, deleted = 0, duplicated = 0;
    // An optional extra step of the delete action. It is empty unless a test sets it, and is
    // checked before it is called.
    std::function<void()> onDelete;
    // Declared last, so the buttons are destroyed first, while the counters and onDelete that
    // their callbacks reach through this still exist. The callbacks also tie the rig to its
    // address, so it must not be moved.
    std::unique_ptr<HeaderButtons> buttons = std::make_unique<HeaderButtons> (CallbackFunc { [this] { ++added; } },
                                                                              CallbackFunc { [this] {
                                                                                  // The count is raised before onDelete runs, because
                                                                                  // onDelete may destroy the buttons and with them
                                                                                  // this very callback. Nothing may be touched after
                                                                                  // that call.
                                                                                  ++deleted;
                                                                                  if (onDelete)
                                                                                      onDelete();
                                                                              } },
                                                                              CallbackFunc { [this] { ++duplicated; } });
};

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 0.05f) << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), 0.05f) << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.05f) << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.05f) << actual.toString();
}

using HeaderButtonsTest = Testing::Test;
} // namespace

TEST_F (HeaderButtonsTest, EachButtonShowsItsOffImagesAndRunsItsActionOnceAfterALeftOrRightClickInside)
{
    HeaderRig rig;
    auto& b = *rig.buttons;

    struct Case
    {
        const char* name;
        // These are references into the live buttons and the rig's counters, so a case sees each
        // change but must not be used once the buttons are gone.
        GUI::Buttons::TransparentToggle& hitArea;
        GUI::Buttons::ImageToggleDisplay& display;
        int& count;
        const char *normal, *hover, *pressed;
    };

    // Delete has no image of its own for a press and keeps the hover image, unlike the other two.
    // Plus also reaches its hit area and display by a different path.
    const Case cases[] {
        { "plus", b.plus.toggle.toggle, b.plus.toggle.display, rig.added, "AddLaneNoBackOff.svg", "AddLaneNoBackHover.svg", "AddLaneNoBackOn.svg" },
        { "delete", b.remove.hitArea, b.remove.display, rig.deleted, "DeleteButtonOff.svg", "DeleteButtonHover.svg", "DeleteButtonHover.svg" },
        { "duplicate", b.duplicate.hitArea, b.duplicate.display, rig.duplicated, "DuplicateOff.svg", "DuplicateHover.svg", "DuplicatePressed.svg" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& hit = c.hitArea;
        const auto inside = hit.getLocalBounds().toFloat().getCentre();
        // An empty hit area would make the centre meaningless and the click checks below
        // worthless, so the test stops here.
        ASSERT_FALSE (hit.getLocalBounds().isEmpty());
        EXPECT_EQ (c.display.getShownFileName(), c.normal);
        hit.mouseEnter (mouseEventAt (hit, inside));
        EXPECT_EQ (c.display.getShownFileName(), c.hover);
        hit.mouseDown (mouseEventAt (hit, inside));
        EXPECT_EQ (c.display.getShownFileName(), c.pressed);
        hit.mouseUp (mouseEventAt (hit, inside));
        // No loop has run since the release, so a count of 1 here would mean that the action ran
        // inside the mouse event. The buttons could then be deleted while still handling it.
        EXPECT_EQ (c.count, 0) << "the action runs after the mouse event has returned";
        ASSERT_TRUE (Testing::pumpUntil ([&] { return c.count == 1; }));

        // The count goes from 1 to 2, which shows that the right click ran the action and that the
        // left one had not run it twice.
        Testing::clickOn (hit, inside, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        ASSERT_TRUE (Testing::pumpUntil ([&] { return c.count == 2; })) << "a right click acts as a left one";

        hit.mouseDown (mouseEventAt (hit, inside));
        hit.mouseUp (mouseEventAt (hit, { -50.0f, -50.0f }));
        // The exit is sent as well, so that the display can drop the hover image and return to the
        // normal one.
        hit.mouseExit (mouseEventAt (hit, { -50.0f, -50.0f }));
        Testing::pumpFor (30);
        EXPECT_EQ (c.count, 2) << "released outside, nothing runs";
        EXPECT_EQ (c.display.getShownFileName(), c.normal);
    }

    // The hit area of the hit-box buttons is the whole button, the image box a smaller one in it.
    EXPECT_EQ (b.remove.getComponentAt (b.remove.getLocalBounds().getCentre()), &b.remove.hitArea);
    // The point (1, 1) is close to the corner, so finding the hit area there shows that it reaches
    // beyond the smaller image.
    EXPECT_EQ (b.duplicate.getComponentAt (1, 1), &b.duplicate.hitArea);

    // An action may delete the buttons that ran it.
    rig.onDelete = [&rig] { rig.buttons.reset(); };
    // The action destroys the buttons, so neither b nor the cases may be used after this click has
    // been handled.
    Testing::clickOn (b.remove.hitArea, b.remove.hitArea.getLocalBounds().toFloat().getCentre());
    ASSERT_TRUE (Testing::pumpUntil ([&] { return rig.buttons == nullptr; }));
    // Two deletions come from the loop above and one from this click.
    EXPECT_EQ (rig.deleted, 3);
}

TEST_F (HeaderButtonsTest, TheButtonsKeepTheirSizeRelativeToTheEditorWhateverTheHeadersWidth)
{
    HeaderRig rig;
    auto& scheme = rig.root.getScheme();

    struct Case
    {
        int editorWidth, editorHeight;
        juce::Rectangle<float> header;
    };

    // The first two cases keep the editor and triple the header's width: its centre moves from x =
    // 300 to x = 900 and the buttons go with it, at the same size. The last two halve the editor,
    // which halves the buttons, and then narrow the header to 90 pixels without shrinking them.
    const Case cases[] {
        { 1920, 1080, { 100.0f, 100.0f, 400.0f, 60.0f } },
        { 1920, 1080, { 300.0f, 100.0f, 1200.0f, 60.0f } },
        { 960, 540, { 50.0f, 50.0f, 200.0f, 30.0f } },
        { 960, 540, { 50.0f, 50.0f, 90.0f, 30.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.editorWidth) + " " + c.header.toString());
        rig.place (c.editorWidth, c.editorHeight, c.header);
        const juce::Point<float> editor ((float) c.editorWidth, (float) c.editorHeight);

        for (auto* button : std::initializer_list<juce::Component*> { &rig.buttons->plus, &rig.buttons->remove, &rig.buttons->duplicate })
        {
            const auto key = button->getComponentID().toStdString();
            SCOPED_TRACE (key);
            const auto r = scheme.getDimension (key);
            const juce::Point<float> size (r.getWidth() * editor.x, r.getHeight() * editor.y);
            // In the scheme, x and y are the distance from the header's centre to the button's
            // centre, and the width and height are the button's size. All four are fractions of
            // the editor, not of the header.
            const auto centre = c.header.getCentre() + juce::Point<float> (r.getX() * editor.x, r.getY() * editor.y);
            expectRect (boundsInRoot (rig.root, *button), juce::Rectangle<float> (size.x, size.y).withCentre (centre));
        }
    }

    // "Pattern" is 1600 x 580 of the design: a button 34 x 22 of it is 40.8 x 41.0 at 1920 x 1080.
    rig.place (1920, 1080, { 0.0f, 0.0f, 500.0f, 60.0f });
    EXPECT_NEAR (boundsInRoot (rig.root, rig.buttons->plus).getWidth(), 40.8f, 0.05f);
    EXPECT_NEAR (boundsInRoot (rig.root, rig.buttons->plus).getHeight(), 40.97f, 0.05f);
    // The right edge of one button must lie before the left edge of the next, so even touching
    // edges would fail.
    EXPECT_LT (boundsInRoot (rig.root, rig.buttons->plus).getRight(), boundsInRoot (rig.root, rig.buttons->remove).getX())
        << "add, delete and duplicate from left to right without overlapping";
    EXPECT_LT (boundsInRoot (rig.root, rig.buttons->remove).getRight(), boundsInRoot (rig.root, rig.buttons->duplicate).getX());

    const auto before = boundsInRoot (rig.root, rig.buttons->plus);
    // The header keeps its origin at (0, 0) while its centre would jump from x = 250 to 0. Equal
    // bounds in the root therefore mean that the buttons skipped this layout.
    rig.place (1920, 1080, { 0.0f, 0.0f, 0.0f, 60.0f });
    expectRect (boundsInRoot (rig.root, rig.buttons->plus), before); // a header without width moves nothing
}
