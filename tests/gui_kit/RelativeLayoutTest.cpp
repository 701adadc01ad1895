/*
 * Checks the helpers that place components and text by fractions of the editor's size, the holder
 * of an optional child, updates posted to a container, and the undo controller. Apart from the
 * holder, they look through a component's ancestors for what they need: a reference size, an
 * update container or an undo holder. The fixture's editor is all three, and the tests build small
 * trees below or outside it and check what is found. Updates are posted, so those tests pump the
 * message loop before they count.
 */
#include "support/TestSupport.h"

#include "gui/kit/OptionalComp.h"
#include "gui/kit/RelativeLayout.h"
#include "gui/kit/UndoController.h"
#include "gui/kit/UpdateContainer.h"

#include <memory>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
/** What the product editor is to these helpers: the reference size, an update container and an
    undo holder. */
struct Editor : Utils::BoundsReferenceComp, UpdateContainer, Undo::Holder
{
    void triggerUpdate() override { ++updates; }
    Undo::Interface& getUndoInterface() override { return undo; }

    int updates = 0;
    Undo::Interface undo;
};

/** Exact float bounds of a component in its parent's coordinates. */
juce::Rectangle<float> boundsInParent (const juce::Component& c)
{
    // A placement can be fractional, such as y 36.5, which integer bounds cannot hold, so the
    // transform has to be applied to get the real position.
    return c.getBounds().toFloat().transformedBy (c.getTransform());
}

class RelativeLayout : public Testing::Test
{
protected:
    void SetUp() override
    {
        editor.setSize (960, 540);
        editor.addAndMakeVisible (parent);
        parent.setBounds (100, 50, 400, 100);
        parent.addAndMakeVisible (child);
    }

    Editor editor;
    juce::Component parent, child;
};

TEST_F (RelativeLayout, ReferencePlacementSizesByTheEditorAndCentresInTheParent)
{
    struct Case
    {
        juce::Rectangle<float> fractions;
        juce::Rectangle<float> expected;
    };

    // Sizes and offsets are fractions of the 960 by 540 editor, but the centre is that of the 400
    // by 100 parent. First: 96 by 27 at (400 - 96) / 2 = 152 and (100 - 27) / 2 = 36.5. Second: x
    // moves by 0.01 * 960 = 9.6. Third: 480 by 270 is larger than the parent, so x is -40 and y is
    // -85 - 0.02 * 540 = -95.8.
    const Case cases[] = {
        { { 0.0f, 0.0f, 0.1f, 0.05f }, { 152.0f, 36.5f, 96.0f, 27.0f } },
        { { 0.01f, 0.0f, 0.1f, 0.05f }, { 161.6f, 36.5f, 96.0f, 27.0f } },
        { { 0.0f, -0.02f, 0.5f, 0.5f }, { -40.0f, -95.8f, 480.0f, 270.0f } },
    };

    for (const auto& c : cases)
    {
        Utils::setBoundsFromReference (child, c.fractions);
        const auto placed = boundsInParent (child);
        EXPECT_NEAR (placed.getX(), c.expected.getX(), 1.0e-3);
        EXPECT_NEAR (placed.getY(), c.expected.getY(), 1.0e-3);
        EXPECT_NEAR (placed.getWidth(), c.expected.getWidth(), 1.0e-3);
        EXPECT_NEAR (placed.getHeight(), c.expected.getHeight(), 1.0e-3);
    }
}

TEST_F (RelativeLayout, ReferencePlacementLeavesTheComponentWhereItWasWhenItCannotPlaceIt)
{
    child.setBounds (1, 2, 3, 4);

    // The calls fail for no width, a negative height, an empty parent and no parent. The parent is
    // emptied after the first two, so that those fail by their own fractions.
    Utils::setBoundsFromReference (child, { 0.0f, 0.0f, 0.0f, 0.05f });
    Utils::setBoundsFromReference (child, { 0.0f, 0.0f, 0.1f, -0.05f });
    parent.setSize (0, 100);
    Utils::setBoundsFromReference (child, { 0.0f, 0.0f, 0.1f, 0.05f });
    juce::Component orphan;
    Utils::setBoundsFromReference (orphan, { 0.0f, 0.0f, 0.1f, 0.05f });

    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_TRUE (orphan.getBounds().isEmpty());
}

TEST_F (RelativeLayout, WithoutAReferenceTheTopLevelComponentIsTheReference)
{
    juce::Component top, middle, leaf;
    top.setSize (200, 100);
    top.addAndMakeVisible (middle);
    middle.setBounds (0, 0, 100, 50);
    middle.addAndMakeVisible (leaf);

    // The topmost ancestor counts, 200 by 100, and not the direct parent with its 100 by 50.
    EXPECT_EQ (Utils::getReferenceSize (leaf), juce::Point<float> (200.0f, 100.0f));
    EXPECT_EQ (Utils::getReferenceSize (top), juce::Point<float> (200.0f, 100.0f)) << "a component without parent is its own";
    EXPECT_EQ (Utils::getReferenceSize (child), juce::Point<float> (960.0f, 540.0f));
}

TEST_F (RelativeLayout, TextFromReferenceIsAFractionOfTheEditorHeightAndCentred)
{
    child.setBounds (0, 0, 200, 40);
    // Starts cleared, so a pixel with alpha above 0 is ink of the text.
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);

    Utils::drawTextFromReference (g, "Text", child, juce::Justification::centredLeft, 0.03f);
    // 0.03 * 540 = 16.2: the child's own height of 40 plays no part in the font size.
    EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 16.2f);

    // Ink lies only within the centred band of the font's height.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                // The band runs from (40 - 16.2) / 2 = 11.9 to (40 + 16.2) / 2 = 28.1, rounded
                // outwards to rows 11 and 29.
                EXPECT_GE (y, (int) std::floor ((40.0f - 16.2f) / 2.0f)) << y;
                EXPECT_LE (y, (int) std::ceil ((40.0f + 16.2f) / 2.0f)) << y;
            }
}

TEST_F (RelativeLayout, OptionalCompLaysItsChildOutOnceItHasASize)
{
    OptionalComp holder;
    holder.setComp (std::make_unique<juce::Component>());
    auto* held = holder.getComp();
    ASSERT_NE (held, nullptr);
    EXPECT_TRUE (held->isVisible());
    EXPECT_EQ (held->getParentComponent(), &holder);
    EXPECT_TRUE (held->getBounds().isEmpty()) << "an empty holder does not lay its child out";

    // The first real size makes the holder lay its child out over its whole area.
    holder.setSize (30, 20);
    EXPECT_EQ (held->getBounds(), juce::Rectangle<int> (0, 0, 30, 20));

    juce::Component::SafePointer<juce::Component> watch (held);
    holder.setComp (nullptr);
    EXPECT_EQ (watch.getComponent(), nullptr) << "replacing the child deletes the old one";
}

//==============================================================================
TEST_F (RelativeLayout, UpdatesArePostedToTheNearestContainer)
{
    int callbacks = 0;
    // The order of the two calls matters: the plain update runs first, so the callback sees a
    // count of 1, and the callback's own update then makes it 2.
    Utils::triggerUpdateAsync (child);
    Utils::triggerUpdateAsync (child, [&] {
        ++callbacks;
        EXPECT_EQ (editor.updates, 1) << "the callback runs before its own update";
    });
    EXPECT_EQ (editor.updates, 0) << "never inside the call";

    ASSERT_TRUE (Testing::pumpUntil ([&] { return editor.updates == 2; }));
    EXPECT_EQ (callbacks, 1);

    // Outside any container: the first form posts nothing, the second still calls back.
    juce::Component outside;
    Utils::triggerUpdateAsync (outside);
    Utils::triggerUpdateAsync (outside, [&] { ++callbacks; });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return callbacks == 2; }));
    EXPECT_EQ (editor.updates, 2);
}

TEST_F (RelativeLayout, PostedUpdateOfAContainerDestroyedMeanwhileDoesNothing)
{
    auto doomed = std::make_unique<Editor>();
    juce::Component inner;
    doomed->addAndMakeVisible (inner);
    int callbacks = 0;

    // Both calls are posted while the editor lives and are delivered after it has gone. The
    // updates must then be dropped, but the callback still runs.
    Utils::triggerUpdateAsync (inner);
    Utils::triggerUpdateAsync (inner, [&] { ++callbacks; });
    doomed->removeChildComponent (&inner);
    doomed.reset();

    ASSERT_TRUE (Testing::pumpUntil ([&] { return callbacks == 1; }));
    // Runs the loop on, in case an update is still waiting.
    Testing::pumpFor (20);
}

TEST_F (RelativeLayout, UndoControllerFollowsTheComponentsPlaceInTheTree)
{
    juce::Component slider;
    // Refers to the slider, so it is declared after it and destroyed before it.
    UndoController controller (slider);
    EXPECT_EQ (controller.undo, nullptr);

    parent.addAndMakeVisible (slider);
    EXPECT_EQ (controller.undo, &editor.undo);

    juce::Component elsewhere;
    elsewhere.addAndMakeVisible (slider);
    // A tree without an undo holder gives the fallback and not null, which the controller had
    // before the slider was first given a parent.
    EXPECT_EQ (controller.undo, &Undo::getFallbackInterface());

    // Moving an ancestor counts too.
    parent.addAndMakeVisible (slider);
    // The slider stays in its parent here, so the controller has to search upwards again to learn
    // that the editor is no longer above it.
    editor.removeChildComponent (&parent);
    EXPECT_EQ (controller.undo, &Undo::getFallbackInterface());
}
} // namespace
