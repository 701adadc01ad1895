#pragma once

#include "gui/kit/Forwarding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// A circle cut into arc slices: the pattern editor shows each pulse as a disc whose wedges are its
// steps. Every slice covers the whole pizza and draws and hit-tests only its own arc, so the pizza
// takes the mouse and forwards each event to the slice that really lies under the pointer.
// Slices are no components of their own: the pizza draws them and hands them its events (a grid
// shows thousands of steps, and a component each made building and dropping the grid slow).
// Angles run clockwise from twelve o'clock, in turns (1 is a full circle). Message thread only.

namespace Kelvra::GUI::Circular
{
/** Inner and outer radius of a pizza's slices, as fractions of half the pizza's smaller side. */
struct Radii
{
    float inner = 0.0f;
    float outer = 1.0f;
};

class Pizza;

/** One arc segment from `start` to `start + length` turns, between the radii of its pizza. A start
    of 0 lies at six o'clock. It lies over the pizza's whole area and works in the pizza's
    coordinates: the pizza draws it and sends it the mouse events (relative to the pizza) that fall
    on it. */
class Slice
{
public:
    explicit Slice (Pizza& ownerPizza);
    virtual ~Slice();

    /** Takes the pizza's area; the outline is built again when next needed. */
    void setArea (juce::Rectangle<int> newArea);
    juce::Rectangle<int> getLocalBounds() const noexcept { return area; }
    int getWidth() const noexcept { return area.getWidth(); }
    int getHeight() const noexcept { return area.getHeight(); }

    /** Whether the point (the pizza's coordinates) lies inside the outline. */
    bool acceptsPoint (juce::Point<int> point);

    /** Builds the paths again when the size, start or length changed since they were built. */
    void ensurePaths();
    /** Marks the paths for building again (after a change of start, length or radii). */
    void invalidatePaths() noexcept { pathsDirty = true; }

    /** Repaints the slice: its pizza's area, which it covers. */
    void repaint();

    /** Draws the slice (the pizza's graphics, its own state saved around each slice). */
    virtual void paint (juce::Graphics&) {}

    virtual void mouseEnter (const juce::MouseEvent&) {}
    virtual void mouseMove (const juce::MouseEvent&) {}
    virtual void mouseExit (const juce::MouseEvent&) {}
    virtual void mouseDown (const juce::MouseEvent&) {}
    virtual void mouseDrag (const juce::MouseEvent&) {}
    virtual void mouseUp (const juce::MouseEvent&) {}

    /** The pizza that owns, draws and forwards to the slice. */
    Pizza& pizza;
    float start = 0.0f;
    float length = 0.0f;
    const Radii& radii;
    /** The outline; read it after ensurePaths. */
    juce::Path path;
    juce::Rectangle<float> localBounds;

protected:
    /** Builds the outline (subclasses add their own paths). Run by ensurePaths only: a grid of
        thousands of slices resized at every zoom step builds only the paths that are used. */
    virtual void rebuildPaths();

private:
    juce::Rectangle<int> area;
    bool pathsDirty = true;

    JUCE_DECLARE_NON_COPYABLE (Slice)
};

/** Builds the outline of a slice of `length` turns from `start` in `area`: an arc band, or a wedge
    to the centre without an inner radius; a full disc for a whole turn without one; empty for a
    length of 0 or less or radii that leave no band. */
juce::Path makeSlicePath (juce::Rectangle<float> area, float start, float length, Radii radii);

/** A disc of owned slices, which it draws in order. Each press opens one undo transaction (on the
    nearest undo holder above the pizza) that the release closes as "Pizza action"; in between,
    the slice that took the press gets every drag, even across other slices. The wheel goes to
    the pizza's parent. */
class Pizza : public juce::Component, public Forwarding::Controller
{
public:
    Pizza();
    ~Pizza() override;

    /** Appends an owned slice of this pizza (made from the pizza and `args`); returns it. */
    template <typename T, typename... Args>
    T& addSlice (Args&&... args)
    {
        auto slice = std::make_unique<T> (*this, std::forward<Args> (args)...);
        auto& added = *slice;
        added.setArea (getLocalBounds());
        slices.push_back (std::move (slice));
        repaint();
        return added;
    }

    /** Deletes every slice. */
    void clearSlices();

    /** The first slice whose outline holds the point (own coordinates), or null. */
    Slice* getSliceAt (juce::Point<int> point) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    /** Gives every slice the pizza's whole area. */
    void resized() override;

    /** Whether a slice accepts the point (own coordinates). */
    bool acceptsPoint (juce::Point<int> point) override;

    /** The undo step name a press-and-release on the pizza records. */
    static inline const juce::String actionName { "Pizza action" };

    /** The slice receiving forwarded events: the one pressed, else the one under the pointer. */
    struct Target
    {
        Slice* getCurrent() const noexcept { return current; }
        void forget() noexcept { current = nullptr; }

        Slice* current = nullptr;
    };

    std::vector<std::unique_ptr<Slice>> slices;
    Target forwarder;
    Radii radii;

private:
    /** Moves the hover to `slice` (null: none): the previous one gets an exit, a new one an enter,
        the hovered one a move. */
    void setHovered (Slice* slice, const juce::MouseEvent& event);

    /** Counts the rebuilds of the slice list, so that a call into a slice that rebuilt the list
        touches no deleted slice afterwards. */
    uint64_t generation = 0;

    JUCE_DECLARE_NON_COPYABLE (Pizza)
};
} // namespace Kelvra::GUI::Circular
