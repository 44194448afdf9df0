// Tells a screen reader what no move of the focus shows (a search's hit while the focus stays in
// the search window): the text becomes the description of the control that holds the focus, which
// a screen reader reads out when it changes, until the focus moves on.
#pragma once

#include <string>

void Announce(const std::string& text);
