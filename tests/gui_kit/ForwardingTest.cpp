/*
 * Checks how mouse events that arrive at one component are passed on to another below a given
 * root. findTarget picks the receiver from the position, and the manager sends the event there and
 * remembers the current target, so that later moves can produce enter and exit. Events are made in
 * the owner's coordinates, and recording components write what reaches them into a shared log,
 * which shows the order across several targets.
 */
#include "support/TestSupport.h"
#include "KitMouse.h"

#include "gui/kit/Forwarding.h"

#include <memory>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
/** A component that writes every forwarded event into a shared log. */
struct Recorder : juce::Component
{
    // Keeps a reference to the log, which must therefore outlive the recorder.
    Recorder (const juce::String& nameToUse, std::vector<juce::String>& logToUse) : log (logToUse)
    {
        setName (nameToUse);
    }

    void mouseEnter (const juce::MouseEvent&) override { log.push_back (getName() + " enter"); }
    void mouseExit (const juce::MouseEvent&) override { log.push_back (getName() + " exit"); }
    void mouseMove (const juce::MouseEvent&) override { log.push_back (getName() + " move"); }
    void mouseDown (const juce::MouseEvent& e) override
    {
        log.push_back (getName() + " down");
        lastDown = e.getPosition();
    }

    std::vector<juce::String>& log;
    juce::Point<int> lastDown;
};

/** A slice of a shared square: it takes only the points of its own half. */
struct Slice : Recorder, Forwarding::Controller
{
    Slice (const juce::String& nameToUse, std::vector<juce::String>& logToUse, bool leftHalf)
        : Recorder (nameToUse, logToUse), left (leftHalf)
    {
    }

    // Splits the bounds at half the width without overlap: at a width of 100, x = 49 belongs to
    // the left slice and x = 50 to the right one.
    bool acceptsPoint (juce::Point<int> p) override
    {
        return getLocalBounds().contains (p) && (left ? p.x < getWidth() / 2 : p.x >= getWidth() / 2);
    }

    bool left;
};

class MouseForwarding : public Testing::Test
{
protected:
    MouseForwarding()
    {
        owner.setBounds (0, 0, 200, 200);
        owner.setVisible (true); // as a window is: coverage is decided from the top
        owner.addAndMakeVisible (root);
        // The offset matters for the numbers in the tests: (60, 60) in the owner is (10, 10) in
        // the root and in both slices.
        root.setBounds (50, 50, 100, 100);
        root.addAndMakeVisible (*left);
        root.addAndMakeVisible (*right);
        left->setBounds (0, 0, 100, 100);  // both cover the whole root
        right->setBounds (0, 0, 100, 100);
    }

    juce::MouseEvent at (float x, float y) { return Testing::mouseEventAt (owner, { x, y }); }

    // Declared first, so that it exists before the slices take a reference to it and is destroyed
    // after them.
    std::vector<juce::String> log;
    juce::Component owner, root;
    std::unique_ptr<Slice> left = std::make_unique<Slice> ("A", log, true);
    std::unique_ptr<Slice> right = std::make_unique<Slice> ("B", log, false);
    Forwarding::Manager manager;
};

TEST_F (MouseForwarding, OverlappingSlicesGiveTheEventToTheFirstThatAcceptsThePoint)
{
    // The right slice was added later and lies in front, but x = 10 is not in its half, so the
    // left one behind it gets the event. At 140 the local x is 90, which the right one accepts.
    EXPECT_EQ (Forwarding::findTarget (root, at (60, 60)), left.get());
    EXPECT_EQ (Forwarding::findTarget (root, at (140, 60)), right.get()) << "the first slice declines, the second takes it";

    // A slice that declines does not hide its children.
    std::vector<juce::String> unused;
    Recorder inner ("inner", unused);
    right->addAndMakeVisible (inner);
    inner.setBounds (0, 0, 20, 20);
    // The point is (10, 10) within the right slice: refused by the slice itself, but inside the
    // child's 20 by 20 area.
    EXPECT_EQ (Forwarding::findTarget (*right, at (60, 60)), &inner);

    EXPECT_EQ (Forwarding::findTarget (root, at (10, 10)), nullptr) << "outside the root's subtree";
}

TEST_F (MouseForwarding, PlainChildCoveredBySiblingIsNoTarget)
{
    std::vector<juce::String> unused;
    juce::Component plainRoot;
    Recorder below ("below", unused), above ("above", unused);
    owner.addAndMakeVisible (plainRoot);
    // Placed at the owner's origin, so that event positions and local positions are the same here.
    plainRoot.setBounds (0, 0, 100, 100);
    plainRoot.addAndMakeVisible (below);
    plainRoot.addAndMakeVisible (above);
    below.setBounds (0, 0, 100, 100);
    above.setBounds (50, 0, 50, 100);

    // x = 75 lies in both children, and the one added later is in front; x = 25 lies only in the
    // one behind.
    EXPECT_EQ (Forwarding::findTarget (plainRoot, at (75, 10)), &above) << "below contains the point but is covered there";
    EXPECT_EQ (Forwarding::findTarget (plainRoot, at (25, 10)), &below);
}

TEST_F (MouseForwarding, MouseDownReachesTheTargetInItsOwnCoordinates)
{
    // (5, 5) is outside the root, so the manager reports false and sends nothing.
    EXPECT_FALSE (manager.tryMouseDown (root, at (5, 5)));
    EXPECT_TRUE (log.empty());

    EXPECT_TRUE (manager.tryMouseDown (root, at (140, 70)));
    EXPECT_EQ (log, (std::vector<juce::String> { "B down" }));
    // The root starts at (50, 50) and the slice at the root's origin, so (140, 70) arrives as (90,
    // 20).
    EXPECT_EQ (right->lastDown, juce::Point<int> (90, 20));
    EXPECT_EQ (manager.getCurrent(), right.get());
}

// The first move onto a target sends enter and then move, and a further move on it sends only
// move. On a change the old target gets its exit before the new one gets its enter.
TEST_F (MouseForwarding, HoverSendsEnterAndExitOnlyWhenTheTargetChanges)
{
    EXPECT_TRUE (manager.tryMove (root, at (60, 60)));
    EXPECT_TRUE (manager.tryMove (root, at (70, 60)));
    EXPECT_TRUE (manager.tryMove (root, at (140, 60)));
    EXPECT_FALSE (manager.tryMove (root, at (5, 5)));
    manager.setHovered (nullptr, at (5, 5)); // what the owner does when no root takes the move

    EXPECT_EQ (log, (std::vector<juce::String> { "A enter", "A move", "A move", "A exit", "B enter", "B move", "B exit" }));
    EXPECT_EQ (manager.getCurrent(), nullptr);
}

TEST_F (MouseForwarding, DeletedHoveredTargetGetsNoFurtherEvents)
{
    manager.tryMove (root, at (60, 60));
    left.reset();
    // The manager must notice the deletion by itself, since nobody tells it; otherwise the next
    // move would send an exit to a destroyed component.
    EXPECT_EQ (manager.getCurrent(), nullptr);

    log.clear();
    manager.tryMove (root, at (140, 60));
    manager.setHovered (nullptr, at (5, 5));
    EXPECT_EQ (log, (std::vector<juce::String> { "B enter", "B move", "B exit" })) << "no exit for the deleted slice";

    // A slice hovered earlier and deleted later is not listened to any more.
    right.reset();
    manager.setHovered (nullptr, at (5, 5));
    EXPECT_EQ (manager.getCurrent(), nullptr);
}

TEST_F (MouseForwarding, CursorIsSetOnTheWholeSubtree)
{
    juce::Component grandChild;
    left->addAndMakeVisible (grandChild);

    // Sets the cursor on the root itself too, and goes down as far as the grandchild; the owner
    // above is left alone.
    Utils::setMouseCursorRecursively (root, juce::MouseCursor::CrosshairCursor);

    // The casts give the list a single element type, without which the loop could not deduce it
    // from component and slice pointers.
    for (auto* c : { &root, static_cast<juce::Component*> (left.get()), static_cast<juce::Component*> (right.get()), &grandChild })
        EXPECT_EQ (c->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));

    EXPECT_NE (owner.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor)) << "the parent keeps its own";
}
} // namespace
