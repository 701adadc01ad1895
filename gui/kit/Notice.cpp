/*
 * Puts a full-size overlay into the nearest pop-up container, paints a dimmed layer with a centred
 * box on it, and follows the container's size as its component listener. show creates the object
 * on the heap and hands back a pointer that carries no ownership. Its life ends in one of two
 * ways: close hides it and posts its deletion, or the container's own deletion destroys it at
 * once. The closing flag and the safe pointers let these two ways overlap without a second
 * deletion.
 */
#include "gui/kit/Notice.h"

#include "gui/kit/Fonts.h"
#include "gui/kit/Popup.h"
#include "gui/kit/RelativeLayout.h"

namespace Kelvra::GUI
{
namespace
{
    const juce::Colour dimColour { 0x80000000 };
    const juce::Colour boxColour { 0xff282858 };
    const juce::Colour strokeColour { 0xff323262 };
    const juce::Colour textColour { 0xffd7dbf6 };
} // namespace

Notice* Notice::show (Ref<juce::Component> near, const juce::String& title, const juce::String& text)
{
    auto* container = findPopupContainer (near.get());

    if (container == nullptr)
    {
        juce::Logger::writeToLog (title + ": " + text);
        return nullptr;
    }

    return new Notice (*container, title, text); // owned by itself from now on
}

juce::Array<Notice*> Notice::findIn (juce::Component& container)
{
    juce::Array<Notice*> notices;

    // A notice that was closed stays a child until its posted deletion runs, so the closing flag
    // filters it out here.
    for (auto* child : container.getChildren())
        if (auto* notice = dynamic_cast<Notice*> (child); notice != nullptr && ! notice->closing)
            notices.add (notice);

    return notices;
}

Notice::Notice (juce::Component& containerToCover, const juce::String& titleToShow, const juce::String& textToShow)
    : title (titleToShow),
      text (textToShow),
      container (&containerToCover)
{
    setTitle (title);
    setDescription (text);
    containerToCover.addAndMakeVisible (this);
    setBounds (containerToCover.getLocalBounds());
    toFront (true);
    containerToCover.addComponentListener (this);
}

Notice::~Notice()
{
    if (auto* c = container.getComponent())
        c->removeComponentListener (this);
}

void Notice::close()
{
    if (closing)
        return;

    closing = true;
    setVisible (false);

    // A press reaches this from the notice's own mouseDown, so the deletion waits for a later
    // message. If the container dies first and takes the notice along, the safe pointer is null
    // and the delete does nothing.
    juce::Component::SafePointer<Notice> self (this);
    juce::MessageManager::callAsync ([self] { delete self.getComponent(); });
}

void Notice::mouseDown (const juce::MouseEvent&) { close(); }

juce::Rectangle<float> Notice::getBoxArea() const
{
    const auto area = getLocalBounds().toFloat();
    // A notice of 1000 by 500 gives a box of 400 by 120 at (300, 190).
    return area.withSizeKeepingCentre (area.getWidth() * 0.4f, area.getHeight() * 0.24f);
}

void Notice::paint (juce::Graphics& g)
{
    g.fillAll (dimColour);

    const auto box = getBoxArea();
    g.setColour (boxColour);
    g.fillRoundedRectangle (box, box.getHeight() * 0.06f);
    g.setColour (strokeColour);
    g.drawRoundedRectangle (box, box.getHeight() * 0.06f, 2.0f);

    const auto referenceHeight = Utils::getReferenceSize (*this).y;
    auto inner = box.reduced (box.getWidth() * 0.05f, box.getHeight() * 0.1f);

    auto titleFont = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf");
    titleFont.setHeight (referenceHeight * 0.03f);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    // removeFromTop also shrinks inner, which leaves the rest of the box to the text below.
    g.drawText (title, inner.removeFromTop (titleFont.getHeight() * 1.4f), juce::Justification::centred, true);

    auto textFont = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf");
    textFont.setHeight (referenceHeight * 0.021f);
    g.setFont (textFont);
    g.setColour (textColour);
    g.drawFittedText (text, inner.toNearestInt(), juce::Justification::centred, 4, 0.9f);
}

void Notice::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // The bounds are relative to the container, so a mere move of it changes nothing here.
    if (wasResized)
        setBounds (component.getLocalBounds());
}

void Notice::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    // Cleared before the deletion, so the destructor does not go back to a container that is being
    // destroyed. JUCE does not delete children with their parent, hence the explicit delete;
    // nothing may touch the object after it.
    container = nullptr;
    delete this;
}
} // namespace Kelvra::GUI
