/*
 * Checks pop-ups and drop-down menus against a container that is found by walking up from a
 * component. A pop-up is built on an owner, moves with a dimmer into the container when it opens,
 * and gets its place from the owner's own layout. A press on the dimmer asks the pop-up to close,
 * which it may refuse. The menu tests read built menus item by item and run actions directly;
 * those that show a menu pump the message loop, because its end is reported later.
 */
#include "support/TestSupport.h"
#include "KitMouse.h"

#include "gui/kit/DropDownMenu.h"
#include "gui/kit/Popup.h"

#include <memory>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
// Takes in pop-ups and menus; a menu shown inside it uses its look and feel.
struct Container : juce::Component, PopupContainer
{
    juce::LookAndFeel& getPopupLookAndFeel() override { return lookAndFeel; }
    juce::LookAndFeel_V4 lookAndFeel;
};

/** An owner that places its pop-up in its own layout and counts the layouts. */
struct Owner : juce::Component
{
    void resized() override
    {
        ++layouts;

        // The rectangle is in the owner's coordinates, even while the pop-up is a child of the
        // container. The null check matters because the fixture sizes the owner before it hands
        // the pop-up over.
        if (popup != nullptr)
            popup->placeInOwner ({ 10, 10, 30, 20 });
    }

    PopupComp* popup = nullptr;
    int layouts = 0;
};

class PopupsAndMenus : public Testing::Test
{
protected:
    PopupsAndMenus()
    {
        container.setSize (400, 300);
        container.addAndMakeVisible (owner);
        owner.setBounds (100, 50, 100, 100);
        owner.popup = &popup;
        popup.onClose = [this] { ++closes; };
    }

    void pressCatcher()
    {
        // Calls the handler directly, without hit testing. If there is no dimmer, the assertion
        // ends this helper with a failure, but the calling test goes on.
        auto* catcher = popup.getClickCatcher();
        ASSERT_NE (catcher, nullptr);
        catcher->mouseDown (Testing::mouseEventAt (*catcher, { 5, 5 }));
    }

    Container container;
    Owner owner;
    // Takes the owner in its constructor, so it must stay declared after it; it is then also
    // destroyed before it.
    PopupComp popup { owner };
    int closes = 0;
};

TEST_F (PopupsAndMenus, OpenPopupMovesIntoTheContainerAboveItsDimmer)
{
    EXPECT_EQ (popup.getParentComponent(), &owner) << "a closed pop-up waits in its owner";

    popup.open (std::make_unique<juce::Component>());

    EXPECT_EQ (popup.getParentComponent(), &container);
    auto* catcher = popup.getClickCatcher();
    ASSERT_NE (catcher, nullptr);
    EXPECT_EQ (catcher->getParentComponent(), &container);
    EXPECT_EQ (catcher->getBounds(), container.getLocalBounds());
    // JUCE draws later children in front, so the index just below the pop-up's lets the dimmer
    // cover the other children but not the pop-up.
    EXPECT_EQ (container.getIndexOfChildComponent (catcher) + 1, container.getIndexOfChildComponent (&popup)) << "the dimmer lies just behind the pop-up";
    EXPECT_EQ (catcher->colour, juce::Colour (0x80000000));

    // The owner sits at (100, 50) and asks for (10, 10), which gives (110, 60) in the container.
    // The owner has not been resized since it got the pop-up, so opening must have laid it out
    // again.
    EXPECT_EQ (Testing::placedBounds (popup), juce::Rectangle<float> (110, 60, 30, 20)) << "placed by the owner in its own coordinates";
    EXPECT_EQ (popup.getComp()->getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
}

TEST_F (PopupsAndMenus, DimmerClickClosesOnlyWhenThePopupAllowsIt)
{
    bool allowed = false;
    // Asked at the press, not at opening: the lambda reads the flag by reference, so changing it
    // below is enough.
    popup.canClose = [&] { return allowed; };
    popup.open (std::make_unique<juce::Component>());

    pressCatcher();
    EXPECT_TRUE (popup.isOpen());
    EXPECT_EQ (closes, 0);

    allowed = true;
    const auto layoutsBefore = owner.layouts;
    pressCatcher();
    EXPECT_FALSE (popup.isOpen());
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (popup.getClickCatcher(), nullptr);
    // Closing has to lay the owner out again, just as opening does.
    EXPECT_GT (owner.layouts, layoutsBefore);
    EXPECT_EQ (popup.getComponentAt (5, 5), nullptr) << "an empty pop-up takes no clicks";
}

TEST_F (PopupsAndMenus, ClosingFromCodeCallsOnCloseOnce)
{
    popup.open (std::make_unique<juce::Component>());
    popup.open (std::make_unique<juce::Component>()); // replaces the content: no close
    EXPECT_EQ (closes, 0);

    popup.close();
    // This call and the empty content after it find nothing open, so the count stays at one.
    popup.close();
    popup.setComp (nullptr);
    EXPECT_EQ (closes, 1);
    // Once opened, the pop-up stays in the container even when closed, unlike an unopened one,
    // which waits in its owner.
    EXPECT_EQ (container.getNumChildComponents(), 2) << "owner and the empty pop-up; the dimmer is gone";
}

TEST_F (PopupsAndMenus, PopupOpenedBeforeItsOwnerIsPlacedAttachesLater)
{
    Owner loose;
    loose.setSize (50, 50);
    Popup<juce::Label> labelPopup { loose };
    auto& label = labelPopup.show ("value", "1.0");

    EXPECT_EQ (labelPopup.getParentComponent(), &loose) << "no container yet: the content stays in the owner";
    EXPECT_EQ (labelPopup.getContent(), &label);

    // This gives the pop-up a container above it. The move may come later than this call, so the
    // test waits for it in the message loop.
    container.addAndMakeVisible (loose);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return labelPopup.getParentComponent() == &container; }));
    EXPECT_TRUE (labelPopup.isAttached());
    EXPECT_NE (labelPopup.getClickCatcher(), nullptr);
}

TEST_F (PopupsAndMenus, DestroyedPopupTakesItsDimmerAndContentAlong)
{
    auto transient = std::make_unique<PopupComp> (owner);
    // The safe pointer merely watches: the pop-up takes ownership in open() below, and the pointer
    // turns null when the content is deleted.
    juce::Component::SafePointer<juce::Component> content (new juce::Component());
    transient->open (std::unique_ptr<juce::Component> (content.getComponent()));
    // Owner, dimmer and this pop-up. The fixture's own pop-up is unopened and still inside the
    // owner, so it does not count; after the reset just the owner is left.
    ASSERT_EQ (container.getNumChildComponents(), 3);

    transient.reset();
    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (container.getNumChildComponents(), 1);
    Testing::pumpFor (50); // the posted timer clean-up finds nothing
}

//==============================================================================
std::vector<juce::PopupMenu::Item> entriesOf (const juce::PopupMenu& menu)
{
    // Copies one level of the menu without going down into submenus. A copied item has its own
    // copy of its submenu, so the result stays usable after the menu is gone, but later changes to
    // the menu do not show in it.
    std::vector<juce::PopupMenu::Item> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());

    return items;
}

TEST_F (PopupsAndMenus, SubmenusWithoutEntriesAreDisabledAndEntriesCanBeChosen)
{
    auto root = MenuItems::Item::makeSubmenu ({});
    root.children.push_back (MenuItems::Item::makeSubmenu ("Empty"));
    // Separators do not count as entries, so a submenu with nothing else is disabled like the
    // empty one.
    root.children.push_back (MenuItems::Item::makeSubmenu ("Lines", { MenuItems::Item::makeSeparator(), MenuItems::Item::makeSeparator() }));
    root.children.push_back (MenuItems::Item::makeSubmenu ("Full", { MenuItems::Item::makeEntry ("One", {}) }));
    MenuItems::Item odd;
    odd.kind = 7;
    root.children.push_back (odd);

    juce::PopupMenu menu;
    // Adds the children straight into the menu; the root itself gives no item.
    root.addChildrenTo (menu);
    const auto items = entriesOf (menu);

    ASSERT_EQ (items.size(), 3u) << "an item of an unknown kind adds nothing";
    EXPECT_FALSE (items[0].isEnabled);
    EXPECT_FALSE (items[1].isEnabled);
    EXPECT_TRUE (items[2].isEnabled);
    EXPECT_NE (entriesOf (*items[2].subMenu)[0].itemID, 0) << "JUCE lets no one choose an entry with id 0";
}

TEST_F (PopupsAndMenus, AddedItemRunsItsActionAndShowsItsShortcut)
{
    int runs = 0;
    juce::PopupMenu menu;
    DropDownMenu::addItem (menu, "Copy", [&] { ++runs; }, "Ctrl+C");
    const auto items = entriesOf (menu);

    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].itemID, -1);
    EXPECT_EQ (items[0].shortcutKeyDescription, "Ctrl+C");
    EXPECT_TRUE (items[0].isEnabled);
    EXPECT_FALSE (items[0].isTicked);
    items[0].action();
    EXPECT_EQ (runs, 1);
}

TEST_F (PopupsAndMenus, MenuIsShownInsideTheContainerAndReportsItsEndOnce)
{
    int done = 0;
    juce::PopupMenu menu;
    DropDownMenu::addItem (menu, "One", {});
    const auto before = container.getNumChildComponents();

    DropDownMenu::show (owner, menu, [&] { ++done; });
    ASSERT_EQ (container.getNumChildComponents(), before + 1);
    // The menu window is the newest child, so the count from before is its index.
    auto* window = container.getChildComponent (before);
    EXPECT_EQ (&window->getLookAndFeel(), &container.lookAndFeel);

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (Testing::pumpUntil ([&] { return done == 1; }));
    // Runs the loop a little longer so that a second report would be seen.
    Testing::pumpFor (30);
    EXPECT_EQ (done, 1);
}

TEST_F (PopupsAndMenus, MenuWithoutContainerGoesToTheDesktop)
{
    juce::Component alone;
    // The search starts at the parent, so a component without one and the container itself both
    // get no parent component, and JUCE then opens the menu as a desktop window.
    EXPECT_EQ (DropDownMenu::getOptions (alone).getParentComponent(), nullptr);
    EXPECT_EQ (DropDownMenu::getOptions (owner).getParentComponent(), &container);
    EXPECT_EQ (DropDownMenu::getOptions (container).getParentComponent(), nullptr) << "the component itself is not looked at";
}

TEST_F (PopupsAndMenus, MenuOfADeletedComponentClosesWithoutCallingBack)
{
    int done = 0;
    juce::PopupMenu menu;
    DropDownMenu::addItem (menu, "One", {});

    auto shownFrom = std::make_unique<juce::Component>();
    container.addAndMakeVisible (*shownFrom);
    DropDownMenu::show (*shownFrom, menu, [&] { ++done; });
    const auto withMenu = container.getNumChildComponents();

    shownFrom.reset();
    // withMenu counts the owner, the component and the menu, which is 3. The deletion alone brings
    // the count to 2, so the wait goes on until it is below 2, when the menu has closed as well.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return container.getNumChildComponents() < withMenu - 1; }));
    Testing::pumpFor (30);
    EXPECT_EQ (done, 0);
}

TEST_F (PopupsAndMenus, ChosenEntryOfADeletedComponentDoesNotRun)
{
    int runs = 0;
    juce::PopupMenu menu, sub;
    DropDownMenu::addItem (menu, "Top", [&] { ++runs; });
    DropDownMenu::addItem (sub, "Inner", [&] { ++runs; });
    menu.addSubMenu ("More", sub);

    auto shownFrom = std::make_unique<juce::Component>();
    // Guarding changes the actions inside the menu, down into its submenu. The entries are copied
    // after it, because copies made earlier would hold the unguarded actions.
    DropDownMenu::guardActions (menu, *shownFrom);
    auto top = entriesOf (menu)[0];
    auto inner = entriesOf (*entriesOf (menu)[1].subMenu)[0];

    // While the component lives, the guarded actions run as usual.
    top.action();
    inner.action();
    EXPECT_EQ (runs, 2);

    shownFrom.reset(); // deleted before the posted action runs
    top.action();
    inner.action();
    EXPECT_EQ (runs, 2);
}

TEST_F (PopupsAndMenus, MenuButtonListsTheParameterChoicesWithoutTheirTitle)
{
    struct Choice : Parameters::Default
    {
        MenuItems::Item getMenuChoices() const override
        {
            // The method is const but the actions must change the parameter, hence the cast. They
            // keep a bare pointer, so the parameter must outlive the menus made from it.
            auto* self = const_cast<Choice*> (this);
            return MenuItems::Item::makeSubmenu ("Title",
                                                 { MenuItems::Item::makeEntry ("Off", [self] { self->setValueNotifying (0.0f); }),
                                                   MenuItems::Item::makeEntry ("On", [self] { self->setValueNotifying (1.0f); }) });
        }
    };

    Choice choice;
    DropDownMenu::Button button { Parameters::Connector (choice) };
    // The outer "Title" submenu is dropped and its two entries stand at the top level; otherwise a
    // single item would come back.
    const auto items = entriesOf (button.createMenu());

    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Off");
    items[1].action();
    EXPECT_EQ (choice.getValue(), 1.0f) << "the entry's own action sets the parameter";
}
} // namespace
