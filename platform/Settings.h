// The user's choices kept between runs, by key ("View/BytesPerRow"), in the desktop's
// configuration folder ($XDG_CONFIG_HOME/orlimo/orlimo.ini, ~/.config by default).
#pragma once

#include <string>

// The text kept under key, or fallback when none is.
std::string ReadSetting(const std::string& key, const std::string& fallback);
// Keeps text under key; a folder or file that cannot be written keeps nothing, silently, since
// a choice that is not kept costs the user only the choosing again.
void WriteSetting(const std::string& key, const std::string& text);
