// The embedded files the preset tool needs: only the factory samples, from which the factory kits
// are made. The archives the tool builds go into "BinaryData" themselves, so that unit (and the
// MIDI files) are not linked.

#include "foundation/Binaries.h"

#include <TaktivaFactorySamples.h>

namespace Kelvra::Binaries::Detail
{
extern const bool binaryDataRegistered = false;
extern const bool midiFilesRegistered = false;

extern const bool factorySamplesRegistered = [] {
    registerResources (::TaktivaFactorySamples::namedResourceList,
                       ::TaktivaFactorySamples::originalFilenames,
                       ::TaktivaFactorySamples::namedResourceListSize,
                       ::TaktivaFactorySamples::getNamedResource,
                       juce::String ("TaktivaFactorySamples"));
    return true;
}();
} // namespace Kelvra::Binaries::Detail
