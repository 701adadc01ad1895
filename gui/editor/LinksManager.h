#pragma once

#include "foundation/Links.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The product's own addresses, all in the product's folder on the maker's download server (the
    build setting TAKTIVA_DOWNLOAD_BASE_URL followed by "Taktiva/"): the manual and the download.
    On Windows the download is the installer; elsewhere there is no installer, so it is the release
    page of the folder. One per process: Kelvra::Singleton::get<LinksManager>(). Any thread. */
class LinksManager : public Links::Manager
{
public:
    /** The folder's address, ending in "/". */
    static juce::String getProductFolder();

    juce::String getDownloadLink() override;
    juce::String getManualLink() override;
};
} // namespace Kelvra::GUI::Plugins::Taktiva
