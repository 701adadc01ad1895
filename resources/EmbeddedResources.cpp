// The registering initialisers of the three generated data units: each copies its unit's tables
// into the resource registry during static initialisation, before the program's entry point runs.

#include "foundation/Binaries.h"

#include <BinaryData.h>
#include <MidiFiles.h>
#include <TaktivaFactorySamples.h>

namespace Kelvra::Binaries::Detail
{
namespace
{
    // Returns true merely so that a call can initialise a namespace-scope constant, which is what
    // makes the registration run without anyone calling it. The one count covers both name tables,
    // so they must run in parallel and be equally long.
    template <typename Lookup>
    bool registerUnit (const char** resourceNames, const char** fileNames, int count, Lookup namedResourceLookup,
                       const char* category)
    {
        // The category has to be plain ASCII, as juce::String expects of a bare char pointer.
        registerResources (resourceNames, fileNames, count, namedResourceLookup, juce::String (category));
        return true;
    }
} // namespace

// In this order: "BinaryData", "TaktivaFactorySamples", "MidiFiles".
extern const bool binaryDataRegistered = registerUnit (::BinaryData::namedResourceList,
                                                       ::BinaryData::originalFilenames,
                                                       ::BinaryData::namedResourceListSize,
                                                       ::BinaryData::getNamedResource,
                                                       "BinaryData");

// Initialisers within one source file run in order of definition, so moving this block changes the
// registration order. Without extern the constant would have internal linkage, and no other source
// file could name it.
extern const bool factorySamplesRegistered = registerUnit (::TaktivaFactorySamples::namedResourceList,
                                                           ::TaktivaFactorySamples::originalFilenames,
                                                           ::TaktivaFactorySamples::namedResourceListSize,
                                                           ::TaktivaFactorySamples::getNamedResource,
                                                           "TaktivaFactorySamples");

// Reads false until its initialiser has run. The order against other source files' static
// initialisers is unspecified, so those must not count on these resources.
extern const bool midiFilesRegistered = registerUnit (::MidiFiles::namedResourceList,
                                                      ::MidiFiles::originalFilenames,
                                                      ::MidiFiles::namedResourceListSize,
                                                      ::MidiFiles::getNamedResource,
                                                      "MidiFiles");
} // namespace Kelvra::Binaries::Detail
