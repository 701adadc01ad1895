#pragma once

#include "gui/kit/Forwarding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// A circle cut into arc slices: the pattern editor shows each pulse as a disc whose wedges are its
// steps. Every slice covers the whole pizza and draws and hit-tests only its own arc, so the pizza
// takes the mouse and forwards each event to the slice that really lies under the pointer.
// Angles run clockwise from twelve o'clock, in turns (1 is a full circle). Message thread only.

namespace Kelvra::GUI::Circular
{
/** Inner and outer radius of a pizza's slices, as fractions of half the pizza's smaller side. */
struct Radii
{
    float inner = 0.0f;
    float outer = 1.0f;
};

/** One arc segment from `start` to `start + length` turns, between the radii of its pizza. A start
    of 0 lies at six o'clock. */
class Slice : public juce::Component, public Forwarding::Controller
{
public:
    /** Takes no clicks itself: its pizza forwards them. */
    explicit Slice (const Radii& radiiToUse);
    ~Slice() override;

    /** Takes the new size; the outline is built again when next needed. */
    void resized() override;

    /** Whether the point (own coordinates) lies inside the outline. */
    bool acceptsPoint (juce::Point<int> point) override;

    /** Builds the paths again when the size, start or length changed since they were built. */
    void ensurePaths();
    /** Marks the paths for building again (after a change of start, length or radii). */
    void invalidatePaths() noexcept { pathsDirty = true; }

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
    bool pathsDirty = true;

private:
    JUCE_DECLARE_NON_COPYABLE (Slice)
};

/** Builds the outline of a slice of `length` turns from `start` in `area`: an arc band, or a wedge
    to the centre without an inner radius; a full disc for a whole turn without one; empty for a
    length of 0 or less or radii that leave no band. */
juce::Path makeSlicePath (juce::Rectangle<float> area, float start, float length, Radii radii);

/** A disc of owned slices. Each press opens one undo transaction (on the nearest undo holder above
    the pizza) that the release closes as "Pizza action"; in between, the slice that took the press
    gets every drag, even across other slices. The wheel goes to the pizza's parent. */
class Pizza : public juce::Component, public Forwarding::Controller
{
public:
    Pizza();
    ~Pizza() override;

    /** Appends an owned slice of this pizza, added as a visible child; returns it. */
    template <typename T, typename... Args>
    T& addSlice (Args&&... args)
    {
        auto slice = std::make_unique<T> (radii, std::forward<Args> (args)...);
        auto& added = *slice;
        slices.push_back (std::move (slice));
        sliceParent.addAndMakeVisible (added);
        added.setBounds (0, 0, sliceParent.getWidth(), sliceParent.getHeight());
        return added;
    }

    /** Deletes every slice. */
    void clearSlices();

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

    std::vector<std::unique_ptr<Slice>> slices;
    juce::Component& sliceParent { *this };
    Forwarding::Manager forwarder;
    Radii radii;

private:
    JUCE_DECLARE_NON_COPYABLE (Pizza)
};
} // namespace Kelvra::GUI::Circular
