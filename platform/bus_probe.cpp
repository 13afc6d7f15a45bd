#include "platform/bus_probe.h"

#ifdef __linux__
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#endif

namespace platform {

#ifdef __linux__

namespace {

struct Bus {
    const char* variable = nullptr;
    const char* name = nullptr;
    std::string address;
    int fd = -1;
    std::string request;  // what is still to be sent
    std::string reply;
    bool answered = false;
};

// The value of `key` in the first entry of a D-Bus address list ("unix:path=/run/x,guid=..."),
// with its %XX escapes undone; empty when the first entry is not a Unix socket or has no such key.
std::string unixAddressValue(const std::string& address, const std::string& key) {
    const std::string entry = address.substr(0, address.find(';'));
    if (entry.rfind("unix:", 0) != 0) return {};
    std::size_t at = 5;
    while (at < entry.size()) {
        const std::size_t end = std::min(entry.find(',', at), entry.size());
        const std::string pair = entry.substr(at, end - at);
        at = end + 1;
        if (pair.rfind(key + "=", 0) != 0) continue;
        std::string value;
        for (std::size_t i = key.size() + 1; i < pair.size(); ++i) {
            if (pair[i] == '%' && i + 2 < pair.size()) {
                value.push_back(static_cast<char>(std::strtol(pair.substr(i + 1, 2).c_str(), nullptr, 16)));
                i += 2;
            } else {
                value.push_back(pair[i]);
            }
        }
        return value;
    }
    return {};
}

// Starts a connection to the bus's socket without waiting; false when there is nothing to ask
// (no socket there, an address of another kind).
bool connectTo(Bus& bus) {
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    const std::string path = unixAddressValue(bus.address, "path");
    const std::string abstract = path.empty() ? unixAddressValue(bus.address, "abstract") : std::string();
    const std::string& name = path.empty() ? abstract : path;
    if (name.empty() || name.size() >= sizeof socketAddress.sun_path) return false;
    // An abstract name starts with a NUL byte instead of living in the file system.
    const std::size_t offset = path.empty() ? 1 : 0;
    std::memcpy(socketAddress.sun_path + offset, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() + (path.empty() ? 0 : 1));

    bus.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (bus.fd < 0) return false;
    // A listener whose queue is full makes a non-blocking connect fail with EAGAIN: it is not
    // taking connections, which is as silent as not answering them.
    if (::connect(bus.fd, reinterpret_cast<const sockaddr*>(&socketAddress), length) != 0 && errno != EAGAIN &&
        errno != EINPROGRESS) {
        ::close(bus.fd);
        bus.fd = -1;
        return false;
    }
    // The handshake's first line: a NUL byte, then authentication as the process's own user.
    const std::string uid = std::to_string(::getuid());
    bus.request.assign(1, '\0');
    bus.request += "AUTH EXTERNAL ";
    for (const char c : uid) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        bus.request += hex;
    }
    bus.request += "\r\n";
    return true;
}

// Sends what it can and reads what there is; `answered` once the daemon has said a line.
void serve(Bus& bus, short events) {
    if ((events & POLLOUT) && !bus.request.empty()) {
        const ssize_t sent = ::send(bus.fd, bus.request.data(), bus.request.size(), MSG_NOSIGNAL);
        if (sent > 0) bus.request.erase(0, static_cast<std::size_t>(sent));
    }
    if (events & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[256];
        const ssize_t got = ::recv(bus.fd, buffer, sizeof buffer, 0);
        if (got > 0) bus.reply.append(buffer, static_cast<std::size_t>(got));
        // A daemon that hangs up has answered too: it is not silent, and libdbus hears as much.
        if (got <= 0 || bus.reply.find("\r\n") != std::string::npos) bus.answered = true;
    }
}

}  // namespace

void switchOffSilentBuses(std::chrono::milliseconds limit) {
    std::vector<Bus> buses;
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string sessionAddress = session ? session : "";
    if (sessionAddress.empty()) {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            struct stat status {};
            const std::string socket = std::string(runtime) + "/bus";
            if (::stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) sessionAddress = "unix:path=" + socket;
        }
    }
    const char* system = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    buses.resize(2);
    buses[0].variable = "DBUS_SESSION_BUS_ADDRESS";
    buses[0].name = "session";
    buses[0].address = sessionAddress;
    buses[1].variable = "DBUS_SYSTEM_BUS_ADDRESS";
    buses[1].name = "system";
    buses[1].address = system && *system ? system : "unix:path=/var/run/dbus/system_bus_socket";

    std::vector<Bus*> waiting;
    for (Bus& bus : buses)
        if (connectTo(bus)) waiting.push_back(&bus);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!waiting.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        std::vector<pollfd> fds;
        for (const Bus* bus : waiting)
            fds.push_back({bus->fd, static_cast<short>(POLLIN | (bus->request.empty() ? 0 : POLLOUT)), 0});
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents) serve(*waiting[i], fds[i].revents);
        std::erase_if(waiting, [](const Bus* bus) { return bus->answered; });
    }

    for (Bus& bus : buses) {
        if (bus.fd < 0) continue;
        ::close(bus.fd);
        if (bus.answered) continue;
        ::setenv(bus.variable, "disabled:", 1);
        std::fprintf(stderr, "orvanta: the %s bus does not answer within %lld ms; going on without it\n", bus.name,
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
    }
}

#else

void switchOffSilentBuses(std::chrono::milliseconds) {}

#endif

}  // namespace platform
