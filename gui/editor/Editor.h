#pragma once

#include "foundation/Broadcaster.h"
#include "gui/kit/AssetScheme.h"
#include "gui/kit/Images.h"
#include "gui/kit/Keyboard.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Popup.h"
#include "gui/kit/RelativeLayout.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/UpdateContainer.h"
#include "processor/State.h"

#include <memory>

namespace Kelvra::GUI::Plugins::Taktiva
{
class Main;

/** The product's whole interface, held by the editor shell. Every widget below it finds its
    services here by walking up its parents:
    - the colour, dimension and constant schemes (AssetScheme::Interface, getScheme),
    - triggerUpdate after an edit of the model (UpdateContainer),
    - the look of pop-up menus and the container pop-ups move into (PopupContainer),
    - the reference size that captions and reference placement follow (Utils::BoundsReference:
      the editor's own size),
    - value tooltips (ToolTips::Holder, createValueLabel).
    It binds F1 (the manual) and F2 (back to the default size), keeps the image map at the display's
    pixel scale, shows the update prompt and holds the main view. Message thread. */
class Editor : public UpdateContainer,
               public AssetScheme::Holder,
               public PopupContainer,
               public Utils::BoundsReferenceComp,
               public ToolTips::Holder
{
public:
    explicit Editor (Audio::Plugins::Taktiva::State& state);
    ~Editor() override;

    /** Asks the state to render the playing slots again on the next shared-timer tick and hands
        the kit's pads to the audio thread now. */
    void triggerUpdate() override;
    /** The process's PopupLnf. */
    juce::LookAndFeel& getPopupLookAndFeel() override;
    /** A new ValueLabelWithBackground on "ToolTipBack.svg" that takes no clicks; text 2.1 % of the
        editor's height. The caller owns it. */
    juce::Component* createValueLabel (const Parameters::Connector& connector) override;

    void resized() override;
    /** Takes the keyboard focus whenever it is shown, so the computer keyboard plays at once. */
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** The main view. */
    Main& getMain() const;

    Audio::Plugins::Taktiva::State& state;
    SVGImage background { "Background.svg", "BinaryData" };
    OptionalComp mainHolder;
    Keyboard::Handler keyHandler;
    Keyboard::Map keyBindings;
    Events::Listener scaleListner;
    /** Holds the update prompt. */
    OptionalComp popupHolder;
    std::unique_ptr<Events::Listener> versionListener;

private:
    void takeFocus();
    void listenToWindowKeys();

    /** The window (top-level component) whose keys keyHandler hears as well, so that a key pressed
        while the window itself holds the focus still reaches the key table. */
    juce::Component::SafePointer<juce::Component> keyWindow;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
