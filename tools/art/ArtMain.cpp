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
// All of them draw through juce::Drawable, the very code that draws the art in the interface.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
juce::File fileFromArgument (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
}

juce::StringArray readNames (const juce::File& list)
{
    juce::StringArray names;
    names.addLines (list.loadFileAsString());
    names.trim();
    names.removeEmptyStrings();
    return names;
}

struct Art
{
    std::unique_ptr<juce::Drawable> drawable;
    juce::Image image;
    juce::Rectangle<float> area; // the view box, or the image's bounds

    bool isValid() const { return drawable != nullptr || image.isValid(); }

    void drawInto (juce::Graphics& g, juce::Rectangle<float> target) const
    {
        if (drawable != nullptr)
            drawable->draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (area, target));
        else if (image.isValid())
            g.drawImage (image, target, juce::RectanglePlacement::stretchToFit);
    }
};

Art loadSvg (const juce::File& file)
{
    Art art;
    if (auto xml = juce::XmlDocument::parse (file))
    {
        art.drawable = juce::Drawable::createFromSVG (*xml);
        if (auto* composite = dynamic_cast<juce::DrawableComposite*> (art.drawable.get()))
            art.area = composite->getContentArea();
    }
    return art;
}

Art loadArt (const juce::File& file)
{
    if (file.hasFileExtension ("svg"))
        return loadSvg (file);

    Art art;
    art.image = juce::ImageFileFormat::loadFrom (file);
    art.area = art.image.getBounds().toFloat();
    return art;
}

int renderPngs (const juce::File& list, const juce::File& folder)
{
    const auto names = readNames (list);
    int failures = 0;

    for (const auto& name : names)
    {
        if (! name.endsWith (".png"))
            continue;

        const auto stem = name.upToLastOccurrenceOf (".png", false, false);
        auto source = folder.getChildFile (stem + ".svg");
        if (! names.contains (stem + ".svg"))
            source = folder.getChildFile ("sources").getChildFile (stem + ".svg");

        const auto art = loadSvg (source);
        if (art.drawable == nullptr || art.area.isEmpty())
        {
            std::cerr << "no drawable SVG source for " << name << ": " << source.getFullPathName() << "\n";
            ++failures;
            continue;
        }

        const auto scale = juce::jmax (1.0f, std::ceil (256.0f / juce::jmax (art.area.getWidth(), art.area.getHeight())));
        juce::Image image (juce::Image::ARGB,
                           juce::roundToInt (art.area.getWidth() * scale),
                           juce::roundToInt (art.area.getHeight() * scale),
                           true,
                           juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            art.drawInto (g, image.getBounds().toFloat());
        }

        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream (image, bytes);

        const auto target = folder.getChildFile (name);
        juce::MemoryBlock existing;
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

int renderSheet (const juce::File& list,
                 const juce::File& folder,
                 const juce::File& fontFile,
                 const juce::File& out,
                 const juce::String& pattern,
                 int cellSize)
{
    const auto patterns = juce::StringArray::fromTokens (pattern, ";", "");
    juce::StringArray names;
    for (const auto& name : readNames (list))
        if (pattern.isEmpty() || std::any_of (patterns.begin(), patterns.end(), [&] (auto& p) { return name.matchesWildcard (p, true); }))
            names.add (name);

    juce::MemoryBlock fontData;
    fontFile.loadFileAsData (fontData);
    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    const juce::Font labelFont = typeface != nullptr ? juce::Font (typeface).withHeight (12.0f) : juce::Font (12.0f);
    const juce::Font titleFont = labelFont.withHeight (30.0f);

    const int columns = juce::jlimit (1, 12, (1920 / cellSize)), cellWidth = cellSize, cellHeight = cellSize - 10;
    constexpr int margin = 24, titleHeight = 70;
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
        const auto box = cell.withTrimmedBottom (30.0f).reduced (10.0f);
        if (art.isValid() && ! art.area.isEmpty())
        {
            const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (art.area, box);
            art.drawInto (g, placed);
        }
        else
        {
            ++failures;
            g.setColour (juce::Colours::red);
            g.drawLine ({ box.getTopLeft(), box.getBottomRight() }, 3.0f);
        }

        g.setColour (juce::Colour (0xffd7dbf6));
        g.setFont (labelFont);
        g.drawFittedText (names[i], cell.removeFromBottom (30.0f).reduced (4.0f, 0.0f).toNearestInt(), juce::Justification::centred, 2, 0.8f);
    }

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
int renderOne (const juce::File& in, const juce::File& out, int width)
{
    const auto art = loadArt (in);
    if (! art.isValid() || art.area.isEmpty() || width <= 0)
    {
        std::cerr << "cannot draw " << in.getFullPathName() << "\n";
        return 1;
    }
    const auto height = juce::jmax (1, juce::roundToInt ((float) width * art.area.getHeight() / art.area.getWidth()));
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff14142f));
        art.drawInto (g, image.getBounds().toFloat());
    }
    out.deleteFile();
    juce::FileOutputStream stream (out);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    const juce::String command = argc > 1 ? argv[1] : "";
    if (command == "pngs" && argc == 4)
        return renderPngs (fileFromArgument (argv[2]), fileFromArgument (argv[3]));
    if (command == "render" && argc == 5)
        return renderOne (fileFromArgument (argv[2]), fileFromArgument (argv[3]), juce::String (argv[4]).getIntValue());
    if (command == "sheet" && argc >= 6 && argc <= 8)
        return renderSheet (fileFromArgument (argv[2]),
                            fileFromArgument (argv[3]),
                            fileFromArgument (argv[4]),
                            fileFromArgument (argv[5]),
                            argc > 6 ? juce::String (argv[6]) : juce::String(),
                            argc > 7 ? juce::jmax (80, juce::String (argv[7]).getIntValue()) : 160);

    std::cerr << "usage: taktiva_art pngs <ImageNames.txt> <art folder>\n"
                 "       taktiva_art render <image.svg> <out.png> <width>\n"
                 "       taktiva_art sheet <ImageNames.txt> <art folder> <font.ttf> <out.png> [pattern [cell size]]\n";
    return 2;
}
