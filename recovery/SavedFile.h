// Whether the steps a journal holds were saved: the file a save made of them is told by its
// identity and a fingerprint of its bytes, recorded before the save replaced the old file.
#pragma once

#include "recovery/JournalFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The stretches of a file of size bytes that its fingerprint covers: its first and last pages,
// pages spread between them, and all of changed (the stretches a save writes in place, in order),
// joined into few windows, so that neither the old bytes put back nor bytes half-written pass
// for the saved ones.
std::vector<ByteWindow> FingerprintWindows(int64_t size, std::span<const ByteWindow> changed);

// Reads length bytes at at into into; false when it cannot.
using ReadBytes = std::function<bool(int64_t at, std::span<uint8_t> into)>;
// The fingerprint of the bytes in windows; nothing when they cannot all be read.
std::optional<uint64_t> Fingerprint(std::span<const ByteWindow> windows, const ReadBytes& read);

// Whether the file at saved.path now is the one saved names: the same file, size and fingerprint.
bool FileIsSaved(const SavedFile& saved);

// How many of steps the file they were saved as still holds: those before the last Saved record
// whose file FileIsSaved; 0 for none. saved, when given, is set to that record's file.
size_t SavedSteps(const std::vector<JournalStep>& steps, SavedFile* saved = nullptr);
