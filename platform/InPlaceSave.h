// The in-place save, for a file that must stay the same file, and its journal: the old bytes of
// what the save changes are copied aside before the file is written, put back if the write fails,
// and, when the program ended part-way, at the next start or the next open of the file.
#pragma once

#include "platform/FileIdentity.h"
#include "platform/SafeSave.h"

#include <cstdint>
#include <string>

// Rewrites the file name in folder (whose identity is taken, and shown is its name in messages)
// in place. Raises EFCreateError when it cannot be opened or its journal cannot be made,
// EWriteError when the write fails (the file then put back), EWriteDamaged when even that fails.
// Returns what of the identity the write lost.
TPrivilegesLost RewriteInPlace(int folder, const std::string& name, const std::string& shown,
                               const TFileIdentity& identity, const uint8_t* bytes, int64_t count,
                               const TSaveProgress& progress);
