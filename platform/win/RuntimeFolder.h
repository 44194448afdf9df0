// The user's own folder for state shared between the user's processes: a subfolder of
// $XDG_RUNTIME_DIR, or of /tmp (named after the user id) when that is unset.
#pragma once

#include <string>

// The path of the folder named leaf, created with owner-only access if missing. Empty when it
// cannot be created or is not a folder of the user's own that only the user can enter.
std::string UserRuntimeFolder(const std::string& leaf);
