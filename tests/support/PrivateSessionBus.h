// A session bus of the test program's own (a dbus-daemon of its own, on a socket in a folder of
// its own), made the session bus of the process on first use and stopped when the program ends.
#pragma once

#include <string>

// The bus's address, now in DBUS_SESSION_BUS_ADDRESS; empty when no daemon could be started.
const std::string& PrivateSessionBus();
