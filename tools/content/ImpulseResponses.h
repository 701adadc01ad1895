#pragma once

#include "DrumModels.h"

namespace Kelvra::Content
{
/** A rendered impulse response: one signal per channel at `sampleRate`. */
struct Response
{
    std::vector<Signal> channels;
    double sampleRate = 44100.0;
};

/** Renders an impulse response from its model ("plate", "room" or "colour") and settings; throws
    std::runtime_error for an unknown model or setting. */
Response renderImpulseResponse (const std::string& model, const Params& params);
} // namespace Kelvra::Content
