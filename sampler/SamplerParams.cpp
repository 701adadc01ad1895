/*
 * Registers the kit-wide parameter groups, the filter under an explicit name and the others
 * through addHosted, and gives a Reflector the names of LiveEnable's values.
 */
#include "sampler/SamplerParams.h"

#include "foundation/Reflector.h"

namespace Kelvra::Audio::DrumSampler
{
SamplerParams::SamplerParams()
{
    add (filter, "Filter");
    addHosted (reverb);
    addHosted (delay);
    addHosted (room);
    addHosted (master);
    addHosted (masterCrush);
    addHosted (masterComp);
    addHosted (multiOut);
    addHosted (distDrive);
}

void LiveEnable::reflect (Reflector& r)
{
    r.value ("sampler", sampler);
    r.value ("aux", aux);
    r.value ("master", master);
}
} // namespace Kelvra::Audio::DrumSampler
