// The layer's own settings, read from the environment like any platform's settings.
#pragma once
#include <string>

namespace ce {
// One of the layer's settings (a CE_* variable of the README's table), read here and
// nowhere else: its value, or nullptr when it is unset or empty.
const char* Setting(const char* name);
// Host folder that stands for the device root "\" (CE_ROOT, default "/"), without a
// trailing slash except for "/" itself.
std::string RootFolder();
// Host folder of the device state: registry database, lock files (CE_STATE, default
// $XDG_STATE_HOME/melodeck, else ~/.local/state/melodeck). Created when missing.
std::string StateFolder();
}  // namespace ce
