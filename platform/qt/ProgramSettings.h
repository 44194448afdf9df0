// The program's settings file, $XDG_CONFIG_HOME/orlimo/orlimo.ini (~/.config when unset).
#pragma once

#include <memory>

class QSettings;

std::unique_ptr<QSettings> ProgramSettings();
