#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Callbacks.h"
#include "gui/kit/OptionalComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Pop-ups: a component shown above the whole interface inside the nearest pop-up container (the
// product editor), over a click catcher that closes it. Message thread only.

namespace Kelvra::GUI
{
/** A component (the product editor) that hosts pop-ups and drop-down menus. */
class PopupContainer
{
public:
    virtual ~PopupContainer() = default;

    /** The look-and-feel of the pop-up menus shown inside the container. */
    virtual juce::LookAndFeel& getPopupLookAndFeel() = 0;
};

/** Message thread: the first PopupContainer among `component` and its parents, as a component; null
    when there is none. */
juce::Component* findPopupContainer (juce::Component* component);

/** The layer behind an open pop-up: it covers the container, paints it in one colour and calls
    back on every press (any button). */
class DummyClickComp : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    juce::Colour colour { 0x80000000 };
    std::function<void()> onClick;
};

/** Shows a content component (its only child; none means closed) above everything inside the
    nearest PopupContainer up its owner's parents. It starts as a visible child of its owner; once
    opened it moves into the container in front of a click catcher, trying at once and then every
    33 ms until there is a container. A press on the catcher closes it when `canClose` allows. The
    owner is asked to lay out again whenever the pop-up attaches or closes, and places the pop-up
    in its resized (placeInOwner turns the owner's coordinates into the pop-up's parent's). */
class PopupComp : public OptionalComp
{
public:
    /** The owner must outlive nothing: a deleted owner is simply not called any more. */
    explicit PopupComp (juce::Component& ownerComponent);
    ~PopupComp() override;

    /** Shows `content`, replacing (and deleting) any earlier content. */
    void open (std::unique_ptr<juce::Component> content);
    /** Removes and deletes the content; nothing happens when the pop-up is closed. */
    void close();
    bool isOpen() const noexcept { return comp != nullptr; }
    /** True once the pop-up lives inside a container (until it is destroyed). */
    bool isAttached() const noexcept { return container != nullptr; }

    /** Places the pop-up on a rectangle given in the owner's coordinates, wherever the pop-up lives
        now (under the owner or inside the container). */
    void placeInOwner (juce::Rectangle<float> areaInOwner);

    /** With content: shows it and attaches; without: stops trying, removes the catcher, tells
        onClose (once per opening) and lets the owner lay out again. */
    void compChanged() override;
    /** The content fills the pop-up, the catcher its parent. */
    void resized() override;

    /** Asked before a press on the catcher closes the pop-up. */
    std::function<bool()> canClose = [] { return true; };
    /** Called after the content went away. */
    CallbackFunc onClose;
    /** The colour the catcher paints the container in. */
    juce::Colour dimColour { 0x80000000 };

    juce::Component* getOwner() const noexcept { return owner.getComponent(); }
    juce::Component* getContainer() const noexcept { return container.getComponent(); }
    DummyClickComp* getClickCatcher() const noexcept { return dummyClickComp.get(); }

private:
    /** Moves into the nearest container; true when there was one. */
    bool attach();
    void layOutOwner();

    juce::Component::SafePointer<juce::Component> owner;
    juce::Component::SafePointer<juce::Component> container;
    std::unique_ptr<DummyClickComp> dummyClickComp;
    std::unique_ptr<Events::TimerCallback> attachTimer;
    bool wasOpen = false;

    JUCE_DECLARE_NON_COPYABLE (PopupComp)
};

/** A pop-up made for showing a T. */
template <typename T>
class Popup : public PopupComp
{
public:
    using PopupComp::PopupComp;

    /** Opens the pop-up on a new T built from `args`; returns it. */
    template <typename... Args>
    T& show (Args&&... args)
    {
        auto content = std::make_unique<T> (std::forward<Args> (args)...);
        auto& shown = *content;
        open (std::move (content));
        return shown;
    }

    /** The T shown, or null while closed. */
    T* getContent() const { return dynamic_cast<T*> (getComp()); }
};
} // namespace Kelvra::GUI
