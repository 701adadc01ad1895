#include "support/EditorHarness.h"

#include "foundation/Singleton.h"
#include "gui/editor/LinkNotices.h"
#include "gui/editor/LinksManager.h"
#include "gui/kit/Notice.h"
#include "gui/editor/PopupLnf.h"
#include "plugin/StateBlob.h"
#include "plugin/Undo.h"

using namespace Kelvra;
using Testing::EditorHarness;

namespace
{
class ProductEditor : public Testing::Test
{
};

Dimensions<int> sizeOf (const juce::Component& c)
{
    return { c.getWidth(), c.getHeight() };
}

TEST_F (ProductEditor, OpensAtTheStoredSizeOrTheDefaultAndKeepsTheSizeInTheState)
{
    EditorHarness ui;
    auto& screen = *ui.getState().screen;

    // A state that never stored a size opens at 960 x 540 and stores it.
    EXPECT_EQ (sizeOf (*ui.shell), (Dimensions<int> { 960, 540 }));
    EXPECT_EQ (screen.size, (Dimensions<int> { 960, 540 }));
    EXPECT_EQ (ui.getEditor().getBounds(), ui.shell->getLocalBounds());

    // Resizing keeps 16 : 9 and at least 480 x 270; the size is stored and saved with the state.
    ui.setSize (1000, 1000);
    EXPECT_NEAR ((double) ui.shell->getWidth() / ui.shell->getHeight(), 960.0 / 540.0, 0.01);
    ui.setSize (100, 100);
    EXPECT_GE (ui.shell->getWidth(), 480);
    EXPECT_GE (ui.shell->getHeight(), 270);

    ui.setSize (1440, 810);
    EXPECT_EQ (screen.size, (Dimensions<int> { 1440, 810 }));
    EXPECT_EQ (sizeOf (ui.getEditor()), (Dimensions<int> { 1440, 810 }));

    juce::MemoryBlock blob;
    ui.processor->getStateInformation (blob);

    // Another instance given that state opens at the stored size.
    Testing::ProductProcessor second;
    second.setStateInformation (blob.getData(), (int) blob.getSize());
    EditorHarness reopened (&second);
    EXPECT_EQ (sizeOf (*reopened.shell), (Dimensions<int> { 1440, 810 }));
    EXPECT_EQ (sizeOf (reopened.getEditor()), (Dimensions<int> { 1440, 810 }));
}

TEST_F (ProductEditor, F2GoesBackToTheDefaultSizeInPlaceAndF1OpensTheManualOnce)
{
    EditorHarness ui;

    // Focus given to the window's editor (as the standalone's window does) reaches the keys.
    ui.getEditor().giveAwayKeyboardFocus();
    ASSERT_FALSE (ui.getEditor().hasKeyboardFocus (false));
    ui.shell->grabKeyboardFocus();
    EXPECT_TRUE (ui.getEditor().hasKeyboardFocus (false));

    ui.setSize (1440, 810);
    ui.shell->setTopLeftPosition (30, 40);
    const auto topLeft = ui.shell->getPosition();

    // With shift held F2 is another key: nothing happens.
    ui.pressKey (juce::KeyPress (juce::KeyPress::F2Key, juce::ModifierKeys::shiftModifier, 0));
    Testing::pumpTicks (2); // the stored size is applied on the shared timer's next tick
    EXPECT_EQ (sizeOf (*ui.shell), (Dimensions<int> { 1440, 810 }));

    ui.pressKey (juce::KeyPress (juce::KeyPress::F2Key));
    ASSERT_TRUE (ui.pumpUntil ([&] { return ui.shell->getWidth() == 960; }, 1000));
    EXPECT_EQ (sizeOf (*ui.shell), (Dimensions<int> { 960, 540 }));
    EXPECT_EQ (ui.shell->getPosition(), topLeft);

    // A held F1 (the key repeating) opens the manual once.
    auto& editor = ui.getEditor();
    ui.keys.hold (juce::KeyPress::F1Key);
    EXPECT_TRUE (editor.keyHandler.keyPressed (juce::KeyPress (juce::KeyPress::F1Key), &editor));
    EXPECT_TRUE (editor.keyHandler.keyPressed (juce::KeyPress (juce::KeyPress::F1Key), &editor));
    ui.keys.releaseAll();
    editor.keyHandler.keyStateChanged (false, &editor);

    ASSERT_EQ (ui.links.opened.size(), 1u);
    EXPECT_EQ (ui.links.opened[0], Singleton::get<GUI::Plugins::Taktiva::LinksManager>().getManualLink());

    // A key nobody bound goes on to the window or host.
    EXPECT_FALSE (editor.keyHandler.keyPressed (juce::KeyPress (juce::KeyPress::F7Key), &editor));
}

// No browser or mail program takes a link: the newest editor open says so, with the address to
// copy (also on the clipboard); a mail link gives the mail address alone.
TEST_F (ProductEditor, ALinkNoProgramTakesIsShownWithItsAddressToCopy)
{
    EditorHarness older;
    EditorHarness ui;
    ui.links.succeed = false;

    ui.pressKey (juce::KeyPress (juce::KeyPress::F1Key));
    const auto manual = Singleton::get<GUI::Plugins::Taktiva::LinksManager>().getManualLink();
    auto notices = GUI::Notice::findIn (ui.getEditor());
    ASSERT_EQ (notices.size(), 1);
    EXPECT_EQ (notices[0]->title, GUI::Plugins::Taktiva::linkFailureTitle);
    EXPECT_TRUE (notices[0]->text.contains (manual));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), manual);
    EXPECT_TRUE (GUI::Notice::findIn (older.getEditor()).isEmpty());

    const auto mail = Links::getAddress (Links::Place::contactMail);
    const auto mailAddress = mail.fromFirstOccurrenceOf ("mailto:", false, false).upToFirstOccurrenceOf ("?", false, false);
    Links::open (mail);
    notices = GUI::Notice::findIn (ui.getEditor());
    ASSERT_EQ (notices.size(), 2);
    EXPECT_TRUE (notices[1]->text.endsWith (mailAddress));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), mailAddress);

    // Once that editor is closed, the one still open tells the user.
    ui.close();
    Links::open (manual);
    EXPECT_EQ (GUI::Notice::findIn (older.getEditor()).size(), 1);
}

TEST_F (ProductEditor, EachOpeningStartsAnUndoHistoryAtInit)
{
    EditorHarness ui;
    auto* undo = dynamic_cast<Undo::Manager*> (&ui.getShell().getUndoInterface());
    ASSERT_NE (undo, nullptr);
    ASSERT_EQ (undo->getHistory().size(), 1u);
    EXPECT_EQ (undo->getHistory()[0].name, "Init");

    // Components below the editor record into the shell's manager.
    Undo::storeAction (ui.getMain(), "Some Edit");
    EXPECT_EQ (undo->getHistory().size(), 2u);

    ui.open();
    auto* fresh = dynamic_cast<Undo::Manager*> (&ui.getShell().getUndoInterface());
    ASSERT_NE (fresh, nullptr);
    ASSERT_EQ (fresh->getHistory().size(), 1u);
    EXPECT_EQ (fresh->getHistory()[0].name, "Init");
}

TEST_F (ProductEditor, OffersItsServicesToTheWidgetsBelowIt)
{
    EditorHarness ui;
    auto& editor = ui.getEditor();

    // The schemes are loaded: a colour, a rectangle and the editor as the reference size.
    EXPECT_EQ (editor.getScheme().getColour ("BottomModules"), juce::Colour (20, 20, 47));
    EXPECT_EQ (editor.getScheme().getDimension ("KitModule"), juce::Rectangle<float> (10.0f / 1920, 787.0f / 1080, 594.0f / 1920, 283.0f / 1080));
    EXPECT_EQ (editor.getReferenceBounds(), juce::Rectangle<int> (0, 0, 960, 540));
    EXPECT_EQ (GUI::Utils::getReferenceSize (ui.getMain().kitModule), juce::Point<float> (960.0f, 540.0f));
    EXPECT_EQ (GUI::AssetScheme::Scheme::findProvider (&ui.getMain().kitModule), static_cast<GUI::AssetScheme::Interface*> (&editor));

    // Every pop-up menu of the process has the one product look.
    EXPECT_EQ (&editor.getPopupLookAndFeel(), &Singleton::get<GUI::Plugins::Taktiva::PopupLnf>());
    EXPECT_EQ (GUI::findPopupContainer (&ui.getMain().kitModule), &editor);

    // Value labels take no clicks and show the value at 2.1 % of the editor's height.
    std::unique_ptr<juce::Component> label (editor.createValueLabel (Parameters::Connector (ui.getState().params.showBars)));
    auto* valueLabel = dynamic_cast<GUI::ToolTips::ValueLabelWithBackground*> (label.get());
    ASSERT_NE (valueLabel, nullptr);
    bool self = true, children = true;
    valueLabel->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FLOAT_EQ (valueLabel->value.heightFraction, 0.021f);
    EXPECT_EQ (valueLabel->getIndexOfChildComponent (&valueLabel->image), 0);
    EXPECT_EQ (valueLabel->image.getName(), "ToolTipBack.svg");
}

TEST_F (ProductEditor, AnUpdateRendersTheSlotsOnTheNextTickAndHandsThePadsOverAtOnce)
{
    EditorHarness ui;
    auto& state = ui.getState();
    Testing::pumpFor (30);

    int renders = 0, padHandOvers = 0;
    Events::Listener rendered (state.sequencer.broadcaster, CallbackFunc { [&] { ++renders; } }, false);
    Events::Listener handedOver (state.kit.content.broadcaster, CallbackFunc { [&] { ++padHandOvers; } }, false);

    ui.getEditor().triggerUpdate();
    ui.getEditor().triggerUpdate();
    EXPECT_EQ (padHandOvers, 2);
    EXPECT_EQ (renders, 0);

    ASSERT_TRUE (ui.pumpUntil ([&] { return renders > 0; }, 1000));
    Testing::pumpTicks (2);
    EXPECT_EQ (renders, 1);
}

/** Whether the image holds a pixel close to `colour`. */
bool showsColour (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (p.getAlpha() > 250 && std::abs (p.getRed() - colour.getRed()) < 4 && std::abs (p.getGreen() - colour.getGreen()) < 4
                && std::abs (p.getBlue() - colour.getBlue()) < 4)
                return true;
        }

    return false;
}

// Two plug-in instances with their editors open; one closes. The drum pointers, which the editor
// opened last made, are drawn again at a new scale by the other, never through the closed one.
TEST_F (ProductEditor, TwoEditorsSideBySideAndTheDrumPointersOutliveTheOneClosed)
{
    auto& map = Singleton::get<GUI::ImageMap::Map>();
    auto first = std::make_unique<EditorHarness>();
    auto second = std::make_unique<EditorHarness>();

    EXPECT_NE (&first->getState(), &second->getState());
    EXPECT_EQ (sizeOf (first->getEditor()), (Dimensions<int> { 960, 540 }));
    EXPECT_EQ (sizeOf (second->getEditor()), (Dimensions<int> { 960, 540 }));

    const auto triangle = juce::Colour (20, 190, 190);
    ASSERT_EQ (map.entries.count ("DrumPointer 12"), 1u);
    EXPECT_TRUE (showsColour (map.entries["DrumPointer 12"].image, triangle));

    second.reset();
    map.setScale (2.0f);
    auto& pointer = map.entries["DrumPointer 12"];
    EXPECT_EQ (pointer.image.getWidth(), 128);
    EXPECT_TRUE (showsColour (pointer.image, triangle));

    // With no editor left the pointers are still drawn, from the embedded schemes.
    first.reset();
    map.setScale (1.0f);
    EXPECT_EQ (map.entries["DrumPointer 8"].image.getWidth(), 64);
    EXPECT_TRUE (showsColour (map.entries["DrumPointer 8"].image, juce::Colour (128, 50, 50)));
}

TEST_F (ProductEditor, PopupMenusMarkTheEnabledItemUnderTheMouseWithADarkFill)
{
    GUI::Plugins::Taktiva::PopupLnf lnf;
    const juce::Rectangle<int> area (0, 0, 200, 30);

    struct Case
    {
        bool separator, active, highlighted, filled;
    };

    for (const auto& c : { Case { false, true, true, true }, Case { false, false, true, false },
                           Case { true, true, true, false }, Case { false, true, false, false } })
    {
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        {
            juce::Graphics g (image);
            lnf.drawPopupMenuItem (g, area, c.separator, c.active, c.highlighted, false, false, "Item", {}, nullptr, nullptr);
        }

        EXPECT_EQ (image.getPixelAt (198, 1) == juce::Colour (0xff141428), c.filled)
            << c.separator << c.active << c.highlighted;
    }

    const auto font = lnf.getPopupMenuFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    EXPECT_TRUE (font.getTypefaceName().startsWith ("Montserrat"));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff282858));
}
} // namespace
