/*
 * Turns each engine call into a line of text in the shared record and answers from values the test
 * put there. Queries are logged like commands, so they also count in an exact comparison of the
 * calls; superviseOutput only raises a counter.
 */
#include "support/recording_engine.h"

#include <algorithm>
#include <sstream>

namespace {
// Follows each part with a space and drops the last one: "volume", 1 and 0.5 give "volume 1 0.5".
// Needs at least one part, as pop_back on an empty string is undefined.
template <typename... T>
std::string joined(const T&... parts) {
    std::ostringstream out;
    ((out << parts << ' '), ...);
    std::string s = out.str();
    s.pop_back();
    return s;
}
}  // namespace

bool RecordingEngine::init(int frequency) {
    s.calls.push_back(joined("init", frequency));
    return s.initResult;
}
void RecordingEngine::free() {
    s.calls.push_back("free");
    // nextHandle keeps its value, so modules loaded later do not reuse the old numbers.
    s.loaded.clear();
}
bool RecordingEngine::stop() {
    s.calls.push_back("stop");
    return s.stopResult;
}
bool RecordingEngine::start() {
    s.calls.push_back("start");
    return true;
}
MusicHandle RecordingEngine::musicLoad(const std::uint8_t* data, std::size_t size) {
    s.calls.push_back(joined("load", size));
    s.loadedFrom.push_back(data);
    // The call and address are already recorded, so a failed load still shows in both, but it uses
    // up no handle.
    if (s.loadFails) return 0;
    const MusicHandle h = s.nextHandle++;
    s.loaded.push_back(h);
    return h;
}
void RecordingEngine::musicFree(MusicHandle music) {
    s.calls.push_back(joined("free-music", music));
    s.loaded.erase(std::remove(s.loaded.begin(), s.loaded.end(), music), s.loaded.end());
}
void RecordingEngine::setVolume(MusicHandle music, float volume) {
    s.calls.push_back(joined("volume", music, volume));
}
void RecordingEngine::play(MusicHandle music) { s.calls.push_back(joined("play", music)); }
void RecordingEngine::pause(MusicHandle music) { s.calls.push_back(joined("pause", music)); }
void RecordingEngine::playAfter(MusicHandle music, MusicHandle next) {
    s.calls.push_back(joined("after", music, next));
}
ChannelState RecordingEngine::state(MusicHandle music) {
    s.calls.push_back(joined("state", music));
    // Looked up with find because operator[] would insert an entry, which would then hide
    // stateResult.
    const auto own = s.stateOf.find(music);
    return own == s.stateOf.end() ? s.stateResult : own->second;
}
std::uint32_t RecordingEngine::level(MusicHandle music) {
    s.calls.push_back(joined("level", music));
    return s.levelResult;
}
std::uint64_t RecordingEngine::positionBytes(MusicHandle music) {
    s.calls.push_back(joined("position", music));
    return s.positionResult;
}
std::uint64_t RecordingEngine::lengthBytes(MusicHandle music) {
    s.calls.push_back(joined("length", music));
    return s.lengthResult;
}
void RecordingEngine::setPositionBytes(MusicHandle music, std::uint64_t bytes) {
    s.calls.push_back(joined("seek", music, bytes));
}
void RecordingEngine::superviseOutput() {
    // Counted first, so the hook sees the current pass included.
    ++s.supervisions;
    if (s.onSupervise) s.onSupervise();
}
