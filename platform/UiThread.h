// Hands a call from any thread to the UI thread, where it runs later as an event handler of its
// own (an error it raises is shown as any handler's is).
#pragma once

#include <functional>

// Nothing runs when there is no event loop to run it. The caller sees to it that what call
// touches still stands when it runs.
void RunOnUiThread(std::function<void()> call);
