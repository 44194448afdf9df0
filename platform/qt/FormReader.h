// Reads a form description (JSON in the program's resources) into a form's components.
#pragma once

#include "platform/Form.h"

#include <string>

// Creates the components that the description at resource lists, in their order, owned by form;
// assigns their values and binds their events by handler name.
// A malformed description raises Exception; so does one that names an unknown class, property,
// event or handler, or holds a value that its property refuses (a number beyond the 64-bit
// range, for one), the message naming the component and property: "Error reading Grid.FixedCols:
// ...".
void ReadFormDescription(TForm& form, const std::string& resource, const THandlerTable& handlers);
