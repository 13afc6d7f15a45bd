#pragma once
// A private PulseAudio daemon for end-to-end tests: no configuration of the machine or the user,
// only null sinks and a native-protocol socket in a scratch folder of its own, so that a test
// can kill, stall and restart it and change its sinks while the program plays through it, and
// record what a sink plays with parec.
#include "desktop/child_process.h"
#include "support/wav_analysis.h"

#include <optional>
#include <string>
#include <vector>

class SoundServer {
public:
    // Makes the scratch folder; the daemon starts with start().
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts a daemon on the socket with one null sink, `sink` (none when it is empty), and waits
    // until it answers. False (with failure() telling why) when it does not within 20 s.
    bool start(const std::string& sink);
    // Ends the daemon with SIGKILL, as a crash would, and waits until it is gone. The socket
    // file stays behind.
    void kill();
    // Sends `signal` to the daemon itself (SIGSTOP, SIGCONT).
    void signal(int signal);
    const std::string& failure() const { return failureText; }

    // Runs pactl against the daemon; true when it succeeded.
    bool pactl(const std::vector<std::string>& args);
    // Loads another null sink and makes it the default; its module index, -1 on failure.
    int loadSink(const std::string& sink);
    // The module index of the sink the daemon started with.
    int firstSinkModule() const { return startSinkModule; }

    // What a client of this daemon needs in its environment ("NAME=value"): the socket, no
    // autospawn, and a home inside the scratch folder.
    std::vector<std::string> clientEnvironment() const;
    // A path in the scratch folder.
    std::string file(const std::string& name) const { return folder + "/" + name; }

private:
    // pactl's standard output, or nothing when it failed.
    std::optional<std::string> pactlOutput(const std::vector<std::string>& args);

    std::string folder;
    std::string failureText;
    ChildProcess daemon;
    int startSinkModule = -1;
};

// parec on a sink's monitor, writing raw 16-bit stereo at 44100 Hz into a file of the server's
// folder. It ends by itself when the daemon goes away.
class SinkRecording {
public:
    // Records into the file `name` of the server's folder.
    SinkRecording(SoundServer& server, const std::string& sink, const std::string& name);
    ~SinkRecording();
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    bool started() { return process.started(); }
    std::size_t frames() const;
    StereoCapture capture() const { return StereoCapture::readRaw(path); }
    // Waits until the recording holds `frames` frames or `limit` has passed; true when it does.
    bool waitForFrames(std::size_t frames, std::chrono::milliseconds limit) const;

private:
    std::string path;
    ChildProcess process;
};
