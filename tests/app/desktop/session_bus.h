#pragma once
// A private D-Bus session bus (dbus-daemon --session on a socket in a scratch folder of its
// own) for end-to-end tests of the media controls, and its clients: playerctl and dbus-send.
#include "desktop/child_process.h"

#include <optional>
#include <string>
#include <vector>

class SessionBus {
public:
    // Starts the daemon and waits until it serves; ok() tells.
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool ok() const { return !address.empty(); }
    // Ends the daemon, as when the session's bus goes away under its clients.
    void stop() { daemon.stop(); }
    // Sends `signal` to the daemon itself: SIGSTOP leaves its socket taking connections that
    // nobody answers, SIGCONT lets it go on.
    void signalDaemon(int signal);
    // "DBUS_SESSION_BUS_ADDRESS=...", for the environment of a child.
    std::string addressVariable() const { return "DBUS_SESSION_BUS_ADDRESS=" + address; }
    // Runs a client of this bus to its end; its standard output without the last newline, or
    // nothing when it failed or overran.
    std::optional<std::string> run(const std::vector<std::string>& argv);
    // `playerctl --player=<player> args...`.
    std::optional<std::string> playerctl(const std::string& player, const std::vector<std::string>& args);
    // A method of the object /org/mpris/MediaPlayer2 of `busName`, through dbus-send; false
    // when the call failed.
    bool call(const std::string& busName, const std::string& method);
    // A property of that object as dbus-send prints it ("string \"Orvanta\"", "boolean true").
    std::optional<std::string> property(const std::string& busName, const std::string& interface, const std::string& name);

    // A child of this bus that writes into the scratch folder's file `outputName`.
    ChildProcess follow(const std::vector<std::string>& argv, const std::string& outputName);
    // What that file holds now.
    std::string output(const std::string& outputName) const;

private:
    std::string folder;
    std::string address;
    ChildProcess daemon;
};
