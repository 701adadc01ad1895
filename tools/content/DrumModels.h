#pragma once

#include "Dsp.h"

#include <map>
#include <string>

namespace Kelvra::Content
{
/** The numeric settings of one recipe ("decay=0.4 click=0.2 ..."); absent ones take the model's
    defaults. */
class Params
{
public:
    /** Parses "key=value" words separated by blanks; throws std::runtime_error on a malformed word. */
    static Params parse (const std::string& text);

    double get (const std::string& key, double fallback) const;
    bool has (const std::string& key) const { return values.count (key) > 0; }

    /** Keys never asked for by the model: a recipe naming them has a typo. */
    std::vector<std::string> unusedKeys() const;

private:
    std::map<std::string, double> values;
    mutable std::map<std::string, bool> used;
};

/** The drum models, each rendering one mono hit at `sampleRate` from its settings. */
namespace Models
{
    Signal kick (const Params&, double sampleRate, Random&);
    Signal beater (const Params&, double sampleRate, Random&);
    Signal snare (const Params&, double sampleRate, Random&);
    Signal rim (const Params&, double sampleRate, Random&);
    Signal clap (const Params&, double sampleRate, Random&);
    Signal snap (const Params&, double sampleRate, Random&);
    Signal hat (const Params&, double sampleRate, Random&);
    Signal cymbal (const Params&, double sampleRate, Random&);
    Signal tom (const Params&, double sampleRate, Random&);
    Signal shaker (const Params&, double sampleRate, Random&);
    Signal triangle (const Params&, double sampleRate, Random&);
    Signal cowbell (const Params&, double sampleRate, Random&);
    Signal zap (const Params&, double sampleRate, Random&);
    Signal sweep (const Params&, double sampleRate, Random&);
    Signal impact (const Params&, double sampleRate, Random&);
    Signal reverse (const Params&, double sampleRate, Random&);
    Signal blips (const Params&, double sampleRate, Random&);
    Signal glitch (const Params&, double sampleRate, Random&);
    Signal knock (const Params&, double sampleRate, Random&);
    Signal metal (const Params&, double sampleRate, Random&);
    Signal rustle (const Params&, double sampleRate, Random&);
} // namespace Models

/** Renders a recipe: the model by name, its settings, a seed. The result is trimmed of silence,
    free of offset and normalised; throws std::runtime_error for an unknown model or setting. */
Signal renderDrum (const std::string& model, const Params& params, double sampleRate);
} // namespace Kelvra::Content
