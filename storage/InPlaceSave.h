// The in-place save, for a file that must stay the same file, and its journal: the old bytes of
// what the save changes are copied aside before the file is written, put back if the write fails,
// and, when the program ended part-way, at the next start or the next open of the file.
#pragma once

#include "storage/FileIdentity.h"
#include "storage/SafeSave.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Given the old bytes of a stretch of the file about to be written over.
using TOldBytesKeeper = std::function<void(int64_t at, const uint8_t* old, int64_t length)>;

// Rewrites the file name in folder (whose identity is taken, and shown is its name in messages)
// in place. Raises EFCreateError when it cannot be opened or its journal cannot be made,
// EWriteError when the write fails (the file then put back), EWriteDamaged when even that fails.
// Returns what of the identity the write lost.
TPrivilegesLost RewriteInPlace(int folder, const std::string& name, const std::string& shown,
                               const TFileIdentity& identity, const uint8_t* bytes, int64_t count,
                               const TSaveProgress& progress, const TOldBytesKeeper& keepOld = {});

// Writes only contents.changed over the file name in folder, the journal of their old bytes made
// first, when the file still is contents.opened at contents' length: nothing when it is not (the
// caller takes another way). keepOld, when set, is given the old bytes before they are written
// over. Raises as RewriteInPlace does; returns the file as the save left it, and sets lost.
std::optional<FileIdentity>
RewriteRangesInPlace(int folder, const std::string& name, const std::string& shown,
                     const TFileIdentity& identity, const TSaveSource& contents,
                     const TSaveProgress& progress, const TOldBytesKeeper& keepOld,
                     TPrivilegesLost& lost);
