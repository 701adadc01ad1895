/*
 * Builds the product's addresses by appending fixed names to the download server's base address.
 */
#include "gui/editor/LinksManager.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
juce::String LinksManager::getProductFolder()
{
    auto base = Links::getAddress (Links::Place::downloadServer);

    // A base with or without its final slash gives the same folder, never a doubled slash.
    if (! base.endsWithChar ('/'))
        base << '/';

    return base + "Taktiva/";
}

juce::String LinksManager::getDownloadLink()
{
#if JUCE_WINDOWS
    return getProductFolder() + "TaktivaInstaller.exe";
#else
    return getProductFolder() + "releases/";
#endif
}

juce::String LinksManager::getManualLink()
{
    return getProductFolder() + "TaktivaManual.pdf";
}
} // namespace Kelvra::GUI::Plugins::Taktiva
