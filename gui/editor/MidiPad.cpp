#include "gui/editor/MidiPad.h"

#include "plugin/Undo.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    /** The note as the slider edits it: the same parameter, but the slider records no undo steps
        of its own; the editor records one per drag that changed the note. */
    class DraggedNote : public Parameters::Connector
    {
    public:
        explicit DraggedNote (const Parameters::Connector& note) : Parameters::Connector (note) {}

        bool isUndoable() const override { return false; }
    };
} // namespace

MidiPad::MidiPad (const Parameters::Connector& connectorToEdit)
    : connector (connectorToEdit),
      value (connector),
      slider (Parameters::Connector (new DraggedNote (connector))),
      image ("MidiPadBack.svg", "BinaryData")
{
    auto startDrag = slider.onDragStart;
    slider.onDragStart = [this, startDrag] {
        noteAtDragStart = connector.getInt();

        if (startDrag)
            startDrag();
    };

    auto endDrag = slider.onDragEnd;
    slider.onDragEnd = [this, endDrag] {
        if (endDrag)
            endDrag();

        if (connector.getInt() != noteAtDragStart && connector.isUndoable())
            Undo::storeAction (this, connector.getName());
    };

    image.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (image);
    addAndMakeVisible (value);
    addAndMakeVisible (slider);

    value.heightFraction = 0.03f;
    value.repaint();
    value.colour = juce::Colour (0xFFD7DBF6);
    value.repaint();
}

MidiPad::~MidiPad() = default;

void MidiPad::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    placeChild (value, "MidiNote");
    placeChild (image, "MidiPadBack");
    slider.setBounds (getLocalBounds());
}
} // namespace Kelvra::GUI::Plugins::Taktiva
