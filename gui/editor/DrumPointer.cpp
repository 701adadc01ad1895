#include "gui/editor/DrumPointer.h"

#include "foundation/Singleton.h"
#include "gui/editor/PadRoles.h"

#include <algorithm>
#include <vector>

namespace Kelvra::GUI::Plugins::Taktiva
{
DrumPointer::DrumPointer()
{
    // The tip first: the arrow is drawn over it.
    addAndMakeVisible (tip);
    addAndMakeVisible (arrow);
}

void DrumPointer::resized()
{
    placeChild (tip, "DrumPointer");
    placeChild (arrow, "ArrowPointer");
}

juce::String getDrumPointerName (int pad)
{
    return "DrumPointer " + juce::String (pad);
}

namespace
{
    /** The editors that registered the pointers, oldest first. */
    std::vector<juce::Component::SafePointer<juce::Component>>& getEditors()
    {
        static std::vector<juce::Component::SafePointer<juce::Component>> editors;
        return editors;
    }

    /** The newest of them that still exists. */
    juce::Component* findEditor()
    {
        auto& editors = getEditors();

        for (auto it = editors.rbegin(); it != editors.rend(); ++it)
            if (auto* editor = it->getComponent())
                return editor;

        return nullptr;
    }

    void paintPointer (int pad, juce::Graphics& g, const juce::Rectangle<float>& area)
    {
        // Inside an editor the pointer finds the editor's scheme. It is not shown there: it is
        // only painted into the image below and goes with this call.
        auto* editor = findEditor();

        if (editor == nullptr)
            return;

        DrumPointer pointer;
        pointer.tip.setColourName (getPadColourName (pad));
        editor->addChildComponent (pointer);
        pointer.setBounds (area.toNearestInt());

        if (pointer.getWidth() < 1 || pointer.getHeight() < 1)
            return;

        const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto image = pointer.createComponentSnapshot (pointer.getLocalBounds(), true, scale);
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
    }
} // namespace

void initDrumPointers (juce::Component& editor)
{
    auto& editors = getEditors();
    editors.erase (std::remove_if (editors.begin(), editors.end(), [] (const auto& e) { return e.getComponent() == nullptr; }), editors.end());
    editors.emplace_back (&editor);

    auto& map = Singleton::get<ImageMap::Map>();

    for (int pad = 0; pad < 16; ++pad)
    {
        auto& entry = map.entries[getDrumPointerName (pad)];
        entry.paint = [pad] (juce::Graphics& g, const juce::Rectangle<float>& area) { paintPointer (pad, g, area); };

        // An entry rendered for a former editor is drawn again, with this one's scheme, when the
        // map is next asked for it.
        entry.image = {};
    }
}
} // namespace Kelvra::GUI::Plugins::Taktiva
