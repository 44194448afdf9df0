// The sessions' watch and their hop to the UI thread, as the component stand-in gives them.
#pragma once

#include "session/FileWatcher.h"

// What every session of the window is built with.
const SessionServices& WindowSessionServices();
