/*
 * Runs the callback in a forked child that has changed its identity, and hands the result back
 * through the child's exit status.
 */
#include "tests/support/AsUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

int AsUser(uid_t user, const std::vector<gid_t>& groups, const std::function<int()>& act) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The user id changes last, since giving it up also gives up the right to set the groups.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(user) != 0 ||
            ::setuid(user) != 0)
            ::_exit(100);
        ::_exit(act());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return 101;
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}
