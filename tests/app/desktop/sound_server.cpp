/*
 * Runs a PulseAudio daemon inside a scratch folder, steers it through pactl and records its sinks
 * with parec. The constructor only prepares the folder; start() launches the daemon and may be
 * called again after kill(), with the same socket path, so the client environment stays valid
 * across restarts. Daemon, clients and recordings all keep their files in that folder, which goes
 * with the SoundServer, so a SinkRecording should end before its server.
 */
#include "desktop/sound_server.h"

#include "desktop/desktop_session.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

SoundServer::SoundServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-pulse-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        failureText = "no scratch folder";
        return;
    }
    folder = pattern;
    std::error_code ignored;
    std::filesystem::create_directories(folder + "/home", ignored);
    std::filesystem::create_directories(folder + "/runtime", ignored);
    // Without this a client library could start a daemon of its own while this one is down, and an
    // outage under test would go unnoticed.
    std::ofstream(folder + "/client.conf") << "autospawn = no\n";
}

SoundServer::~SoundServer() {
    daemon.stop();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

std::vector<std::string> SoundServer::clientEnvironment() const {
    return {"PULSE_SERVER=unix:" + folder + "/socket", "PULSE_CLIENTCONFIG=" + folder + "/client.conf",
            "HOME=" + folder + "/home", "XDG_RUNTIME_DIR=" + folder + "/runtime"};
}

bool SoundServer::start(const std::string& sink) {
    if (folder.empty()) return false;
    // Ends the daemon of an earlier start(), since both would use the same socket path.
    daemon.stop();
    ChildProcess::Options options;
    options.setEnv = {"HOME=" + folder + "/home", "XDG_RUNTIME_DIR=" + folder + "/runtime",
                      "PULSE_RUNTIME_PATH=" + folder + "/runtime"};
    // Inherited values would point the daemon at the desktop session the tests run in.
    options.unsetEnv = {"PULSE_SERVER", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
    options.stderrPath = folder + "/daemon.log";
    options.limit = std::chrono::seconds(600);
    // -n: no default script, so nothing of the machine's configuration is loaded. Root is
    // refused a per-user daemon only with --system; a warning is all it gets otherwise.
    std::vector<std::string> argv = {"pulseaudio", "-n", "--system=no", "--daemonize=no", "--disallow-exit",
                                     "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no",
                                     "--log-target=stderr"};
    // The module's name and its arguments form one string, as --load takes them; split up, they
    // would be read as options of the daemon.
    if (!sink.empty()) argv.push_back("--load=module-null-sink sink_name=" + sink + " rate=44100");
    argv.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder + "/socket");
    // Forgets the index from an earlier start; it stays -1 when no sink is asked for.
    startSinkModule = -1;
    daemon = ChildProcess(argv, options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::optional<std::string> modules;
    // An answer from pactl is the sign of readiness. The socket file would not do, as one may be
    // left over from a killed daemon. A daemon that has already exited ends the wait early.
    while (!(modules = pactlOutput({"list", "short", "modules"})) && std::chrono::steady_clock::now() < deadline) {
        if (!daemon.running()) break;
        waitMilliseconds(100);
    }
    if (!modules) {
        failureText = "the sound server did not answer; its log:\n" + readFile(folder + "/daemon.log");
        return false;
    }
    // Lines read "index<TAB>module-null-sink<TAB>arguments".
    std::istringstream lines(*modules);
    std::string line;
    // stoi stops at the tab, so a line starting "1<TAB>module-null-sink" gives 1.
    while (std::getline(lines, line))
        if (line.find("module-null-sink") != std::string::npos) startSinkModule = std::stoi(line);
    return true;
}

void SoundServer::kill() {
    const int pid = daemon.programId();
    // SIGKILL cannot be caught, so the daemon gets no chance to tidy up or take leave of its
    // clients. The :: picks the system call over this method of the same name.
    if (pid > 0) ::kill(pid, SIGKILL);
    daemon.waitExit(std::chrono::seconds(10));
    daemon.stop();
}

void SoundServer::signal(int sig) {
    const int pid = daemon.programId();
    // While the daemon is held by SIGSTOP, pactl gets no answer and fails once its 10 s are over.
    if (pid > 0) ::kill(pid, sig);
}

std::optional<std::string> SoundServer::pactlOutput(const std::vector<std::string>& args) {
    ChildProcess::Options options;
    options.setEnv = clientEnvironment();
    // Every call overwrites this file, so the text is copied out before returning and calls must
    // not overlap.
    options.stdoutPath = folder + "/pactl.out";
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto code = runCommand(argv, options, std::chrono::seconds(10));
    if (code != 0) return std::nullopt;
    return readFile(folder + "/pactl.out");
}

bool SoundServer::pactl(const std::vector<std::string>& args) { return pactlOutput(args).has_value(); }

int SoundServer::loadSink(const std::string& sink) {
    const auto index = pactlOutput({"load-module", "module-null-sink", "sink_name=" + sink, "rate=44100"});
    // The new sink becomes the default only after it has loaded; -1 stands for a failure of either
    // step. The second pactl call reuses the output file, but the index is already held in a
    // string.
    if (!index || index->empty() || !pactl({"set-default-sink", sink})) return -1;
    return std::stoi(*index);
}

SinkRecording::SinkRecording(SoundServer& server, const std::string& sink, const std::string& name)
    : path(server.file(name)) {
    ChildProcess::Options options;
    options.setEnv = server.clientEnvironment();
    options.stdoutPath = path;
    options.stderrPath = path + ".log";
    options.limit = std::chrono::seconds(300);
    // A short latency keeps the file close to what the sink is playing now.
    process = ChildProcess({"parec", "--raw", "--device=" + sink + ".monitor", "--format=s16le", "--rate=44100",
                            "--channels=2", "--latency-msec=20"},
                           options);
}

SinkRecording::~SinkRecording() { process.stop(); }

std::size_t SinkRecording::frames() const {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    // A frame is two channels of two bytes, so 176400 bytes are 44100 frames, one second. A frame
    // only partly written is rounded away, and a file that does not exist yet counts as 0.
    return static_cast<std::size_t>(st.st_size) / 4;
}

bool SinkRecording::waitForFrames(std::size_t wanted, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The length is checked before the clock, so a recording that is already long enough succeeds
    // even with a limit of zero.
    while (frames() < wanted) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        waitMilliseconds(50);
    }
    return true;
}
