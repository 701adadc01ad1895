/*
 * Checks that components land exactly on fractional rectangles although JUCE keeps component
 * bounds as whole numbers. The layout code under test gives a component rounded bounds and makes
 * up the difference with a transform, so the tests map corners through that transform and compare
 * them with the rectangle asked for. Flex boxes, nested ones included, are checked the same way.
 * The last test covers a holder that owns one child and stretches it over itself.
 */
#include "support/TestSupport.h"

#include "gui/kit/OptionalComp.h"
#include "plugin/Layout.h"

using namespace Kelvra;

namespace
{
class FractionalLayout : public Testing::Test
{
};

/** Where the component's own top-left and bottom-right corners land in its parent. */
juce::Rectangle<float> placedArea (const juce::Component& c)
{
    // getBounds() leaves the transform out, so both corners are mapped through it here. Two
    // corners describe the area only while the transform has no rotation or shear.
    const auto t = c.getTransform();
    auto topLeft = c.getPosition().toFloat();
    auto bottomRight = c.getBounds().getBottomRight().toFloat();
    t.transformPoint (topLeft.x, topLeft.y);
    t.transformPoint (bottomRight.x, bottomRight.y);
    return { topLeft, bottomRight };
}

void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-4f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-4f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-4f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-4f);
}

TEST_F (FractionalLayout, AComponentGetsRoundedBoundsStretchedExactlyOntoTheRectangle)
{
    struct Case
    {
        juce::Rectangle<float> r;
        juce::Rectangle<int> bounds;
        float sx, sy, tx, ty;
    };

    // The first row works out as scale 99.5 / 100 = 0.995 and 50.5 / 50 = 1.01, then offset 10.4 -
    // 10 * 0.995 = 0.45 and 20.6 - 21 * 1.01 = -0.61. Halves round to the even neighbour: 2.5
    // gives 2, 3.5 gives 4 and -2.5 gives -2.
    const Case cases[] = {
        { { 10.4f, 20.6f, 99.5f, 50.5f }, { 10, 21, 100, 50 }, 0.995f, 1.01f, 0.45f, -0.61f },
        { { 12.0f, 8.0f, 40.0f, 30.0f }, { 12, 8, 40, 30 }, 1.0f, 1.0f, 0.0f, 0.0f },
        { { 2.5f, 3.5f, 20.0f, 20.0f }, { 2, 4, 20, 20 }, 1.0f, 1.0f, 0.5f, -0.5f },
        { { -2.5f, 0.0f, 10.0f, 10.0f }, { -2, 0, 10, 10 }, 1.0f, 1.0f, -0.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.r.toString());
        juce::Component component;
        // A rotation left over from before must be replaced, not combined with the new transform;
        // otherwise the off-diagonal terms below would not be zero.
        component.setTransform (juce::AffineTransform::rotation (1.0f));

        GUI::Utils::setBounds (component, c.r);

        const auto t = component.getTransform();
        EXPECT_EQ (component.getBounds(), c.bounds);
        EXPECT_NEAR (t.mat00, c.sx, 1.0e-5f);
        EXPECT_NEAR (t.mat11, c.sy, 1.0e-5f);
        EXPECT_NEAR (t.mat02, c.tx, 1.0e-4f);
        EXPECT_NEAR (t.mat12, c.ty, 1.0e-4f);
        EXPECT_EQ (t.mat01, 0.0f);
        EXPECT_EQ (t.mat10, 0.0f);
        expectNear (placedArea (component), c.r);
    }
}

TEST_F (FractionalLayout, ARectangleThatRoundsToNothingKeepsTheEarlierTransform)
{
    juce::Component component;
    GUI::Utils::setBounds (component, { 10.4f, 20.6f, 99.5f, 50.5f });
    const auto earlier = component.getTransform();

    // The width 0.4 rounds to 0, and a scale of 0.4 / 0 has no usable value. The rounded bounds
    // are still applied, but the transform stays as it was.
    GUI::Utils::setBounds (component, { 5.0f, 5.0f, 0.4f, 30.0f });

    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (5, 5, 0, 30));
    EXPECT_TRUE (component.getTransform() == earlier);
}

TEST_F (FractionalLayout, AFlexBoxPlacesItsComponentsAndThoseOfNestedBoxesExactly)
{
    juce::Component left, top, bottom;
    juce::FlexBox nested;
    nested.flexDirection = juce::FlexBox::Direction::column;
    nested.items.add (juce::FlexItem (top).withFlex (1.0f));
    nested.items.add (juce::FlexItem (bottom).withFlex (2.0f));

    juce::FlexBox outer;
    outer.items.add (juce::FlexItem (left).withFlex (1.0f));
    outer.items.add (juce::FlexItem (nested).withFlex (2.0f));
    outer.items.add (juce::FlexItem().withFlex (1.0f));

    // The flex shares 1, 2 and 1 split the width 101 into 25.25, 50.5 and 25.25. The outer item
    // refers to the nested box itself, so this one call also fills in the bounds of its items. The
    // third item has no component and only takes up space.
    outer.performLayout (juce::Rectangle<float> (0.0f, 0.0f, 101.0f, 50.5f));
    GUI::Utils::applyFlexBox (outer);

    expectNear (placedArea (left), outer.items[0].currentBounds);
    expectNear (placedArea (top), nested.items[0].currentBounds);
    expectNear (placedArea (bottom), nested.items[1].currentBounds);
    EXPECT_NEAR (placedArea (bottom).getBottom(), 50.5f, 1.0e-4f);
    EXPECT_NEAR (placedArea (bottom).getWidth(), 50.5f, 1.0e-4f);
}

TEST_F (FractionalLayout, AnOptionalComponentKeepsItsOnlyChildFillingIt)
{
    GUI::OptionalComp holder;
    auto first = std::make_unique<juce::Component>();
    first->setBounds (1, 2, 3, 4);
    // Turns null when the component is deleted, which is how the test later sees that the holder
    // destroyed the child it replaced.
    juce::Component::SafePointer<juce::Component> firstPointer (first.get());

    holder.setComp (std::move (first));
    EXPECT_TRUE (firstPointer->isVisible());
    EXPECT_EQ (firstPointer->getParentComponent(), &holder);
    EXPECT_EQ (firstPointer->getBounds(), juce::Rectangle<int> (1, 2, 3, 4)); // 0 by 0: left alone

    holder.setSize (50, 40);
    EXPECT_EQ (firstPointer->getBounds(), juce::Rectangle<int> (0, 0, 50, 40));

    holder.setComp (std::make_unique<juce::Component>());
    EXPECT_EQ (firstPointer.getComponent(), nullptr);
    EXPECT_EQ (holder.getComp()->getBounds(), juce::Rectangle<int> (0, 0, 50, 40));
    EXPECT_EQ (holder.getNumChildComponents(), 1);

    // Both flags start as the opposite of what is expected, so the checks fail if the call leaves
    // either one unwritten.
    bool clicksOnItself = true, clicksOnChildren = false;
    holder.getInterceptsMouseClicks (clicksOnItself, clicksOnChildren);
    EXPECT_FALSE (clicksOnItself);
    EXPECT_TRUE (clicksOnChildren);
}
} // namespace
