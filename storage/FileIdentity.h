// What makes a file the one its users know, beside its contents: its owner, group, mode bits,
// ACLs, extended attributes and file capabilities. A save that replaces a file by a new one gives
// it these in two steps around the contents: the owner and every ACL and attribute first, while
// the new file is still shut to everyone else (created 0600), so that nobody the old file's ACL
// kept out can read it meanwhile; the mode and the capabilities last, since writing the contents
// makes the kernel drop the set-user-ID and set-group-ID bits and any file capability.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

// The identity of an existing file, taken before anything touches it.
struct TFileIdentity {
    struct stat info {};
    // security.capability's value, or empty when the file has none.
    std::vector<char> capability;
};

// fromPath names the old file (for an opened one, /proc/self/fd/N). False when it cannot be read.
bool TakeIdentity(const char* fromPath, const struct stat& info, TFileIdentity& identity);

// The owner, group, ACLs and attributes (not the capabilities); false when the new file open as to
// cannot carry them (another owner, a group the user is not in, an attribute the user may not set).
bool CarryOwnerAndAttributes(const char* fromPath, const TFileIdentity& from, int to);

// What an identity lost when it was given back after the contents.
struct TPrivilegesLost {
    bool setUserId = false;
    bool setGroupId = false;
    bool capability = false;
    // Any other mode bit: the file is no faithful stand-in.
    bool otherModeBits = false;
    bool Any() const { return setUserId || setGroupId || capability || otherModeBits; }
};

// After the contents: the capabilities, then the mode with its set-id bits, each checked
// afterwards on the file open as fd (the system may drop a set-group-ID bit without an error).
TPrivilegesLost RestoreModeAndPrivileges(const TFileIdentity& from, int fd);

// Lets a test look at a new file between the steps that give it its identity.
using TIdentityStepObserver = void (*)(int fd);
void SetIdentityStepObserver(TIdentityStepObserver observer);
