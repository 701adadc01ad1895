#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>

namespace Kelvra::Binaries
{
/** The interface's fonts, made once per process from the TrueType files embedded in the program
    ("Montserrat-SemiBold.ttf" for captions, values, pop-ups and tooltips, "Montserrat-Regular.ttf"
    for parameter values). Message thread only.

        auto font = StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf");
        font.setHeight (Utils::getReferenceSize (*this).y * 0.02f);
*/
class StaticFontMap
{
public:
    /** A copy of the font made from the embedded file (height 14 until the caller sets its own).
        Every request for the same file and category shares one typeface; a file that is not
        embedded, or not a font, gives JUCE's default font (and is written to the log). */
    static juce::Font getTypeface (const juce::String& fileName, const juce::String& category = "BinaryData");

    /** Key (file name, "-", category) to font. */
    std::map<juce::String, std::unique_ptr<juce::Font>> fonts;
};
} // namespace Kelvra::Binaries
