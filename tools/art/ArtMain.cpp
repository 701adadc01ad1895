// taktiva_art pngs <ImageNames.txt> <art folder>
//     Renders every PNG file the list names from its SVG source: "X.png" comes from "X.svg" in the
//     art folder when the list names that too, else from "sources/X.svg". The image is the source's
//     view box scaled up until its longest side is at least 256 pixels. Writes only files whose
//     bytes change.
//
// taktiva_art sheet <ImageNames.txt> <art folder> <font.ttf> <out.png> [pattern [cell size]]
//     Draws a contact sheet of every image of the list (or of those matching one of the wildcard
//     patterns, separated by ";"): each on a tile of the module colour, kept in its proportions, with its file name
//     below, in list order (families sit side by side).
//
// taktiva_art render <image.svg> <out.png> <width>
//     Renders one image at the given width, on the module colour, for a close look.
//
// taktiva_art mockup <art folder> <schemes folder> <font.ttf> <out.png> [scene [x y width height]]
//     Places the art on the rectangles of "Dimensions.json" in the colours of "Colors.json" at
//     1920 x 1080, as the editor's main view stacks it (toolbar, kit, sounds and master modules,
//     right-side menu, a pattern with three lanes): a mock-up to judge the art in place, drawn by
//     this tool, not by the editor. The scene "randomizer" shows the randomizer module in place of
//     the sounds module, "about" the About panel over it all, "popups" the brushes' pop-ups; a
//     rectangle crops the picture for a closer look.
//
// All of them draw through juce::Drawable, the very code that draws the art in the interface.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <nlohmann/json.hpp>

#include <iostream>
#include <map>

namespace
{
// Resolves a command-line path against the working directory. An absolute path comes through
// unchanged, since getChildFile takes it as it is. The argument is read as UTF-8 so that names
// outside ASCII find their files.
juce::File fileFromArgument (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
}

// Reads one name per line and drops blank lines. Trimming matters because callers compare the
// names exactly, as renderPngs does when it looks up the ".svg" twin of a ".png". Order and
// duplicates are kept, and a list that cannot be read gives an empty array.
juce::StringArray readNames (const juce::File& list)
{
    juce::StringArray names;
    names.addLines (list.loadFileAsString());
    names.trim();
    names.removeEmptyStrings();
    return names;
}

// One loaded picture, held either as a drawable (SVG) or as an image (bitmap), so callers can draw
// both kinds the same way. When loading failed, both are empty and `area` is empty too.
struct Art
{
    std::unique_ptr<juce::Drawable> drawable;
    juce::Image image;
    // The source rectangle that drawInto maps onto its target. For an SVG this is the content area
    // rather than the bounds of the visible shapes, so blank margins inside the view box survive.
    juce::Rectangle<float> area; // the view box, or the image's bounds

    bool isValid() const { return drawable != nullptr || image.isValid(); }

    // Stretches `area` over the whole target without keeping proportions. A caller that wants them
    // kept must pass a target of the same shape, as renderSheet does with its centred placement.
    // Draws nothing when the art is not valid.
    void drawInto (juce::Graphics& g, juce::Rectangle<float> target) const
    {
        if (drawable != nullptr)
            drawable->draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (area, target));
        else if (image.isValid())
            g.drawImage (image, target, juce::RectanglePlacement::stretchToFit);
    }
};

// Parses the file as XML and builds a drawable from it. A file that is missing, malformed or not
// an SVG gives an Art without a drawable and with an empty area, which callers test instead of
// catching an error.
Art loadSvg (const juce::File& file)
{
    Art art;
    if (auto xml = juce::XmlDocument::parse (file))
    {
        art.drawable = juce::Drawable::createFromSVG (*xml);
        // The content area is known only to a composite, the type JUCE builds for an SVG root,
        // hence the cast.
        if (auto* composite = dynamic_cast<juce::DrawableComposite*> (art.drawable.get()))
            art.area = composite->getContentArea();
    }
    return art;
}

// Chooses the loader by file extension: SVG goes to loadSvg, anything else to JUCE's bitmap
// formats. A bitmap that fails to load leaves a null image with empty bounds, so isValid() is
// false and `area` is empty.
Art loadArt (const juce::File& file)
{
    if (file.hasFileExtension ("svg"))
        return loadSvg (file);

    Art art;
    art.image = juce::ImageFileFormat::loadFrom (file);
    art.area = art.image.getBounds().toFloat();
    return art;
}

// Goes through the list once, renders each PNG in memory and writes it only if its bytes differ
// from the file on disk. A failure is reported and counted but does not stop the loop, so one run
// shows all the broken sources. The result serves as the process exit code: 0 without failures,
// else 1.
int renderPngs (const juce::File& list, const juce::File& folder)
{
    const auto names = readNames (list);
    int failures = 0;

    for (const auto& name : names)
    {
        if (! name.endsWith (".png"))
            continue;

        // "Knob.png" gives the stem "Knob". If "Knob.svg" is listed as well, the source lies
        // beside the PNG; if not, it is looked for under "sources". The list decides this, not the
        // presence of a file on disk.
        const auto stem = name.upToLastOccurrenceOf (".png", false, false);
        auto source = folder.getChildFile (stem + ".svg");
        if (! names.contains (stem + ".svg"))
            source = folder.getChildFile ("sources").getChildFile (stem + ".svg");

        const auto art = loadSvg (source);
        // The empty-area test has to come before the scale below, which divides by the longer
        // side.
        if (art.drawable == nullptr || art.area.isEmpty())
        {
            std::cerr << "no drawable SVG source for " << name << ": " << source.getFullPathName() << "\n";
            ++failures;
            continue;
        }

        // The factor is a whole number, so the result usually ends up somewhat above 256. A 24 x
        // 18 view box gives 256 / 24 = 10.67, rounded up to 11, hence 264 x 198. A view box
        // already 256 or longer keeps its size with factor 1.
        const auto scale = juce::jmax (1.0f, std::ceil (256.0f / juce::jmax (art.area.getWidth(), art.area.getHeight())));
        // The image starts out cleared, so whatever the art leaves uncovered stays transparent in
        // the PNG. The software image type has JUCE's own renderer draw it, not the platform's.
        juce::Image image (juce::Image::ARGB,
                           juce::roundToInt (art.area.getWidth() * scale),
                           juce::roundToInt (art.area.getHeight() * scale),
                           true,
                           juce::SoftwareImageType());
        {
            // The inner scope ends the Graphics object before the pixels are encoded.
            juce::Graphics g (image);
            art.drawInto (g, image.getBounds().toFloat());
        }

        // The PNG is encoded to memory first, because the comparison with the existing file needs
        // the finished bytes.
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream (image, bytes);

        const auto target = folder.getChildFile (name);
        juce::MemoryBlock existing;
        // An unchanged file is left alone, which also keeps its modification time. A target that
        // does not exist yet fails to load and so goes on to be written.
        if (target.loadFileAsData (existing) && existing == bytes.getMemoryBlock())
            continue;

        if (! target.replaceWithData (bytes.getData(), bytes.getDataSize()))
        {
            std::cerr << "cannot write " << target.getFullPathName() << "\n";
            ++failures;
            continue;
        }
        std::cout << "wrote " << name << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    }

    return failures == 0 ? 0 : 1;
}

// Filters the list, sizes the sheet from the number of names left, then draws one tile per name.
// Art that cannot be drawn is marked on its tile and makes the result 1, yet the sheet is still
// written so that the gap can be seen.
int renderSheet (const juce::File& list,
                 const juce::File& folder,
                 const juce::File& fontFile,
                 const juce::File& out,
                 const juce::String& pattern,
                 int cellSize)
{
    const auto patterns = juce::StringArray::fromTokens (pattern, ";", "");
    juce::StringArray names;
    // A name is kept if at least one pattern matches, ignoring case; with "*Off.svg;Tom*" both
    // "UndoOff.svg" and "Tom1Icon.svg" pass. Without a pattern the whole list is kept.
    for (const auto& name : readNames (list))
        if (pattern.isEmpty() || std::any_of (patterns.begin(), patterns.end(), [&] (auto& p) { return name.matchesWildcard (p, true); }))
            names.add (name);

    juce::MemoryBlock fontData;
    fontFile.loadFileAsData (fontData);
    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    // If the font data yields no typeface, JUCE's default font takes over, so a bad font path
    // changes the lettering but does not end the run.
    const juce::Font labelFont = typeface != nullptr ? juce::Font (typeface).withHeight (12.0f) : juce::Font (12.0f);
    const juce::Font titleFont = labelFont.withHeight (30.0f);

    // Aims at a sheet about 1920 pixels wide with 1 to 12 columns. A cell size of 160 gives 12
    // columns and 400 gives 4; 80 would give 24 and is held at 12. Above 1920 the division gives
    // 0, which the lower limit lifts to 1. The division needs a cell size above zero, which main
    // ensures.
    const int columns = juce::jlimit (1, 12, (1920 / cellSize)), cellWidth = cellSize, cellHeight = cellSize - 10;
    constexpr int margin = 24, titleHeight = 70;
    // Rounds up so that a last row that is only partly filled still gets its space: 25 names in 12
    // columns give (25 + 11) / 12 = 3 rows. With no names there are 0 rows and the sheet holds
    // just the title.
    const auto rows = (names.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB,
                       columns * cellWidth + 2 * margin,
                       rows * cellHeight + 2 * margin + titleHeight,
                       true,
                       juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff282858));

    g.setColour (juce::Colour (0xffd7dbf6));
    g.setFont (titleFont);
    g.drawText ("Taktiva interface art: " + juce::String (names.size()) + " images" + (pattern.isEmpty() ? "" : " (" + pattern + ")"),
                margin, margin, sheet.getWidth() - 2 * margin, titleHeight - 20, juce::Justification::centredLeft);

    int failures = 0;
    for (int i = 0; i < names.size(); ++i)
    {
        // Column is the remainder and row the quotient of the index. With 12 columns and a cell
        // size of 160, image 13 sits in column 1, row 1, so its cell starts at x = 24 + 160 = 184
        // and y = 24 + 70 + 150 = 244, before the 5 pixel inset on each side.
        auto cell = juce::Rectangle<int> (margin + (i % columns) * cellWidth,
                                                margin + titleHeight + (i / columns) * cellHeight,
                                                cellWidth,
                                                cellHeight)
                              .reduced (5)
                              .toFloat();
        g.setColour (juce::Colour (0xff14142f));
        g.fillRoundedRectangle (cell, 6.0f);
        g.setColour (juce::Colour (0xff323262));
        g.drawRoundedRectangle (cell, 6.0f, 1.0f);

        const auto art = loadArt (folder.getChildFile (names[i]));
        // The lower 30 pixels stay free for the file name, which is drawn into that strip below. A
        // 150 x 140 tile leaves 150 x 110, and after the inset 130 x 90 for the art.
        const auto box = cell.withTrimmedBottom (30.0f).reduced (10.0f);
        if (art.isValid() && ! art.area.isEmpty())
        {
            // Since drawInto stretches, the proportions have to be settled here: the art's area is
            // scaled to fit the box and centred in it, and the result is the exact target. Small
            // art is enlarged as well.
            const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (art.area, box);
            art.drawInto (g, placed);
        }
        else
        {
            // A red diagonal marks art that did not load or has no area.
            ++failures;
            g.setColour (juce::Colours::red);
            g.drawLine ({ box.getTopLeft(), box.getBottomRight() }, 3.0f);
        }

        g.setColour (juce::Colour (0xffd7dbf6));
        g.setFont (labelFont);
        // Long names may wrap onto two lines and be squeezed to 80 percent of their width before
        // they are shortened.
        g.drawFittedText (names[i], cell.removeFromBottom (30.0f).reduced (4.0f, 0.0f).toNearestInt(), juce::Justification::centred, 2, 0.8f);
    }

    // A JUCE file stream on an existing file starts writing at its end, so the old file has to go
    // first or the new PNG would land behind the old bytes.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, stream))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "wrote " << out.getFullPathName() << " (" << sheet.getWidth() << " x " << sheet.getHeight() << ")\n";
    return failures == 0 ? 0 : 1;
}
// Takes the width as given and derives the height from the proportions of the art. Returns 0 when
// the PNG was written and 1 otherwise.
int renderOne (const juce::File& in, const juce::File& out, int width)
{
    const auto art = loadArt (in);
    // A width argument that is not a number arrives here as 0 and is refused together with
    // negative ones. The area test protects the division in the height formula.
    if (! art.isValid() || art.area.isEmpty() || width <= 0)
    {
        std::cerr << "cannot draw " << in.getFullPathName() << "\n";
        return 1;
    }
    // A 40 x 10 view box at width 512 gives height 128. Very flat art could round to 0, as 1000 x
    // 1 at width 100 does, so at least one pixel row is kept.
    const auto height = juce::jmax (1, juce::roundToInt ((float) width * art.area.getHeight() / art.area.getWidth()));
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // The image has no alpha channel, so the ground must be painted before the art;
        // transparent parts of the art then show the module colour.
        g.fillAll (juce::Colour (0xff14142f));
        art.drawInto (g, image.getBounds().toFloat());
    }
    // Clears the way for the stream, which would otherwise append to an existing file.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream) ? 0 : 1;
}

// The mock-up: rectangles of the dimension scheme, resolved against their parents' rectangles.
class Mockup
{
public:
    // Reads both schemes with exceptions switched off. A missing or malformed file then gives a
    // discarded JSON value that is no object, and the lookups below fall back to their defaults
    // instead of throwing.
    Mockup (const juce::File& artFolder, const juce::File& schemes, juce::Font font)
        : art (artFolder), font (std::move (font))
    {
        dims = nlohmann::json::parse (schemes.getChildFile ("Dimensions.json").loadFileAsString().toStdString(), nullptr, false);
        colours = nlohmann::json::parse (schemes.getChildFile ("Colors.json").loadFileAsString().toStdString(), nullptr, false);
    }

    // Paints from back to front, so the order of the calls decides what covers what. A scene name
    // other than "randomizer", "about" or "popups" gives the plain main view.
    juce::Image draw (const juce::String& scene)
    {
        juce::Image image (juce::Image::RGB, 1920, 1080, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        drawArt (g, "Background.svg", { 0, 0, 1920, 1080 });
        fill (g, "BottomModules", rect ("BottomModules"));
        toolbar (g);
        kit (g);
        // Both modules are laid out from the "SoundsModule" rectangle, so just one of them may be
        // drawn.
        if (scene == "randomizer")
            randomizer (g);
        else
            sounds (g);
        master (g);
        rightMenu (g);
        pattern (g);
        drawArt (g, "ResizeArrow.svg", rect ("ResizeArrow"));
        // The panel and the pop-ups come last because they lie over the finished view; "about"
        // first darkens everything beneath it.
        if (scene == "about")
            about (g);
        if (scene == "popups")
            popups (g);
        return image;
    }

private:
    juce::File art;
    juce::Font font;
    // Each entry of `dims` holds x, y, width and height in the units of the entry its "parent"
    // names. `colours` holds r, g, b and a from 0 to 255.
    nlohmann::json dims, colours;
    // Art by file name, loaded on first use and kept for the life of the mock-up, since many
    // pieces repeat. A failed load is kept too, so the file is not tried again. Filling it is why
    // the drawing methods are not const.
    std::map<juce::String, Art> cache;

    // Turns an entry into fractions of its parent's size. An entry at 100, 50 sized 200 x 20 in a
    // 400 x 200 parent gives 0.25, 0.25, 0.5, 0.1. If the entry, its parent or a positive parent
    // size is missing, all four come back as 1, which `in` turns into a rectangle just past the
    // parent's lower right corner.
    juce::Rectangle<float> fractions (const std::string& key) const
    {
        if (! dims.is_object() || ! dims.contains (key))
            return { 1, 1, 1, 1 };
        const auto& e = dims[key];
        const auto parent = e.value ("parent", std::string());
        if (parent.empty() || ! dims.contains (parent))
            return { 1, 1, 1, 1 };
        const auto& p = dims[parent];
        // The int default makes value() read whole numbers, so a fractional number in the scheme
        // loses its fraction. The later divisions are still done in float.
        const auto pw = (float) p.value ("width", 0), ph = (float) p.value ("height", 0);
        if (pw <= 0 || ph <= 0)
            return { 1, 1, 1, 1 };
        return { (float) e.value ("x", 0) / pw, (float) e.value ("y", 0) / ph, (float) e.value ("width", 0) / pw, (float) e.value ("height", 0) / ph };
    }

    // The key's rectangle inside a rectangle standing for its parent entry.
    juce::Rectangle<float> in (juce::Rectangle<float> parent, const std::string& key) const
    {
        const auto f = fractions (key);
        return { parent.getX() + f.getX() * parent.getWidth(), parent.getY() + f.getY() * parent.getHeight(),
                 f.getWidth() * parent.getWidth(), f.getHeight() * parent.getHeight() };
    }

    // The key's rectangle on the canvas.
    juce::Rectangle<float> rect (const std::string& key) const
    {
        if (key == "Plugin" || ! dims.contains (key))
            return { 0, 0, 1920, 1080 };
        return in (rect (dims[key].value ("parent", std::string ("Plugin"))), key);
    }

    // An unknown key gives transparent black, so a fill with it leaves no trace. Absent components
    // count as 0; an entry without "a" is thus invisible as well.
    juce::Colour colour (const std::string& key) const
    {
        if (! colours.is_object() || ! colours.contains (key))
            return juce::Colours::transparentBlack;
        const auto& c = colours[key];
        return juce::Colour ((juce::uint8) c.value ("r", 0), (juce::uint8) c.value ("g", 0), (juce::uint8) c.value ("b", 0), (juce::uint8) c.value ("a", 0));
    }

    void fill (juce::Graphics& g, const std::string& colourKey, juce::Rectangle<float> r) const
    {
        g.setColour (colour (colourKey));
        g.fillRect (r);
    }

    void fillStroke (juce::Graphics& g, const std::string& colourKey, juce::Rectangle<float> r) const
    {
        fill (g, colourKey, r);
        g.setColour (juce::Colour (0xff323262));
        g.drawRect (r, 2.0f);
    }

    // Draws a named piece of art into `r`, stretched by default or, with `centred`, scaled in
    // proportion. `angle` is in radians, clockwise. Art that did not load and empty rectangles are
    // skipped silently, so a gap in the mock-up can mean a missing file.
    void drawArt (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> r, bool centred = false, float angle = 0.0f)
    {
        auto found = cache.find (name);
        if (found == cache.end())
            found = cache.emplace (name, loadArt (art.getChildFile (name))).first;
        // A reference into the map stays good when later calls add entries, because std::map does
        // not move its elements.
        const auto& a = found->second;
        if (! a.isValid() || r.isEmpty())
            return;
        const auto target = centred ? juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (a.area, r) : r;
        // Restores the transform on return, so the rotation does not carry over to whatever is
        // drawn next.
        juce::Graphics::ScopedSaveState state (g);
        // Rotation is about the centre of `r`, which is also the centre of centred art, so a knob
        // handle turns on the spot.
        if (angle != 0.0f)
            g.addTransform (juce::AffineTransform::rotation (angle, r.getCentreX(), r.getCentreY()));
        a.drawInto (g, target);
    }

    // `heightFraction` is a share of the canvas height of 1080: the default 0.025 gives 27 pixels,
    // and the 0.017 used for small captions about 18. Text that does not fit is cut off without an
    // ellipsis.
    void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, float heightFraction = 0.025f,
                juce::Colour c = juce::Colour (0xffd7dbf6), juce::Justification j = juce::Justification::centred) const
    {
        g.setColour (c);
        g.setFont (font.withHeight (heightFraction * 1080.0f));
        g.drawText (text, r, j, false);
    }

    void toolbar (juce::Graphics& g)
    {
        const auto bar = rect ("TopToolbar_Background");
        fill (g, "TopToolbarBackground", bar);
        drawArt (g, "TaktivaLogo.svg", rect ("TaktivaLogo"));
        drawArt (g, "QuenloftLogo.png", rect ("QuenloftLogo"));
        label (g, "This is Taktiva", rect ("PresetName"));
        const auto nav = rect ("PresetNavigation");
        // Spelling out the pair type on the first entry lets the plain braces of the others
        // convert to it. Each arrow takes 30 percent of its button's width and height, centred.
        for (const auto& [key, image] : { std::pair<std::string, const char*> { "NextArrow", "NextArrowOff.svg" }, { "PreviousArrow", "PreviousArrowHover.svg" } })
            drawArt (g, image, in (nav, key).withSizeKeepingCentre (in (nav, key).getWidth() * 0.3f, in (nav, key).getHeight() * 0.3f));
        drawArt (g, "SaveOn.svg", rect ("SavePreset"));
        for (auto* key : { "Devider1", "Devider2", "Devider3" })
            drawArt (g, "VerticalDevider.svg", rect (key));
        label (g, "Swing", rect ("SwingText"), 0.017f);
        const auto swing = rect ("SwingHandle");
        drawArt (g, "MiniSliderBackHoriz.svg", swing);
        // A handle is a tenth of its track, which leaves 0.9 of the length for travel. At the
        // setting 0.6 on a track 100 wide it covers 54 to 64. The other sliders use the same
        // formula with their own setting.
        drawArt (g, "MiniSliderHandle.svg", { swing.getX() + swing.getWidth() * 0.9f * 0.6f, swing.getY(), swing.getWidth() * 0.1f, swing.getHeight() });
        drawArt (g, "TransportStopOff.svg", rect ("Transport_Stop"));
        drawArt (g, "Transport_Play.svg", rect ("Transport_Play"));
        label (g, "120", rect ("BPMSlider"));
        label (g, "BPM", rect ("BPMLabel"));
        drawArt (g, "NoteBrushOn.svg", rect ("NoteOnOffBrush"));
        g.setColour (colour ("KickColor"));
        g.fillEllipse (in (rect ("NoteOnOffBrush"), "BrushDrumColor"));
        drawArt (g, "SlicerBrushHover.svg", rect ("SlicerBrush"));
        drawArt (g, "VelocityBrushOff.svg", rect ("VelocityBrush"));
        drawArt (g, "RandomizeOff.svg", rect ("RandomizeBrush"));
        const auto drop = rect ("SliceNumDropDown");
        // The number takes the left 30 percent of the drop-down's rectangle and the arrow the next
        // 20 percent, both in its top 30 percent.
        label (g, "3", { drop.getX(), drop.getY(), drop.getWidth() * 0.3f, drop.getHeight() * 0.3f }, 0.017f);
        drawArt (g, "DropDownArrowOff.svg", { drop.getX() + drop.getWidth() * 0.3f, drop.getY(), drop.getWidth() * 0.2f, drop.getHeight() * 0.3f });
        label (g, "100", rect ("VelocityBrushSlider"), 0.017f);
        drawArt (g, "UndoOn.svg", rect ("Undo"));
        drawArt (g, "RedoOff.svg", rect ("Redo"));
    }

    void kit (juce::Graphics& g)
    {
        const auto module = rect ("KitModule");
        fillStroke (g, "KitModule", module);
        fill (g, "TopPadRow", rect ("TopPadRow"));
        fill (g, "BottomPadRow", rect ("BottomPadRow"));
        {
            // The gradient's own rectangle may reach beyond the module, so it is clipped to it.
            // The inner scope lifts the clip again before the header and buttons are drawn.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (module.toNearestInt());
            drawArt (g, "GradientLayer.svg", rect ("KitGradient"));
        }
        fill (g, "KitHeader", rect ("KitHeader"));
        label (g, "Acoustic Kit", rect ("KitLabel"));
        drawArt (g, "PadTriggerOn.svg", rect ("PadTrigger"));
        drawArt (g, "MapMidiOff.svg", rect ("MapMidi"));
        drawArt (g, "SaveOn.svg", rect ("SaveKit"));
        drawArt (g, "LockOff.svg", rect ("LockKit"));
        const auto nav = rect ("KitNavigation");
        for (const auto& [key, image] : { std::pair<std::string, const char*> { "NextKitArrow", "NextArrowOff.svg" }, { "PreviousKit Arrow", "PreviousArrowOff.svg" } })
            drawArt (g, image, in (nav, key).withSizeKeepingCentre (in (nav, key).getWidth() * 0.3f, in (nav, key).getHeight() * 0.3f));

        static const char* roles[] = { "Kick", "Snare", "Rim", "Clap", "HiHat", "OpenHat", "Crash", "Ride",
                                       "Crash2", "Tom1", "Tom2", "Tom3", "Shaker", "Triangle", "FX1", "FX2" };
        // Paired with `roles` by index, not by name: from index 8 on the names differ, so the
        // "Crash2" pad takes "Tom1Color" and the "FX2" pad "FX3Color". Both tables need 16 entries
        // for the loop below.
        static const char* padColours[] = { "KickColor", "SnareColor", "RimColor", "ClapColor", "HiHatColor", "OpenHatColor",
                                            "CrashColor", "RideColor", "Tom1Color", "Tom2Color", "Tom3Color", "ShakerColor",
                                            "TriangleColor", "FX1Color", "FX2Color", "FX3Color" };
        for (int i = 0; i < 16; ++i)
        {
            const auto pad = rect (std::string (roles[i]) + "Pad");
            // Pad 2 is shown selected and pad 5 hovered, so that one picture shows the three looks
            // of the pad's back.
            drawArt (g, i == 2 ? "PadBackSelected.svg" : i == 5 ? "PadBackHover.svg" : "PadBack.svg", pad);
            drawArt (g, juce::String (roles[i]) + "Icon.svg", pad);
            fill (g, padColours[i], in (pad, "DrumCircleSize"));
            if (i == 0 || i == 4)
            {
                // Two pads get a wash of their own colour at different strengths. It is laid over
                // the icon and the circle, so it tints them too.
                g.setColour (colour (padColours[i]).withAlpha (i == 0 ? 0.6f : 0.35f));
                g.fillRect (pad);
            }
        }
    }

    // Draws caption, back and handle from one rectangle, using the "KnobText" and "KnobSize"
    // proportions inside it. `value` runs from 0 to 1 over a sweep of 240 degrees: 0 turns the
    // handle to -120, 0.5 leaves it as the art has it, 0.3 gives -120 + 72 = -48.
    void knob (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& caption, float value)
    {
        label (g, caption, in (r, "KnobText"), 0.017f);
        const auto k = in (r, "KnobSize");
        drawArt (g, "SampleKnobBack.svg", k);
        drawArt (g, "SampleKnobHandle.svg", k, true, juce::degreesToRadians (-120.0f + 240.0f * value));
    }

    // Draws the module from the back forwards: grounds and frames, gradient, header, then the
    // sample chooser, knobs, reverb shapes and level sliders. Names, values and button states are
    // fixed samples.
    void sounds (juce::Graphics& g)
    {
        const auto module = rect ("SoundsModule");
        fill (g, "SoundsModule", module);
        fill (g, "SampleSectionBack", rect ("SampleSectionBack"));
        for (auto* key : { "PitchFineBack", "AttackDecayBack", "FXSectionBack", "ReverbRoomBack", "VolumeBack" })
        {
            g.setColour (juce::Colour (0xff323262));
            g.drawRect (rect (key), 2.0f);
        }
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (module.toNearestInt());
            drawArt (g, "GradientLayer.svg", rect ("SoundsGradient"));
        }
        fill (g, "RimColor", rect ("SampleColor"));
        fill (g, "SoundsHeader", rect ("SoundsHeader"));
        label (g, "Rim", rect ("SoundsLabel"));

        const auto area = rect ("SampleArea");
        // The chooser is nested, so each rectangle is resolved inside the one before: area, then
        // "LayerKnob", then "SampleKnob". Changing the area moves the whole group along.
        const auto selector = in (area, "LayerKnob");
        const auto chooser = in (selector, "SampleKnob");
        fillStroke (g, "SampleSelectorBackground", chooser);
        for (const auto& [side, image, x] : { std::tuple<const char*, const char*, float> { "PrevArrowFrame", "PreviousArrowOff.svg", 0.0f }, { "NextArrowFrame", "NextArrowOff.svg", 0.85f } })
        {
            // Each arrow frame takes 15 percent of the chooser's width. The offsets 0 and 0.85 put
            // one at the left edge and the other flush with the right.
            const juce::Rectangle<float> arrow { chooser.getX() + x * chooser.getWidth(), chooser.getY(), 0.15f * chooser.getWidth(), chooser.getHeight() };
            fillStroke (g, side, arrow);
            drawArt (g, image, { arrow.getX() + 0.32f * arrow.getWidth(), arrow.getY() + 0.32f * arrow.getHeight(), 0.35f * arrow.getWidth(), 0.34f * arrow.getHeight() });
        }
        label (g, "Rim Dry", in (selector, "SampleName"), 0.017f);
        drawArt (g, "RimIcon.svg", in (selector, "DrumIcon"));
        const auto load = in (area, "LoadSample");
        drawArt (g, "FolderButtonOff.svg", { load.getX() + 0.3f * load.getWidth(), load.getY() + 0.3f * load.getHeight(), 0.3f * load.getWidth(), 0.3f * load.getHeight() });
        drawArt (g, "OneShotOn.svg", in (area, "OneShotSingle"));
        // The volume area, which fills the module, places the mono button.
        drawArt (g, "MonoOff.svg", in (module, "MonoDrum"));
        drawArt (g, "LaneSoloOff.svg", rect ("SoloDrum"));
        drawArt (g, "LaneMuteOff.svg", rect ("MuteDrum"));

        const std::pair<const char*, const char*> knobs[] = { { "AttackSlider", "Attack" }, { "DecaySlider", "Damp" }, { "PitchSlider", "Pitch" },
                                                              { "FineSlider", "Fine" }, { "HPF", "HPF" }, { "CutoffKnob", "Cutoff" },
                                                              { "ResoKnob", "Reso" }, { "DriveKnob", "Drive" }, { "CrushKnob", "Crush" }, { "CompKnob", "Comp" } };
        float v = 0.1f;
        // Stepping by 0.37 and wrapping at 1 spreads the knobs over their range without a table of
        // values: 0.47, 0.84, then 1.21 wraps to 0.21, then 0.58 and so on. The assigned value is
        // also the argument passed on.
        for (const auto& [key, caption] : knobs)
            knob (g, rect (key), caption, v = std::fmod (v + 0.37f, 1.0f));

        for (const auto& [key, caption, labelKey, level] : { std::tuple<const char*, const char*, const char*, float> { "RoomSlider", "Room", "RoomLabel", 0.35f },
                                                            { "ReverbSlider", "Reverb", "ReverbLabel", 0.6f }, { "DriveSlider", "Dist", "DelayLabel", 0.2f } })
        {
            const auto r = rect (key);
            label (g, caption, rect (labelKey), 0.017f);
            juce::Graphics::ScopedSaveState state (g);
            juce::Path body;
            body.addEllipse (r);
            // The ellipse becomes the clip, so a plain rectangle can fill it from the bottom like
            // a liquid. With level 0.35 the top 65 percent is trimmed away. The clip also hides
            // the outer half of the outline, leaving about 2.5 of its 5 pixels.
            g.reduceClipRegion (body);
            g.setGradientFill (juce::ColourGradient (juce::Colour (111, 111, 255), 0, r.getY(), juce::Colour (40, 40, 86), 0, r.getBottom(), false));
            g.fillRect (r.withTrimmedTop (r.getHeight() * (1 - level)));
            g.setColour (juce::Colour (108, 108, 171));
            g.strokePath (body, juce::PathStrokeType (5.0f));
        }
        label (g, "Gain", rect ("GainLabel"), 0.017f);
        const auto gain = rect ("DistGainSlider");
        // The track is half as wide as the slider's rectangle and starts at 29 percent; the handle
        // below is wider, 80 percent from 11 percent, so it overlaps the track on both sides.
        drawArt (g, "SliderBack.svg", gain.withWidth (gain.getWidth() * 0.5f).withX (gain.getX() + gain.getWidth() * 0.29f));
        drawArt (g, "SliderHandle.svg", { gain.getX() + 0.11f * gain.getWidth(), gain.getY() + gain.getHeight() * 0.9f * 0.5f, 0.8f * gain.getWidth(), 0.1f * gain.getHeight() });

        label (g, "Level", rect ("VolumeLabel"), 0.017f);
        const auto volume = rect ("VolumeSlider");
        drawArt (g, "SliderBack.svg", volume);
        const auto meter = in (volume, "VolumeMeter");
        // The gradient spans the full meter while only the lower 55 percent is filled, so a colour
        // belongs to a height on the meter, and the top of the bar is not pure red.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::red, meter.getY(), juce::Colour (0xff008000), meter.getBottom()));
        g.fillRect (meter.withTrimmedTop (meter.getHeight() * 0.45f));
        drawArt (g, "SliderHandle.svg", { volume.getX(), volume.getY() + volume.getHeight() * 0.9f * 0.25f, volume.getWidth(), volume.getHeight() * 0.1f });
        const auto pan = in (rect ("PannerBox"), "Panner");
        drawArt (g, "MiniSliderBackHoriz.svg", pan);
        drawArt (g, "MiniSliderHandle.svg", { pan.getX() + pan.getWidth() * 0.9f * 0.5f, pan.getY(), pan.getWidth() * 0.1f, pan.getHeight() });
        label (g, "L", rect ("PanL"), 0.017f);
        label (g, "R", rect ("PanR"), 0.017f);
    }

    void master (juce::Graphics& g)
    {
        const auto module = rect ("MasterModule");
        fillStroke (g, "MasterModule", module);
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (module.toNearestInt());
            drawArt (g, "GradientLayer.svg", rect ("MasterGradient"));
        }
        const auto header = rect ("MasterHeader");
        fill (g, "MasterHeader", header);
        label (g, "Master", in (header, "MasterLabel"));
        drawArt (g, "SettingsButtonOff.svg", in (header, "SettingsButton"));
        knob (g, rect ("MasterCutoff"), "Cutoff", 1.0f);
        knob (g, rect ("MasterReso"), "Reso", 0.3f);
        knob (g, rect ("MasterCrush"), "Crush", 0.0f);
        knob (g, rect ("MasterComp"), "Comp", 0.5f);
        label (g, "Master", rect ("MasterVolumeLabel"), 0.017f);
        const auto fader = rect ("MasterVolume");
        // The track covers the fader's height from 30 to 90 percent. The meters and the handle are
        // measured from the track, not from the fader, so they move with it.
        const juce::Rectangle<float> track { fader.getX(), fader.getY() + 0.3f * fader.getHeight(), fader.getWidth(), 0.6f * fader.getHeight() };
        drawArt (g, "MasterSliderBack.svg", track);
        // Two bars of 45 percent width at offsets 0 and 0.55 leave a gap of a tenth between them.
        // Each is filled from the bottom up to its level.
        for (const auto& [x, level] : { std::pair<float, float> { 0.0f, 0.62f }, { 0.55f, 0.55f } })
        {
            const juce::Rectangle<float> m { fader.getX() + x * fader.getWidth(), track.getY(), 0.45f * fader.getWidth(), track.getHeight() };
            g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0, m.getY(), juce::Colour (0xff008000), 0, m.getBottom(), false));
            g.fillRect (m.withTrimmedTop (m.getHeight() * (1 - level)));
        }
        drawArt (g, "MasterSliderHandle.svg", { track.getX(), track.getY() + track.getHeight() * 0.9f * 0.25f, track.getWidth(), track.getHeight() * 0.1f });
    }

    void rightMenu (juce::Graphics& g)
    {
        const auto menu = rect ("RightSideMenu");
        fill (g, "RightSideMenu", menu);
        drawArt (g, "BarPatternSwitchOff.svg", rect ("PatternButton"));
        drawArt (g, "QOff.svg", rect ("QuantizeBox"));
        // The list takes the middle 80 percent of the menu, and each item a fifth of the list.
        // Three patterns and the pad for adding one fill four of the five places.
        const juce::Rectangle<float> list { menu.getX(), menu.getY() + 0.1f * menu.getHeight(), menu.getWidth(), 0.8f * menu.getHeight() };
        const auto item = list.getHeight() * 0.2f;
        static const char* names[] = { "Intro", "Verse", "Fill" };
        for (int i = 0; i < 4; ++i)
        {
            const juce::Rectangle<float> pad { list.getX(), list.getY() + i * item, list.getWidth(), item };
            if (i == 3)
            {
                drawArt (g, "MeasurePadOff.svg", in (pad, "AddPatternPad"));
                // The last slot must leave the loop here, because `names` has just three entries.
                continue;
            }
            const auto frame = in (pad, "PatternPad");
            fill (g, "PatternPad", in (frame, "PatternPadBack"));
            g.setColour (juce::Colour (i == 0 ? 0xffadb1cb : i == 1 ? 0xffa65165 : 0xff39395b));
            g.drawRect (frame, 2.0f);
            label (g, names[i], frame);
            // Cuts one note name out of the string. For i = 1 the text after "C3 " is "Db3 D3",
            // cut at the space to "Db3". For i = 2 only "D3" is left, and without a space to cut
            // at it stays whole.
            label (g, juce::String ("C3 Db3 D3").fromFirstOccurrenceOf (i == 0 ? "" : i == 1 ? "C3 " : "Db3 ", false, false).upToFirstOccurrenceOf (" ", false, false),
                   in (pad, "MidiNotePattern"), 0.014f);
            for (const auto& [key, image] : { std::pair<std::string, const char*> { "DeleteBar", "DeleteButtonOff.svg" }, { "DuplicateBar", "DuplicateOff.svg" } })
            {
                const auto b = in (pad, key);
                drawArt (g, image, { b.getX() + 0.3f * b.getWidth(), b.getY() + 0.3f * b.getHeight(), 0.3f * b.getWidth(), 0.3f * b.getHeight() });
            }
            drawArt (g, "AddLaneNoBackOff.svg", in (pad, "AddBar"), true);
        }
        fill (g, "FakeScroller", rect ("FakeScroller"));
    }

    // Stands in for the sounds module and reuses its header and gradient rectangles. Each of the
    // four areas is resolved first, and its children are then placed inside it with `in`.
    void randomizer (juce::Graphics& g)
    {
        const auto module = rect ("SoundsModule");
        fill (g, "SoundsModule", rect ("SoundsModuleBack"));
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (module.toNearestInt());
            drawArt (g, "GradientLayer.svg", rect ("SoundsGradient"));
        }
        fill (g, "SoundsHeader", rect ("SoundsHeader"));
        label (g, "Four On The Floor", rect ("RandomizerLabel"));
        const auto nav = rect ("RandomizerPresetNav");
        for (const auto& [key, image] : { std::pair<std::string, const char*> { "NextKitArrow", "NextArrowOff.svg" }, { "PreviousKit Arrow", "PreviousArrowOff.svg" } })
            drawArt (g, image, in (nav, key).withSizeKeepingCentre (in (nav, key).getWidth() * 0.3f, in (nav, key).getHeight() * 0.3f));

        // Drum selection
        const auto drum = rect ("DrumRandomizerArea");
        fill (g, "DrumRandomizerTitleBack", in (drum, "DrumRandomizerTitleBack"));
        label (g, "Drum Selection", in (drum, "RandomizeDrumText"), 0.017f, juce::Colour (0xffd7dbf6), juce::Justification::centredLeft);
        drawArt (g, "ToggleOn.svg", in (drum, "RandomizeDrumToggle"), true);
        for (const auto& [key, text] : { std::pair<std::string, const char*> { "ClearAllDrums", "Clear" }, { "SelectAllDrums", "All" } })
        {
            drawArt (g, "DialogButtonOff.svg", in (drum, key));
            label (g, text, in (drum, key), 0.015f);
        }
        // Beat slicing
        const auto slice = rect ("SliceRandomizerArea");
        fill (g, "DrumRandomizerTitleBack", in (slice, "SliceRandomizerTitleBack"));
        label (g, "Beat Slicing", in (slice, "RandomizeSliceText"), 0.017f, juce::Colour (0xffd7dbf6), juce::Justification::centredLeft);
        drawArt (g, "ToggleOn.svg", in (slice, "RandomizeSliceToggle"));
        for (const auto& [key, text] : { std::pair<std::string, const char*> { "ClearSlicesToggle", "Clear" }, { "SelectAllSlices", "All" } })
        {
            drawArt (g, "DialogButtonHover.svg", in (slice, key));
            label (g, text, in (slice, key), 0.015f);
        }
        const auto pads = in (slice, "RandomizerSlicePads");
        for (int i = 0; i < 9; ++i)
        {
            // Lays nine keys out in rows of three: i = 5 falls in column 2, row 1 and is labelled
            // 6. The rectangle is divided evenly, so the scheme needs no entry per key.
            const juce::Rectangle<float> key { pads.getX() + (i % 3) * pads.getWidth() / 3, pads.getY() + (i / 3) * pads.getHeight() / 3, pads.getWidth() / 3, pads.getHeight() / 3 };
            drawArt (g, (i == 1 || i == 3 || i == 7) ? "NumberPadOn.svg" : i == 4 ? "NumberPadHover.svg" : "NumberPadOff.svg", key.reduced (2));
            label (g, juce::String (i + 1), key, 0.02f);
        }
        for (const auto& [key, frame, image] : { std::tuple<std::string, const char*, const char*> { "NextSlicePads", "NextArrowFrame", "NextArrowOff.svg" }, { "PrevSlicePads", "PrevArrowFrame", "PreviousArrowOff.svg" } })
        {
            const auto a = in (slice, key);
            fillStroke (g, frame, a);
            drawArt (g, image, { a.getX() + 0.32f * a.getWidth(), a.getY() + 0.32f * a.getHeight(), 0.35f * a.getWidth(), 0.34f * a.getHeight() });
        }
        // Step triggering and velocity: like the others, each area lays out its children in the
        // module's proportions scaled into its own rectangle.
        const auto step = rect ("StepRandomizerArea");
        fill (g, "DrumRandomizerTitleBack", in (step, "StepRandomizerTitleBack"));
        label (g, "Step Triggering", in (step, "RandomizeStepText"), 0.017f, juce::Colour (0xffd7dbf6), juce::Justification::centredLeft);
        drawArt (g, "ToggleOff.svg", in (step, "RandomizeStepToggle"), true);
        label (g, "Fill Empty", in (step, "FillEmptyText"), 0.017f, juce::Colour (0xffd7dbf6), juce::Justification::centredLeft);
        drawArt (g, "ToggleOn.svg", in (step, "FillEmptyToggle"), true);
        const auto spacing = in (step, "StepContinuitySlider");
        drawArt (g, "MiniSliderBackHoriz.svg", spacing);
        drawArt (g, "MiniSliderHandle.svg", { spacing.getX() + spacing.getWidth() * 0.9f * 0.5f, spacing.getY(), spacing.getWidth() * 0.1f, spacing.getHeight() });
        const auto velocity = rect ("VelocityRandomizerArea");
        fill (g, "DrumRandomizerTitleBack", in (velocity, "VelocityRandomizerTitleBack"));
        label (g, "Velocity Range", in (velocity, "RandomizeVelocityText"), 0.017f, juce::Colour (0xffd7dbf6), juce::Justification::centredLeft);
        drawArt (g, "ToggleHover.svg", in (velocity, "RandomizeVelocityToggle"), true);
        // Comes after the step controls so that the half-transparent black dims them, to match
        // their toggle being off.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (rect ("StepOverlay"));
    }

    void about (juce::Graphics& g)
    {
        // Darkens the picture drawn so far, then puts the window on top. Anything drawn before
        // this call is dimmed, anything after it keeps full brightness.
        g.fillAll (juce::Colours::black.withAlpha (0.5f));
        const auto window = rect ("AboutWindow");
        drawArt (g, "DialogBack.svg", window);
        drawArt (g, "TaktivaLogo.svg", rect ("AboutTaktivaLogo"));
        drawArt (g, "QuenloftLogo.png", rect ("AboutQuenloftLogo"));
        drawArt (g, "AboutText.svg", rect ("About"));
        label (g, "Version: 1.2.16", rect ("AlphaBuild"));
        for (const auto& [key, text, image] : { std::tuple<std::string, const char*, const char*> { "AboutWebsiteButton", "Visit Website", "DialogButtonHover.svg" }, { "ContactUs", "Contact Us", "DialogButtonOff.svg" } })
        {
            drawArt (g, image, rect (key));
            label (g, text, rect (key));
        }
        for (const auto& [key, image] : { std::pair<std::string, const char*> { "Facebook", "Facebook.svg" }, { "Instagram", "Instagram.svg" }, { "LinkedIn", "LinkedIn.svg" },
                                          { "Youtube", "Youtube.svg" }, { "Discord", "discord.svg" } })
            drawArt (g, image, rect (key));
    }

    void popups (juce::Graphics& g)
    {
        const auto slices = rect ("SlicePopUp");
        fill (g, "NumPadBackground", slices);
        for (int n = 1; n <= 9; ++n)
        {
            // Each number key has its own entry, "NumPad1" to "NumPad9", so the scheme fixes their
            // places, unlike the evenly divided pads in `randomizer`.
            const auto key = in (slices, "NumPad" + std::to_string (n));
            drawArt (g, n == 3 ? "NumberPadOn.svg" : n == 5 ? "NumberPadHover.svg" : "NumberPadOff.svg", key);
            label (g, juce::String (n), key, 0.02f);
        }
        const auto tip = rect ("SwingValue");
        drawArt (g, "ToolTipBack.svg", tip);
        label (g, "12%", tip, 0.021f, juce::Colours::white);
        const auto lengths = rect ("NoteLengthPopup");
        fill (g, "NoteLengthPadBack", lengths);
        for (const auto& [key, image] : { std::pair<std::string, const char*> { "DottedButton", "DottedOff.svg" }, { "Eight", "EightOn.svg" }, { "Quarter", "QuarterHover.svg" },
                                          { "Half", "HalfOff.svg" }, { "Whole", "WholeOff.svg" } })
            drawArt (g, image, in (lengths, key));
        const auto pointers = rect ("DrumBrushPopup");
        fill (g, "NumPadBackground", pointers);
        for (const auto& [key, image] : { std::pair<std::string, const char*> { "DrumPointerSelect", "DrumPointer.png" }, { "CopyPointerSelect", "CopyPointer.png" }, { "PastePointerSelect", "PastePointer.png" } })
            drawArt (g, image, in (pointers, key));
    }

    // Draws the sequencer from code rather than from one entry per cell: the bar headers, then for
    // each lane its pulses and its box, then the time lines, and last the scroll and zoom controls
    // over all of it.
    void pattern (juce::Graphics& g)
    {
        const auto area = rect ("SequencerArea");
        const auto grid = in (area, "Pattern");
        const auto headers = in (area, "BarHeaders");
        fill (g, "Clip", headers);
        const int bars = 2, lanes = 3, beats = 4;
        for (int b = 0; b < bars; ++b)
        {
            const juce::Rectangle<float> header { headers.getX() + b * headers.getWidth() / bars, headers.getY(), headers.getWidth() / bars, headers.getHeight() };
            // Two boxes of 57.6 x 32.4 pixels are moved 28.8 left and right of the header's
            // centre, so they meet exactly in the middle, where the divider is drawn.
            label (g, "4", header.withSizeKeepingCentre (0.03f * 1920, 0.03f * 1080).translated (-0.015f * 1920, 0), 0.028f);
            label (g, "4", header.withSizeKeepingCentre (0.03f * 1920, 0.03f * 1080).translated (0.015f * 1920, 0), 0.028f);
            drawArt (g, "VerticalDevider.svg", header.withSizeKeepingCentre (0.002f * 1920, 0.03f * 1080));
            for (const auto& [key, image] : { std::pair<std::string, const char*> { "AddBarHeader", "AddLaneNoBackOff.svg" }, { "DeleteButtonHeader", "DeleteButtonOff.svg" }, { "BarHeaderDuplicate", "DuplicateOff.svg" } })
            {
                const auto f = fractions (key);
                const auto size = juce::Rectangle<float> (f.getWidth() * 1920, f.getHeight() * 1080);
                // Here the scheme's x and y are offsets from a centre, not from a corner, and they
                // are scaled to the canvas rather than to the header. A fraction of 0.02 moves the
                // button 38.4 pixels to the right; a negative one moves it left.
                const auto b = size.withCentre (in (header, "HeaderButtons").getCentre().translated (f.getX() * 1920, f.getY() * 1080));
                drawArt (g, image, { b.getX() + 0.3f * b.getWidth(), b.getY() + 0.3f * b.getHeight(), 0.3f * b.getWidth(), 0.3f * b.getHeight() }, key == "AddBarHeader");
            }
        }
        // The lanes use 98.1 percent of the grid's height. The lane boxes below apply the same
        // factor, and the two must agree for boxes and rows to line up.
        const auto rows = grid.withHeight (grid.getHeight() * 0.981f);
        const auto lanesColumn = in (area, "LaneBox");
        for (int l = 0; l < lanes; ++l)
        {
            const juce::Rectangle<float> row { rows.getX(), rows.getY() + l * rows.getHeight() / lanes, rows.getWidth(), rows.getHeight() / lanes };
            const auto pulses = bars * beats;
            for (int p = 0; p < pulses; ++p)
            {
                // Takes a tenth off on each side: in a row 800 wide, 8 pulses get 100 each and the
                // cell keeps 80. The circle then takes the shorter side so that it stays round.
                const auto cell = juce::Rectangle<float> (row.getX() + p * row.getWidth() / pulses, row.getY(), row.getWidth() / pulses, row.getHeight()).reduced (row.getWidth() / pulses * 0.1f, row.getHeight() * 0.1f);
                const auto circle = cell.withSizeKeepingCentre (juce::jmin (cell.getWidth(), cell.getHeight()), juce::jmin (cell.getWidth(), cell.getHeight()));
                const int slices = l == 1 ? 2 : l == 2 ? 3 : 1;
                for (int s = 0; s < slices; ++s)
                {
                    juce::Path slice;
                    // Slices share the full turn evenly, clockwise from the top. With two slices
                    // the first covers the right half, 0 to pi, and the second the left.
                    const auto a0 = juce::MathConstants<float>::twoPi * s / slices, a1 = juce::MathConstants<float>::twoPi * (s + 1) / slices;
                    slice.addPieSegment (circle, a0, a1, 0.0f);
                    // A fixed rule gives a varied but repeatable picture. Lane 0 lights pulses 0,
                    // 3 and 6. In lane 2 the three slices cover all three remainders, so exactly
                    // one slice per pulse is lit.
                    const bool on = ((p + s + l) % 3) == 0;
                    g.setColour (on ? colour (l == 0 ? "KickColor" : l == 1 ? "SnareColor" : "HiHatColor") : juce::Colour (0xff14142f));
                    g.fillPath (slice);
                    g.setColour (on ? colour ("BeatSlice_Outline") : colour ("BeatSlice_Outline_Off"));
                    g.strokePath (slice, juce::PathStrokeType (1.5f));
                }
            }
            // The box takes the lower 95 percent of its lane's share; the 0.05 offset leaves the
            // gap at the top, which separates it from the box above.
            const juce::Rectangle<float> box { lanesColumn.getX(), lanesColumn.getY() + lanesColumn.getHeight() * 0.981f * (l + 0.05f) / lanes,
                                               lanesColumn.getWidth(), lanesColumn.getHeight() * 0.981f * 0.95f / lanes };
            fill (g, "LaneBoxBackground", box);
            g.setColour (colour ("LaneBoxBackground"));
            g.drawRect (box, 2.0f);
            for (const auto& [key, image, centred] : { std::tuple<std::string, const char*, bool> { "SoloLane", "LaneSoloOff.svg", false }, { "MuteLane", l == 1 ? "LaneMuteOn.svg" : "LaneMuteOff.svg", false },
                                                      { "DeleteLaneButton", "LaneDeleteOff.svg", false }, { "AddLaneButton", "LaneAddLaneOff.svg", true } })
            {
                const auto f = fractions (key);
                // As with the header buttons, x and y are offsets from the centre, here that of
                // the lane box, and the size is a share of the canvas. The buttons therefore keep
                // their size when the number of lanes changes.
                const auto b = juce::Rectangle<float> (f.getWidth() * 1920, f.getHeight() * 1080).withCentre (box.getCentre().translated (f.getX() * 1920, f.getY() * 1080));
                drawArt (g, image, b, centred);
            }
        }
        // the timeline's bar and beat lines over the grid
        for (int b = 0; b <= bars * beats; ++b)
        {
            g.setColour (juce::Colour (57, 57, 98).withAlpha (b % beats == 0 ? 1.0f : 0.2f));
            const auto x = grid.getX() + grid.getWidth() * (float) b / (bars * beats);
            g.fillRect (juce::Rectangle<float> (x - 1.5f, grid.getY(), 3.0f, grid.getHeight()));
        }
        drawArt (g, "ScrollBackground.svg", area);
        const auto scroll = [&] (const char* key) { return in (area, key); };
        drawArt (g, "ScrollX.svg", scroll ("ScrollX").withWidth (scroll ("ScrollX").getWidth() * 0.6f));
        drawArt (g, "ScrollY.svg", scroll ("ScrollY"));
        const auto zx = scroll ("ZoomX"), zy = scroll ("ZoomY");
        drawArt (g, "MiniSliderBackHoriz.svg", zx);
        drawArt (g, "MiniSliderHandle.svg", { zx.getX() + zx.getWidth() * 0.9f * 0.2f, zx.getY(), zx.getWidth() * 0.1f, zx.getHeight() });
        drawArt (g, "MiniSliderBack.svg", zy);
        // The offset of 0.9 puts the handle at the very bottom of its travel, as it is a tenth of
        // the track high.
        drawArt (g, "MiniSliderHandle.svg", { zy.getX(), zy.getY() + zy.getHeight() * 0.9f, zy.getWidth(), zy.getHeight() * 0.1f });
        drawArt (g, "Minus.svg", scroll ("MinusZoomX"));
        drawArt (g, "Plus.svg", scroll ("PlusZoomX"));
        drawArt (g, "Minus.svg", scroll ("MinusZoomY"));
        drawArt (g, "Plus.svg", scroll ("PlusZoomY"));
        drawArt (g, "NewLaneBack.svg", in (rect ("NewLaneButton"), "NewLanePlus"));
    }
};

// Draws the full canvas first and crops afterwards, so a close-up shows the same pixels as the
// full picture. Returns 0 when the PNG was written and 1 otherwise.
int renderMockup (const juce::File& folder, const juce::File& schemes, const juce::File& fontFile, const juce::File& out,
                  const juce::String& scene, juce::Rectangle<int> crop)
{
    juce::MemoryBlock fontData;
    fontFile.loadFileAsData (fontData);
    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    Mockup mockup (folder, schemes, typeface != nullptr ? juce::Font (typeface) : juce::Font());
    auto image = mockup.draw (scene);
    // An empty crop means the whole picture. The crop is cut to the canvas, so 1800, 0, 400, 200
    // gives 120 x 200. The copy detaches the result from the full image, whose pixels a clipped
    // image shares.
    if (! crop.isEmpty())
        image = image.getClippedImage (crop.getIntersection (image.getBounds())).createCopy();
    // Without this the stream would continue at the end of an older picture.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "wrote " << out.getFullPathName() << "\n";
    return 0;
}
} // namespace

// Chooses the command by its name together with the exact number of arguments, so a known command
// with a wrong count also ends at the usage text. The renderers' results become the exit code.
int main (int argc, char** argv)
{
    // Must come before any use of fonts or drawables and outlive them, so it stands first and is
    // destroyed when main returns.
    const juce::ScopedJuceInitialiser_GUI juce;

    const juce::String command = argc > 1 ? argv[1] : "";
    if (command == "pngs" && argc == 4)
        return renderPngs (fileFromArgument (argv[2]), fileFromArgument (argv[3]));
    // The crop is accepted only with a scene and all four numbers, hence the jump from 7 to 11
    // arguments. Without it an empty rectangle is passed, which renderMockup takes as no crop.
    if (command == "mockup" && (argc == 6 || argc == 7 || argc == 11))
        return renderMockup (fileFromArgument (argv[2]), fileFromArgument (argv[3]), fileFromArgument (argv[4]), fileFromArgument (argv[5]),
                             argc > 6 ? juce::String (argv[6]) : juce::String ("main"),
                             argc == 11 ? juce::Rectangle<int> (juce::String (argv[7]).getIntValue(), juce::String (argv[8]).getIntValue(),
                                                                juce::String (argv[9]).getIntValue(), juce::String (argv[10]).getIntValue())
                                        : juce::Rectangle<int>());
    if (command == "render" && argc == 5)
        return renderOne (fileFromArgument (argv[2]), fileFromArgument (argv[3]), juce::String (argv[4]).getIntValue());
    // The optional arguments go by position, so a cell size needs a pattern in front of it; "*"
    // matches all names. Sizes below 80, including text that reads as 0, become 80, which keeps
    // the column division in renderSheet away from zero.
    if (command == "sheet" && argc >= 6 && argc <= 8)
        return renderSheet (fileFromArgument (argv[2]),
                            fileFromArgument (argv[3]),
                            fileFromArgument (argv[4]),
                            fileFromArgument (argv[5]),
                            argc > 6 ? juce::String (argv[6]) : juce::String(),
                            argc > 7 ? juce::jmax (80, juce::String (argv[7]).getIntValue()) : 160);

    std::cerr << "usage: taktiva_art pngs <ImageNames.txt> <art folder>\n"
                 "       taktiva_art render <image.svg> <out.png> <width>\n"
                 "       taktiva_art mockup <art folder> <schemes folder> <font.ttf> <out.png> [main|randomizer|about|popups [x y w h]]\n"
                 "       taktiva_art sheet <ImageNames.txt> <art folder> <font.ttf> <out.png> [pattern [cell size]]\n";
    // Differs from the 1 of a failed rendering, so a script can tell a wrong call from broken art.
    return 2;
}
