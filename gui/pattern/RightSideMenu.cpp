#include "gui/pattern/RightSideMenu.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
RightSideMenu::RightSideMenu (Audio::Plugins::Taktiva::State&)
{
}

RightSideMenu::~RightSideMenu() = default;

void RightSideMenu::resized()
{
}
} // namespace Kelvra::GUI::Plugins::Taktiva
