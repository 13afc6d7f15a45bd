#pragma once
// SDL's video start-up connects to the session bus and then to the system bus and waits for
// each without a time limit: a bus daemon that is stopped, or a socket that takes connections and
// never answers, would keep the window from ever coming up. The program's own media controls
// never wait on the bus, but they would be of no use on such a bus either.

#include <chrono>

namespace platform {

// Opens a connection to each of the two buses this process would use, as named by
// DBUS_SESSION_BUS_ADDRESS (else $XDG_RUNTIME_DIR/bus) and DBUS_SYSTEM_BUS_ADDRESS (else the
// system's socket), and waits at most `limit` in all for the daemons to answer the first line
// of the handshake. A bus that takes the connection and does not answer in time is switched off
// for this process, its variable set to "disabled:" (which SDL and the media controls refuse at
// once), with one line on standard error. A bus that is not there, or whose address is of a kind
// not probed here, is left as it is: refusing it costs nobody any time. Before initVideo, while
// the process has one thread. Elsewhere than on Linux it does nothing.
void switchOffSilentBuses(std::chrono::milliseconds limit = std::chrono::milliseconds(1000));

}  // namespace platform
