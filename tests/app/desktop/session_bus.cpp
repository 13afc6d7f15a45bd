/*
 * Runs a dbus-daemon in a temporary folder and client programs against it. The constructor learns
 * the daemon's address through a pipe, and clients receive it in their environment. run() waits
 * for a client and reads its output from a file; playerctl(), call() and property() go through it
 * and share its 20 s limit. follow() instead leaves its child running, with output() to read what
 * it has written.
 */
#include "desktop/session_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

SessionBus::SessionBus() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-bus-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern holds the real name afterwards. On failure
    // the folder stays empty, which the destructor checks before it removes anything.
    if (!mkdtemp(pattern.data())) return;
    folder = pattern;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    ChildProcess::Options options;
    options.inheritFd = fds[1];
    options.limit = std::chrono::seconds(600);
    daemon = ChildProcess({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + folder + "/bus",
                           "--print-address=" + std::to_string(fds[1])},
                          options);
    // Closed here before reading: while this process held a write end, a daemon that died early
    // would not bring the end of file, and the read would wait out its time.
    close(fds[1]);
    // The daemon prints its address once it listens.
    address = readFirstLine(fds[0], std::chrono::seconds(20));
    close(fds[0]);
}

SessionBus::~SessionBus() {
    // The daemon ends before the folder that holds its socket is removed.
    daemon.stop();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void SessionBus::signalDaemon(int signal) {
    // kill() takes 0 or a negative number as a process group, so only a positive id is passed on.
    if (const int program = daemon.programId(); program > 0) kill(program, signal);
}

std::optional<std::string> SessionBus::run(const std::vector<std::string>& argv) {
    ChildProcess::Options options;
    options.setEnv = {addressVariable()};
    // Each run reuses this file, so runs must not overlap and follow() needs another name for its
    // output.
    options.stdoutPath = folder + "/client.txt";
    const auto code = runCommand(argv, options, std::chrono::seconds(20));
    if (code != 0) return std::nullopt;
    std::string text = output("client.txt");
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::optional<std::string> SessionBus::playerctl(const std::string& player, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"playerctl", "--player=" + player};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

bool SessionBus::call(const std::string& busName, const std::string& method) {
    return run({"dbus-send", "--session", "--print-reply", "--dest=" + busName, "/org/mpris/MediaPlayer2", method})
        .has_value();
}

std::optional<std::string> SessionBus::property(const std::string& busName, const std::string& interface,
                                                const std::string& name) {
    const auto reply = run({"dbus-send", "--session", "--print-reply", "--dest=" + busName, "/org/mpris/MediaPlayer2",
                            "org.freedesktop.DBus.Properties.Get", "string:" + interface, "string:" + name});
    if (!reply) return std::nullopt;
    // "method return ...\n   variant       string "Orvanta""
    const auto at = reply->find("variant");
    if (at == std::string::npos) return std::nullopt;
    // 7 is the length of "variant". The example above yields `string "Orvanta"`; a reply with
    // nothing after the word gives an empty string, not a missing value.
    const auto value = reply->find_first_not_of(' ', at + 7);
    return value == std::string::npos ? std::string() : reply->substr(value);
}

ChildProcess SessionBus::follow(const std::vector<std::string>& argv, const std::string& outputName) {
    ChildProcess::Options options;
    options.setEnv = {addressVariable()};
    options.stdoutPath = folder + "/" + outputName;
    return ChildProcess(argv, options);
}

std::string SessionBus::output(const std::string& outputName) const {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(folder + "/" + outputName);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
