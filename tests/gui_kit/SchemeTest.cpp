/*
 * Checks how named colours, rectangles and constants get from JSON into an AssetScheme, how names
 * are looked up in it, and how components use what they find. The tests fill a scheme from the
 * shipped files, from short JSON texts or by hand, then read it directly, through widgets placed
 * below a Provider, or from painted pixels. A component reaches a provider's scheme only by
 * sitting below that provider, so tree building comes before lookup. The last two tests depend on
 * the developer folder: whether it exists and which modification times its files carry decide what
 * is loaded, reloaded and followed, so their steps can't be reordered.
 */
#include "support/TestSupport.h"

#include "foundation/Files.h"
#include "gui/kit/Widget.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
/** What the product editor is to the scheme: a component that serves a scheme to its subtree. */
struct Provider : juce::Component, AssetScheme::Holder
{
};

/** A widget that counts its layouts. */
struct CountingWidget : Widget
{
    // Counts calls of resized() whatever the size, so a layout asked for by the scheme is seen
    // even while the widget's bounds are still empty.
    void resized() override { ++layouts; }
    int layouts = 0;
};

// The casts to uint8 select the constructor that takes red, green, blue and alpha as bytes.
// juce::Colour also has overloads taking floats, so four plain ints would not name one of them
// clearly.
juce::Colour rgba (int r, int g, int b, int a)
{
    return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b, (juce::uint8) a);
}

// Compares the four numbers separately, so one run reports each of them that is off. Failures are
// reported at the lines of this helper, so `what` has to tell which rectangle was meant. The
// tolerance of 0.001 serves both pixel rectangles and fractions of a parent.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const juce::String& what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3) << what;
}

class Schemes : public Testing::Test
{
protected:
    juce::File getDevFolder() const { return Files::getDevFolder(); }

    // Writes a file with a modification time chosen by the test, so that new text and a new time
    // can be brought about independently. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    void writeDevFile (const juce::String& name, const juce::String& text, juce::Time modified)
    {
        const auto file = getDevFolder().getChildFile (name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
        // Has to follow the write, because writing the text sets the modification time to the
        // present.
        ASSERT_TRUE (file.setLastModificationTime (modified));
    }

    /** Places a chain of widgets below `editor`, one per entry from "Plugin" down to `key`, each
        on its fractions of the one above; returns the rectangle of `key` in the editor. */
    juce::Rectangle<float> placeChain (juce::Component& editor, const std::string& key)
    {
        // A reference to the scheme's own table, not a copy, so the parents followed below are
        // those the widgets will use.
        auto& table = scheme (editor).dims.table;
        std::vector<std::string> chain;

        // Walks from `key` up through its parents and puts each name in front, so the outermost
        // comes first: "Pattern" gives SequencerArea, Pattern. The walk stops at "Plugin" or at an
        // entry without a parent, and would not end for a key on a parent loop.
        for (auto name = key; name != "Plugin" && ! name.empty(); name = table[name].parent)
            chain.insert (chain.begin(), name);

        // If `key` is "Plugin" itself the chain is empty, this stays the editor, and the result is
        // the editor's whole area.
        juce::Component* parent = &editor;

        for (const auto& name : chain)
        {
            auto widget = std::make_unique<Widget>();
            widget->setComponentID (juce::String (name));
            // The widget joins the tree before it looks up its dimension and is placed: the lookup
            // needs the provider above it, and the fractions need a parent to be fractions of.
            parent->addAndMakeVisible (*widget);
            Utils::placeByFractions (*widget, widget->getDimension (name));
            parent = widget.get();
            // Moving the unique_ptr doesn't move the widget, so the raw `parent` pointer taken
            // just before stays valid.
            owned.push_back (std::move (widget));
        }

        // Both corners are carried up to the editor as float points, through the position and any
        // transform of each widget on the way. Reading integer bounds instead would lose the parts
        // of a pixel that the half size run depends on.
        const auto topLeft = editor.getLocalPoint (parent, juce::Point<float>());
        const auto bottomRight = editor.getLocalPoint (parent, juce::Point<float> ((float) parent->getWidth(), (float) parent->getHeight()));
        return { topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y };
    }

    // The cast is to a reference, so handing in a component that is not a Provider throws
    // std::bad_cast instead of giving null.
    static AssetScheme::Base& scheme (juce::Component& editor) { return dynamic_cast<Provider&> (editor).getScheme(); }

    // JUCE parents don't own their children, so the widgets made by placeChain are kept alive here
    // until a test clears them or the fixture ends.
    std::vector<std::unique_ptr<juce::Component>> owned;
};

//==============================================================================
TEST_F (Schemes, ShippedFilesGiveTheDesignRectanglesAtFullAndHalfSize)
{
    struct Row
    {
        const char* key;
        juce::Rectangle<float> onCanvas; // in "Plugin" design pixels
    };

    // The telling rows of the shipped file, each turned into "Plugin" coordinates.
    const Row rows[] = {
        { "TopToolbar_Background", { 10, 10, 1900, 80 } },
        { "SequencerArea", { 10, 100, 1731, 687 } },
        { "Pattern", { 100, 170, 1600, 580 } },
        { "RightSideMenu", { 1740, 100, 170, 687 } },
        { "BottomModules", { 0, 786, 1920, 350 } },
        { "KitModule", { 10, 787, 594, 283 } },
        { "SoundsModule", { 614, 787, 972, 283 } },
        { "MasterModule", { 1596, 787, 314, 283 } },
        { "ScrollBackground", { 0, 0, 1920, 1080 } },
        { "AboutWindow", { 500, 200, 900, 600 } },
        { "ToolTipBack", { 0, 0, 120, 60 } },
        { "ResizeArrow", { 1855, 1015, 65, 65 } },
        { "SoundsGradient", { 614 - 700, 787 + 45, 2800, 250 } },
        { "SoloLane", { 0, -45, 40, 28 } },
        { "SampleArea", { 614, 787 + 45, 233, 238 } },
        { "TaktivaLogo", { 23, 18, 200, 62 } },
        { "QuenloftLogo", { 1736, 32, 155, 35 } },
        { "AboutTaktivaLogo", { 800, 240, 300, 100 } },
        { "AboutQuenloftLogo", { 1150, 722, 220, 50 } },
    };

    // Half size is the stricter run, because odd design sizes then fall between pixels: the 1731
    // wide SequencerArea has to come out 865.5 wide, and rounding to whole pixels would miss the
    // tolerance.
    for (const float scale : { 1.0f, 0.5f })
    {
        Provider editor;
        AssetScheme::loadFiles (editor.getScheme());
        editor.setSize (juce::roundToInt (1920 * scale), juce::roundToInt (1080 * scale));

        for (const auto& row : rows)
            expectRect (placeChain (editor, row.key), row.onCanvas * scale, juce::String (row.key) + " at scale " + juce::String (scale));

        // The widgets point to this editor's scheme, and the fixture outlives the editor, so they
        // have to go before the editor does at the end of the loop body.
        owned.clear();
    }

    Provider editor;
    AssetScheme::loadFiles (editor.getScheme());
    auto& scheme = editor.getScheme();
    // getDimension answers in fractions of the direct parent, not of the canvas. Pattern is at
    // 100, 170 on the canvas and its parent SequencerArea at 10, 100, which leaves 90, 70 to be
    // divided by 1731 and 687.
    expectRect (scheme.getDimension ("SequencerArea"), { 10.0f / 1920, 100.0f / 1080, 1731.0f / 1920, 687.0f / 1080 }, "SequencerArea");
    expectRect (scheme.getDimension ("Pattern"), { 90.0f / 1731, 70.0f / 687, 1600.0f / 1731, 580.0f / 687 }, "Pattern");
    expectRect (scheme.getDimension ("Plugin"), { 1, 1, 1, 1 }, "a root");
    expectRect (scheme.getDimension ("MeasureButton"), { 1, 1, 1, 1 }, "a root with an empty parent");
    // The raw entry keeps its own size even though the lookup of a root answers with ones.
    EXPECT_EQ (scheme.dims.table["MeasureButton"].width, 40);
}

// Pins the shipped files by their number of entries and by sample values, so adding or removing a
// colour or rectangle means changing the counts here too.
TEST_F (Schemes, ShippedFilesHoldEveryEntryColourAndConstant)
{
    AssetScheme::Base scheme;
    AssetScheme::loadFiles (scheme);

    EXPECT_EQ (scheme.colors.table.size(), 55u);
    EXPECT_EQ (scheme.getColour ("BarDevider"), rgba (255, 255, 255, 100));
    // The constructor with three arguments makes an opaque colour, so this also expects alpha 255.
    EXPECT_EQ (scheme.getColour ("KickColor"), juce::Colour (190, 48, 99));
    // Equality covers red, green and blue even at alpha 0, so an entry that is fully transparent
    // still has to keep its channels.
    EXPECT_EQ (scheme.getColour ("SampleAreaStroke"), rgba (10, 20, 47, 0));
    EXPECT_EQ (scheme.getConstant ("BeatSlice_Stroke"), 1.5);
    EXPECT_EQ (scheme.getConstant ("BottomMarginOffset"), 0.981);

    // 334 named rectangles, every one in a tree under "Plugin" (or the second root), at most
    // four levels deep, and every parent defined in the file.
    EXPECT_EQ (scheme.dims.table.size(), 334u);

    for (const auto& [name, entry] : scheme.dims.table)
    {
        int depth = 0;

        for (auto parent = entry.parent; ! parent.empty(); parent = scheme.dims.table.at (parent).parent)
        {
            // Checked before the loop's step, which calls at() on the same name and would throw if
            // it were missing.
            ASSERT_TRUE (scheme.dims.table.count (parent) == 1) << name << " names a parent the file lacks: " << parent;
            ++depth;
            // This limit also ends the walk if parents ever form a loop, since the depth would
            // reach 5.
            ASSERT_LE (depth, 4) << name;
        }

        if (name != "Plugin" && name != "MeasureButton")
        {
            EXPECT_FALSE (entry.parent.empty()) << name;
        }

        // A size of zero would leave the children nothing to be a fraction of, and they would fall
        // back to the default rectangle.
        EXPECT_GT (entry.width, 0) << name;
        EXPECT_GT (entry.height, 0) << name;
    }
}

// Looking up an unknown name is not a read only act: it leaves an entry holding the default in the
// table. Code that counts entries has to do so before such lookups, or allow for them.
TEST_F (Schemes, NamesNotInTheTablesGiveDefaultsAndAreAdded)
{
    AssetScheme::Base scheme;
    AssetScheme::loadFiles (scheme);

    expectRect (scheme.getDimension ("NoSuchRectangle"), { 1, 1, 1, 1 }, "a missing rectangle");
    EXPECT_EQ (scheme.dims.table.count ("NoSuchRectangle"), 1u);
    EXPECT_EQ (scheme.getColour ("NoSuchColour"), juce::Colour (0x00000000));
    EXPECT_EQ (scheme.colors.table.count ("NoSuchColour"), 1u);

    // The size is taken before two lookups of the same name. Constants are kept in a list, which
    // would not by itself stop the second lookup from appending a duplicate.
    const auto constants = scheme.constants.table.size();
    EXPECT_EQ (scheme.getConstant ("NoSuchConstant"), 0.0);
    EXPECT_EQ (scheme.getConstant ("NoSuchConstant"), 0.0);
    EXPECT_EQ (scheme.constants.table.size(), constants + 1) << "the name is appended once";

    // A widget with no provider above it uses the process-wide scheme, which no file fills.
    Widget lonely;
    // The names asked for here are in the shipped files, so the defaults show that the values
    // loaded into the local scheme above don't leak into the process-wide one.
    EXPECT_EQ (lonely.getColour ("KickColor"), juce::Colour (0x00000000));
    expectRect (lonely.getDimension ("SequencerArea"), { 1, 1, 1, 1 }, "no provider");
    EXPECT_EQ (lonely.getConstant ("BeatSlice_Stroke"), 0.0);
    // Checked after a colour, a rectangle and a constant have been looked up, so none of the three
    // kinds of lookup may store the process-wide scheme in the widget.
    EXPECT_EQ (lonely.scheme.scheme, nullptr) << "nothing is cached without a provider";
}

TEST_F (Schemes, ColourChannelsReadTheLowEightBitsOfIntegersAndNumericText)
{
    AssetScheme::Colors colours;
    // Integers and numeric text go through the same cut to eight bits: 300 is 256 + 44 and gives
    // 44, 256 gives 0 and -1 gives 255. Text without a number and null give 0, true gives 1, and
    // 12.9 loses its fraction.
    AssetScheme::loadColors (colours, nlohmann::json::parse (R"({
        "Mixed":   { "r": "300", "g": "green", "b": 7 },
        "Wrapped": { "r": 256, "g": 300, "b": -1, "a": "99999999999" },
        "Fraction": { "r": 12.9, "g": true, "b": null, "a": 255 }
    })"));

    EXPECT_EQ (colours["Mixed"], rgba (44, 0, 7, 0)) << "an absent alpha keeps the new entry's 0";
    // The low eight bits of 99999999999 are 255, so an alpha of 0 shows that the text was turned
    // down as a whole and not cut.
    EXPECT_EQ (colours["Wrapped"], rgba (0, 44, 255, 0)) << "text beyond 32 bits gives 0";
    EXPECT_EQ (colours["Fraction"], rgba (12, 1, 0, 255));

    Dimensions::Container dims;
    // A parent that isn't text counts as none. For the numbers, "12" is read as 12, "no" as 0 and
    // 3.7 as 3, and the absent height stays 0.
    AssetScheme::loadDimensions (dims, nlohmann::json::parse (R"({ "A": { "parent": 5, "x": "12", "y": "no", "width": 3.7 } })"));
    EXPECT_EQ (dims["A"].parent, "");
    EXPECT_EQ (dims["A"].x, 12);
    EXPECT_EQ (dims["A"].y, 0);
    EXPECT_EQ (dims["A"].width, 3);
    EXPECT_EQ (dims["A"].height, 0);

    AssetScheme::Constants constants;
    AssetScheme::loadConstants (constants, nlohmann::json::parse (R"({ "A": { "value": 2 }, "B": { "value": "1.25" }, "C": { "value": "x" } })"));
    // An ASSERT, because the lines below index the list. nlohmann::json keeps object keys sorted,
    // so positions 0, 1 and 2 are A, B and C.
    ASSERT_EQ (constants.size(), 3u);
    EXPECT_EQ (constants[0].value, 2.0);
    EXPECT_EQ (constants[1].value, 1.25);
    EXPECT_EQ (constants[2].value, 0.0);
}

TEST_F (Schemes, EmptyOrInvalidDocumentsChangeNoTableButStillAnnounce)
{
    AssetScheme::Base scheme;
    scheme.colors.table["Kept"] = juce::Colours::red;
    int broadcasts = 0;
    // The loop below loads into tables of its own and never touches this scheme, so the one
    // broadcast expected at the end is that of addSource.
    Events::Listener listener (scheme, CallbackFunc { [&broadcasts] { ++broadcasts; } }, false);

    for (const auto* text : { "{}", "[]", "not json", "" })
    {
        // A fresh table for each text, with one entry already in it: a size of 1 afterwards means
        // that nothing was added or removed.
        AssetScheme::Colors loaded { { "Kept", juce::Colours::red } };
        // Two of the texts are no JSON at all, and nothing here catches an exception, so
        // Json::parse has to return a value for them too.
        AssetScheme::loadColors (loaded, Json::parse (text));
        EXPECT_EQ (loaded.size(), 1u) << text;
    }

    // A source that is not embedded at all.
    scheme.colors.addSource ({ "Missing.json", Binaries::binaryDataCategory });
    EXPECT_EQ (scheme.colors.table.size(), 1u);
    // Read without pumping messages, so the announcement has to be made before addSource returns.
    EXPECT_EQ (broadcasts, 1);
}

// Covers the ways in which a parent can't serve: a loop of three, an entry that is its own parent,
// a parent of zero width and a parent that isn't defined. Each has to end in the default
// rectangle, not in an endless walk or a division by zero.
TEST_F (Schemes, ParentLoopsAndZeroSizedParentsGiveTheDefaultRectangle)
{
    Dimensions::Container table;
    AssetScheme::loadDimensions (table, nlohmann::json::parse (R"({
        "Root":  { "width": 200, "height": 100 },
        "A":     { "parent": "B", "x": 1, "y": 1, "width": 10, "height": 10 },
        "B":     { "parent": "C", "x": 1, "y": 1, "width": 10, "height": 10 },
        "C":     { "parent": "A", "x": 1, "y": 1, "width": 10, "height": 10 },
        "Off":   { "parent": "A", "x": 5, "y": 2, "width": 5, "height": 5 },
        "Self":  { "parent": "Self", "width": 3, "height": 3 },
        "Flat":  { "parent": "Root", "width": 0, "height": 50 },
        "Under": { "parent": "Flat", "x": 1, "y": 1, "width": 1, "height": 1 },
        "Orphan": { "parent": "Nowhere", "width": 4, "height": 4 },
        "Fine":  { "parent": "Root", "x": 20, "y": 10, "width": 100, "height": 50 }
    })"));
    // Run once the whole table is loaded, because an entry may name a parent that comes after it,
    // as A names B.
    Dimensions::resolveAll (table);

    for (const auto* name : { "A", "B", "C", "Self", "Under", "Orphan" })
        expectRect (Dimensions::getFractions (table[name]), { 1, 1, 1, 1 }, name);

    // "Off" hangs below the loop without being part of it. Its fractions need only the 10 by 10
    // size of A, so 5, 2, 5, 5 becomes 0.5, 0.2, 0.5, 0.5.
    expectRect (Dimensions::getFractions (table["Off"]), { 0.5f, 0.2f, 0.5f, 0.5f }, "a child of an entry on a loop");
    expectRect (Dimensions::getFractions (table["Fine"]), { 0.1f, 0.1f, 0.5f, 0.5f }, "Fine");
    EXPECT_EQ (table.count ("Nowhere"), 1u) << "a missing parent is added as a root";
}

TEST_F (Schemes, WidgetKeepsTheFirstSchemeItAttachedTo)
{
    // Declared before the widget and so destroyed after it, which keeps the scheme it points to
    // alive for its whole life.
    Provider first, second;
    first.getScheme().colors.table["Tint"] = juce::Colours::red;
    second.getScheme().colors.table["Tint"] = juce::Colours::blue;

    Widget widget;
    first.addAndMakeVisible (widget);
    EXPECT_EQ (widget.scheme.scheme, &first.getScheme()) << "attached when placed under the provider";
    // Adding the widget here takes it out of the first provider, yet the lookup below still finds
    // that provider's red.
    second.addAndMakeVisible (widget);
    EXPECT_EQ (widget.getColour ("Tint"), juce::Colours::red);

    // A plain component attaches at its first lookup.
    Generic::SolidFill fill ("Tint");
    // The fill was made with only a key and no parent, so it can't have found its colour yet. It
    // sits two levels below the provider, and the search has to get past this plain component.
    juce::Component middle;
    second.addAndMakeVisible (middle);
    middle.addAndMakeVisible (fill);
    fill.setBounds (0, 0, 4, 4);
    // The snapshot paints the component into an image without a window, and this painting is what
    // brings about the first lookup.
    const auto image = fill.createComponentSnapshot (fill.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::blue);
}

TEST_F (Schemes, ChildrenArePlacedOnTheirKeyOnlyWhenThereIsSomethingToPlaceThemIn)
{
    Provider editor;
    auto& table = editor.getScheme().dims.table;
    AssetScheme::loadDimensions (table, nlohmann::json::parse (R"({
        "Plugin": { "width": 200, "height": 100 },
        "Box":    { "parent": "Plugin", "x": 20, "y": 10, "width": 100, "height": 50 },
        "Flat":   { "parent": "Plugin", "x": 20, "y": 10, "width": 0, "height": 50 }
    })"));
    Dimensions::resolveAll (table);
    // Twice the design size of "Plugin", so Box at 20, 10, 100, 50 is expected at 40, 20, 200,
    // 100.
    editor.setSize (400, 200);

    Widget view;
    editor.addAndMakeVisible (view);
    view.setBounds (editor.getLocalBounds());
    // `child` has no ID and takes that of its key, `named` brings its own, and `orphan` is never
    // added to a parent.
    juce::Component child, named, orphan;
    view.addAndMakeVisible (child);
    named.setComponentID ("Mine");
    view.addAndMakeVisible (named);

    view.placeChild (child, "Box");
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (40, 20, 200, 100));
    EXPECT_EQ (child.getComponentID(), "Box");
    view.placeChild (named, "Box");
    EXPECT_EQ (named.getComponentID(), "Mine") << "an ID given before is kept";

    // A zero width, no parent, or a parent below one pixel: the child stays where it was.
    view.placeChild (child, "Flat");
    view.placeChild (orphan, "Box");
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (40, 20, 200, 100));
    EXPECT_TRUE (orphan.getBounds().isEmpty());
    // JUCE doesn't resize children along with their parent, so the child keeps its bounds here and
    // any change would come from placeChild.
    view.setSize (0, 200);
    view.placeChild (child, "Box");
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (40, 20, 200, 100));
}

TEST_F (Schemes, SolidFillsPaintTheirColourAndTheStroke)
{
    Provider editor;
    editor.getScheme().colors.table["Back"] = juce::Colour (10, 20, 30);
    editor.setSize (40, 40);

    Generic::SolidFill plain;
    plain.colour = juce::Colours::green;
    Generic::SolidFillStroke framed ("Back");

    // The casts give both list elements one type, without which the list could not be deduced.
    for (juce::Component* c : { (juce::Component*) &plain, (juce::Component*) &framed })
    {
        editor.addAndMakeVisible (*c);
        c->setBounds (0, 0, 20, 20);
        // Both start as true, so the expected false can only come from the call, which writes to
        // them.
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << "takes no clicks";
    }

    EXPECT_EQ (plain.createComponentSnapshot (plain.getLocalBounds()).getPixelAt (10, 10), juce::Colours::green);
    const auto image = framed.createComponentSnapshot (framed.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (10, 20, 30));
    // The pixel at x 0 lies on the left edge, where the stroke covers the fill; the one at 10, 10
    // is well inside it.
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colour (0xFF323262));
}

//==============================================================================
TEST_F (Schemes, DeveloperFileReplacesTheEmbeddedOneAndIsMergedWhenItChanges)
{
    // An hour back, so the later time used below is still in the past. Setting times by hand
    // spares the test from waiting for the clock to move on.
    const auto start = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    writeDevFile ("Colors.json", R"({ "Only": { "r": 1, "g": 2, "b": 3, "a": 255 } })", start);

    Provider editor;
    auto& scheme = editor.getScheme();
    int broadcasts = 0;
    Events::Listener listener (scheme, CallbackFunc { [&broadcasts] { ++broadcasts; } }, false);
    AssetScheme::loadFiles (scheme);

    EXPECT_EQ (scheme.colors.table.size(), 1u) << "the shipped colours are not read";
    EXPECT_EQ (scheme.getColour ("Only"), juce::Colour (1, 2, 3));
    EXPECT_EQ (scheme.dims.table.size(), 334u) << "files the folder lacks come from the program";
    // The number of broadcasts during loading is not fixed by this test, so later counts are
    // relative to this one.
    const auto afterLoad = broadcasts;

    // New text under the old modification time: not seen.
    writeDevFile ("Colors.json", R"({ "Only": { "r": 9 }, "Added": { "a": 255 } })", start);
    // Several polling intervals go by, so an unchanged table means that the new text was passed
    // over and not merely that no check had run yet.
    Testing::pumpFor (3 * AssetScheme::FileParser::intervalMs);
    EXPECT_EQ (scheme.getColour ("Only"), juce::Colour (1, 2, 3));
    EXPECT_EQ (broadcasts, afterLoad);

    // A new modification time: merged, and nothing is removed.
    ASSERT_TRUE (getDevFolder().getChildFile ("Colors.json").setLastModificationTime (start + juce::RelativeTime::minutes (1)));
    ASSERT_TRUE (Testing::pumpUntil ([&] { return scheme.colors.table.count ("Added") == 1; }));
    // The new text gives only red. Keeping the old channels would have left 9, 2, 3, 255, but the
    // entry starts again from zeros.
    EXPECT_EQ (scheme.getColour ("Only"), rgba (9, 0, 0, 0)) << "each entry the file names is read anew, whole";
    EXPECT_EQ (broadcasts, afterLoad + 1);

    // Deleted: one more reload that changes nothing.
    ASSERT_TRUE (getDevFolder().getChildFile ("Colors.json").deleteFile());
    ASSERT_TRUE (Testing::pumpUntil ([&] { return broadcasts == afterLoad + 2; }));
    EXPECT_EQ (scheme.getColour ("Only"), rgba (9, 0, 0, 0));
    // Goes on polling after the reload, to show that a file that stays missing is announced once
    // and not at each check.
    Testing::pumpFor (3 * AssetScheme::FileParser::intervalMs);
    EXPECT_EQ (broadcasts, afterLoad + 2);
}

// The first block needs the developer folder to be absent, so it has to run before the folder is
// created. The second uses a new provider and widget, attached when the folder is already there.
TEST_F (Schemes, WidgetsFollowSchemeChangesOnlyInTheDeveloperSetUp)
{
    {
        Provider editor;
        CountingWidget widget;
        editor.addAndMakeVisible (widget);
        const auto before = widget.layouts;
        editor.getScheme().broadcast();
        EXPECT_EQ (widget.layouts, before) << "without the developer folder nothing follows the scheme";
    }

    ASSERT_TRUE (getDevFolder().createDirectory());
    Provider editor;
    CountingWidget widget;
    editor.addAndMakeVisible (widget);
    // The widget was never given a size, so this one layout comes from attaching and not from a
    // change of bounds.
    EXPECT_EQ (widget.layouts, 1) << "attaching lays the widget out once";
    editor.getScheme().broadcast();
    EXPECT_EQ (widget.layouts, 2);
}
} // namespace
