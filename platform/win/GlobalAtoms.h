// The global atom table: names shared by all processes of the user, each with a reference
// count. A reference belongs to the process that added it and goes when that process ends,
// however it ends, so a crashed instance leaves nothing behind.
#pragma once

#include <cstdint>

using ATOM = uint16_t;

// Adds one reference to name (1 to 255 characters, compared without regard to case), creating
// it at the first. Returns its atom (0xC000 to 0xFFFF), or 0 when it cannot be added.
ATOM GlobalAddAtomA(const char* name);
// The atom of name while anyone holds a reference to it, otherwise 0.
ATOM GlobalFindAtomA(const char* name);
// Removes one of this process's references to atom; the name goes with the last reference.
// Returns 0 on success, and atom itself when this process holds no reference to it.
ATOM GlobalDeleteAtom(ATOM atom);
// The number of references that live processes hold to name; for inspection.
int GlobalAtomReferences(const char* name);
