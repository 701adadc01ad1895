#include "gui/editor/About.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
About::About (const Parameters::Connector&)
{
}

About::~About() = default;

void About::resized()
{
}
} // namespace Kelvra::GUI::Plugins::Taktiva
