#pragma once

#include "plugin/Layout.h"
#include "plugin/PluginEditor.h"

namespace Kelvra::Audio::Plugin
{
/** The window a processor's createEditor gives the host: the editor shell (size rules, the stored
    size, the undo manager of this opening, the invisible resize corner) holding the product's own
    editor, built on the processor's state, over its whole area. The content is destroyed before the
    shell, so it never outlives the undo manager it records into. Message thread. */
template <typename ProcessorType, typename ContentType>
class StateEditor : public Editor
{
public:
    explicit StateEditor (ProcessorType& processorToUse)
        : Editor (processorToUse),
          content (processorToUse.state)
    {
        addAndMakeVisible (content);
        placeContent();
    }

    ~StateEditor() override = default;

    void resized() override { placeContent(); }

    ContentType content;

private:
    void placeContent()
    {
        if (getWidth() > 0 && getHeight() > 0)
            GUI::Utils::setBounds (content, getLocalBounds().toFloat());
    }
};
} // namespace Kelvra::Audio::Plugin
