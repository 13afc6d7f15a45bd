/*
 * Spawns a program under `timeout`, then polls, signals and reaps it by process id. The
 * constructor settles environment, descriptors, signal state and process group before the spawn;
 * afterwards `pid` and `exitCode` carry the whole state. waitExit() does the reaping, and a stored
 * exit code means the id must not be used again, so the signalling methods check both fields
 * first. runCommand() and readFirstLine() serve short commands and children that report through a
 * pipe.
 */
#include "desktop/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

// Entries that setEnv replaces are left out of the copy, or the child would see two for one name.
// A name in both lists ends up set, since setEnv is appended last.
std::vector<std::string> childEnvironment(const ChildProcess::Options& options) {
    std::vector<std::string> env;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = nameOf(entry);
        const bool dropped = std::find(options.unsetEnv.begin(), options.unsetEnv.end(), name) != options.unsetEnv.end() ||
                             std::any_of(options.setEnv.begin(), options.setEnv.end(),
                                         [&](const std::string& s) { return nameOf(s) == name; });
        if (!dropped) env.push_back(entry);
    }
    env.insert(env.end(), options.setEnv.begin(), options.setEnv.end());
    return env;
}

// The pointers borrow the strings' own buffers, so `strings` must stay alive and unchanged until
// the spawn has returned.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // SIGKILL, number 9, gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options) {
    std::vector<std::string> args = {"timeout", "--kill-after=5", std::to_string(options.limit.count())};
    args.insert(args.end(), argv.begin(), argv.end());
    std::vector<std::string> env = childEnvironment(options);
    auto argp = pointers(args);
    auto envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = options.stdoutPath.empty() ? "/dev/null" : options.stdoutPath;
    const std::string err = options.stderrPath.empty() ? "/dev/null" : options.stderrPath;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // dup2 onto itself clears close-on-exec, so only this child inherits the descriptor.
    if (options.inheritFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.inheritFd, options.inheritFd);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Ignored signals and the signal mask survive an exec; without this reset the child could
    // start deaf to the SIGTERM that stop() sends.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 means a new group whose id is the child's own pid; stop() relies on this when it
    // signals -pid.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    // On failure pid keeps -1 and started() is false. A program that `timeout` cannot find still
    // counts as started and ends with exit code 127.
    if (posix_spawnp(&child, "timeout", &actions, &attr, argp.data(), envp.data()) == 0) pid = child;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() { stop(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid(other.pid), exitCode(other.exitCode) {
    // Without this, the moved-from object's destructor would stop a child it no longer owns.
    other.pid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid = other.pid;
        exitCode = other.exitCode;
        other.pid = -1;
    }
    return *this;
}

int ChildProcess::programId() const {
    // Once reaped, the id may belong to someone else.
    if (pid <= 0 || exitCode) return 0;
    const std::string leader = std::to_string(pid);
    std::ifstream children("/proc/" + leader + "/task/" + leader + "/children");
    int program = 0;
    children >> program;
    return program;
}

bool ChildProcess::running() { return started() && !waitExit(std::chrono::milliseconds(0)); }

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds wait) {
    if (exitCode || pid <= 0) return exitCode;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            exitCode = decodeStatus(status);
            return exitCode;
        }
        // The deadline is checked after waitpid, so a wait of 0 still polls once, as running()
        // needs.
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ChildProcess::signal(int sig) {
    if (pid > 0 && !exitCode) kill(pid, sig);
}

void ChildProcess::stop() {
    if (pid <= 0 || exitCode) return;
    kill(-pid, SIGTERM);
    if (!waitExit(std::chrono::seconds(3))) {
        kill(-pid, SIGKILL);
        waitExit(std::chrono::seconds(3));
    }
}

std::optional<int> runCommand(const std::vector<std::string>& argv, const ChildProcess::Options& options,
                              std::chrono::milliseconds limit) {
    ChildProcess::Options bounded = options;
    // The cast truncates and the extra second puts the limit of `timeout` past this function's
    // own: 1500 ms gives 2 s. An overrun therefore returns nothing, and the destructor stops the
    // child.
    bounded.limit = std::chrono::duration_cast<std::chrono::seconds>(limit) + std::chrono::seconds(1);
    ChildProcess child(argv, bounded);
    if (!child.started()) return std::nullopt;
    return child.waitExit(limit);
}

std::string readFirstLine(int fd, std::chrono::milliseconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (text.find('\n') == std::string::npos) {
        // Polling for just the time left keeps a child that writes in small pieces from stretching
        // the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return {};
        text.append(buffer, static_cast<std::size_t>(n));
    }
    // Bytes read past the newline are dropped, so a later read of `fd` will not see them.
    return text.substr(0, text.find('\n'));
}
