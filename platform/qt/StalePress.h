// A press whose delivery was held up by a nested event loop (a message box or a question shown
// while the focus moved to the pressed control) reaches that control after the user has already
// let the button go; the control would then go on acting on it, a slider or a spin box repeating
// its step until the pointer happened to release it.
#pragma once

// Installs the application-wide filter that drops such presses; called once the application
// object exists.
void InstallStalePressFilter();
