#include "gui/editor/DrumPointer.h"

#include "foundation/Singleton.h"
#include "gui/editor/PadRoles.h"

#include <algorithm>
#include <memory>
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

    /** Stands in for an editor when none is open: the embedded schemes. */
    struct SchemeHost : juce::Component, AssetScheme::Holder
    {
        SchemeHost() { AssetScheme::loadFiles (scheme); }
    };
} // namespace

void DrumPointer::paintPointer (juce::Graphics& g, const juce::Rectangle<float>& area, int pad, juce::Component* host)
{
    std::unique_ptr<SchemeHost> ownHost;

    if (host == nullptr)
    {
        ownHost = std::make_unique<SchemeHost>();
        host = ownHost.get();
    }

    // The pointer is only painted into the image below and goes with this call: it stays
    // hidden in the host, so the host draws nothing of it.
    DrumPointer pointer;
    pointer.tip.setColourName (getPadColourName (pad));
    host->addChildComponent (pointer);
    pointer.setBounds (area.toNearestInt());

    if (pointer.getWidth() < 1 || pointer.getHeight() < 1)
        return;

    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto image = pointer.createComponentSnapshot (pointer.getLocalBounds(), true, scale);
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}

void initDrumPointers (juce::Component& editor)
{
    auto& editors = getEditors();
    editors.erase (std::remove_if (editors.begin(), editors.end(), [] (const auto& e) { return e.getComponent() == nullptr; }), editors.end());
    editors.emplace_back (&editor);

    auto& map = Singleton::get<ImageMap::Map>();

    for (int pad = 0; pad < 16; ++pad)
    {
        auto& entry = map.entries[getDrumPointerName (pad)];
        entry.paint = [pad] (juce::Graphics& g, const juce::Rectangle<float>& area) { DrumPointer::paintPointer (g, area, pad, findEditor()); };

        // An entry rendered for a former editor is drawn again, with this one's scheme, when the
        // map is next asked for it.
        entry.image = {};
    }
}
} // namespace Kelvra::GUI::Plugins::Taktiva
