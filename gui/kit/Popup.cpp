/*
 * Carries a pop-up through opening, attaching and closing. open and close both go through setComp,
 * which ends in compChanged; with content that calls attach, and a timer repeats the attempt until
 * a container is found. attach then puts the catcher and the pop-up into the container and asks
 * the owner to place the pop-up again.
 */
#include "gui/kit/Popup.h"

#include "plugin/Layout.h"

namespace Kelvra::GUI
{
namespace
{
    constexpr int attachIntervalMs = 33;
}

juce::Component* findPopupContainer (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<PopupContainer*> (c) != nullptr)
            return c;

    return nullptr;
}

//==============================================================================
void DummyClickComp::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

void DummyClickComp::mouseDown (const juce::MouseEvent&)
{
    // The call may delete this component: run a copy and touch nothing afterwards.
    if (auto callback = onClick)
        callback();
}

//==============================================================================
PopupComp::PopupComp (juce::Component& ownerComponent) : owner (&ownerComponent)
{
    ownerComponent.addAndMakeVisible (this);
}

PopupComp::~PopupComp()
{
    attachTimer.reset();
    dummyClickComp.reset();
    comp.reset();
}

void PopupComp::open (std::unique_ptr<juce::Component> content)
{
    setComp (std::move (content));
}

void PopupComp::close()
{
    if (comp != nullptr)
        setComp (nullptr);
}

void PopupComp::placeInOwner (juce::Rectangle<float> areaInOwner)
{
    auto* parent = getParentComponent();

    if (owner == nullptr || parent == nullptr)
        return;

    // Under the owner the rectangle already fits. Inside the container it is converted: with the
    // owner at (100, 50) there, (0, 30, 80, 200) becomes (100, 80, 80, 200).
    if (parent != owner.getComponent())
        areaInOwner = parent->getLocalArea (owner.getComponent(), areaInOwner);

    Utils::setBounds (*this, areaInOwner);
}

void PopupComp::compChanged()
{
    if (comp != nullptr)
    {
        wasOpen = true;
        comp->setVisible (true);
        addAndMakeVisible (*comp);
        resized();

        // Created before the first attempt but started only if that fails; an idle timer is
        // cleared by the message attach posts.
        attachTimer = std::make_unique<Events::TimerCallback> (CallbackFunc { [this] {
            if (attach() && attachTimer != nullptr)
                attachTimer->stopTimer();
        } });

        if (! attach())
            attachTimer->startTimer (attachIntervalMs);

        return;
    }

    resized();
    attachTimer.reset();

    // setComp (nullptr) on a closed pop-up also gets here; the flag keeps onClose to one call per
    // opening.
    if (wasOpen)
    {
        wasOpen = false;
        onClose();
    }

    // After a press on the catcher this deletes it during its own mouseDown, which is why
    // mouseDown runs a copy of the callback.
    dummyClickComp.reset();
    layOutOwner();
}

bool PopupComp::attach()
{
    // The search starts at the parent, so a pop-up already inside the container finds it again
    // when its content is replaced.
    auto* found = findPopupContainer (getParentComponent());
    container = found;

    if (found == nullptr)
        return false;

    // A timer is never deleted inside its own callback: the finished timer goes afterwards.
    juce::Component::SafePointer<PopupComp> self (this);
    juce::MessageManager::callAsync ([self] {
        // A running timer belongs to a later opening that is still looking for a container, so it
        // is kept.
        if (auto* popup = self.getComponent(); popup != nullptr && popup->attachTimer != nullptr && ! popup->attachTimer->isTimerRunning())
            popup->attachTimer.reset();
    });

    auto catcher = std::make_unique<DummyClickComp>();
    catcher->colour = dimColour;
    catcher->onClick = [self] {
        auto* popup = self.getComponent();

        if (popup != nullptr && popup->comp != nullptr && (! popup->canClose || popup->canClose()))
            popup->setComp (nullptr);
    };
    dummyClickComp = std::move (catcher);
    dummyClickComp->repaint();

    found->addAndMakeVisible (*dummyClickComp);
    // Added after the catcher to lie in front of it; the new parent also takes the pop-up away
    // from the owner.
    found->addAndMakeVisible (this);
    toFront (true);

    layOutOwner();
    resized();
    return true;
}

void PopupComp::layOutOwner()
{
    if (owner != nullptr)
        owner->resized();
}

void PopupComp::resized()
{
    if (comp != nullptr && getWidth() > 0 && getHeight() > 0)
        Utils::setBounds (*comp, getLocalBounds().toFloat());

    if (dummyClickComp != nullptr)
        if (auto* parent = dummyClickComp->getParentComponent(); parent != nullptr && parent->getWidth() > 0 && parent->getHeight() > 0)
            Utils::setBounds (*dummyClickComp, parent->getLocalBounds().toFloat());
}
} // namespace Kelvra::GUI
