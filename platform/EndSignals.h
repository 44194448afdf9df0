// The signals that ask a program to end (SIGTERM at a session's end, SIGHUP when its terminal
// goes, SIGINT from the keyboard), heard in the event loop rather than in the signal handler,
// so that the program can end as it would from its window.
#pragma once

#include <functional>

// From now on SIGTERM, SIGHUP and SIGINT call end from the event loop (once, however many
// arrive); SIGQUIT and the rest keep their default.
void EndOnSignals(std::function<void()> end);
