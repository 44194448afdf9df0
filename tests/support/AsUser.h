// Acting as another user, to try what a second user on the machine could do to a file; needs the
// administrator, as CI runs.
#pragma once

#include <functional>
#include <sys/types.h>
#include <vector>

// Runs act in a child process as user, with groups as its supplementary groups; its exit status,
// or -signal when it was killed (100 when the child could not become user).
int AsUser(uid_t user, const std::vector<gid_t>& groups, const std::function<int()>& act);
