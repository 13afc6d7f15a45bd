#pragma once
// A program started by an end-to-end test. Every child runs under `timeout`, in a process group
// of its own, so that it dies with its time limit even if the test itself is killed, and the
// destructor ends whatever is still running.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
public:
    struct Options {
        // "NAME=value" entries added to (or replacing) the test's own environment.
        std::vector<std::string> setEnv;
        // Names removed from the environment.
        std::vector<std::string> unsetEnv;
        // Files that standard output and standard error go to; /dev/null when empty.
        std::string stdoutPath;
        std::string stderrPath;
        // A descriptor of the test that the child keeps open (-1: none).
        int inheritFd = -1;
        // Hard limit on the child's life.
        std::chrono::seconds limit{120};
    };

    ChildProcess() = default;
    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    // The id of the `timeout` process that runs the program; it leads the child's process group.
    int id() const { return pid; }
    // The id of the program itself, the only child of `timeout`; 0 if unknown.
    int programId() const;
    bool running();
    // The exit code once the child has ended within `wait`; 128 + the signal number when a
    // signal ended it; nothing while it still runs.
    std::optional<int> waitExit(std::chrono::milliseconds wait);
    // Sends `signal` to the child alone (not to its group).
    void signal(int signal);
    // SIGTERM to the group, then SIGKILL if it lingers.
    void stop();

private:
    int pid = -1;
    std::optional<int> exitCode;
};

// Runs a short command to its end; its exit code, or nothing when it overran `limit`.
std::optional<int> runCommand(const std::vector<std::string>& argv, const ChildProcess::Options& options,
                              std::chrono::milliseconds limit = std::chrono::seconds(20));

// The first line a child writes to the pipe `fd`, without its newline; empty when the pipe ends
// or `limit` passes first.
std::string readFirstLine(int fd, std::chrono::milliseconds limit);
