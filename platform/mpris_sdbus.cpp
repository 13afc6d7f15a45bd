/*
 * Publishes the player as a D-Bus object at one path with two interfaces and translates between
 * bus messages and MediaPlayer calls. connectMediaControls opens the connection and start
 * registers the two tables and then asks for the bus name; from then on the work happens in poll.
 * There sd_bus_process hands requests to the static callbacks, which find their object through the
 * userdata pointer and read or drive the player, and afterwards announceChanges compares the
 * player's status with the last one announced. Errors are negative errno values, and one that ends
 * the connection goes through fail, after which `bus` is null and poll does nothing.
 */
#include "platform/mpris.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* namePrefix = "org.mpris.MediaPlayer2.";
// A flood of requests is spread over frames instead of stalling one: a poll takes messages off
// the connection for this long at most (always one at least).
constexpr std::chrono::microseconds pollBudget{2000};
// The bus daemon's answers to RequestName.
constexpr std::uint32_t primaryOwner = 1;
// The request is made without queueing, so a name held by another connection comes back as some
// other number instead of a place in a queue. onNameReply treats whatever is neither of these two
// as taken.
constexpr std::uint32_t alreadyOwner = 4;

// Owns the connection and the slots registered on it. sd-bus keeps the raw `this` given to it as
// userdata, so the object must stay at one address while the slots live; that is why copying is
// deleted and the object is held by unique_ptr.
class BusMediaControls final : public MediaControls {
public:
    BusMediaControls(sd_bus* connection, const MediaIdentity& identity, MediaPlayer& mediaPlayer);
    ~BusMediaControls() override;
    BusMediaControls(const BusMediaControls&) = delete;
    BusMediaControls& operator=(const BusMediaControls&) = delete;

    // False, after its line on standard error, when the objects could not be registered.
    bool start();
    void poll() override;

private:
    // sd-bus keeps pointers into these tables instead of copying them, so they must outlive the
    // registrations; static storage guarantees that.
    static const sd_bus_vtable rootTable[];
    static const sd_bus_vtable playerTable[];

    // Works because the property entries have offset 0: sd-bus adds an entry's offset to userdata
    // before calling a getter or setter, and another value would make this cast point at the wrong
    // address.
    static BusMediaControls& self(void* userdata) { return *static_cast<BusMediaControls*>(userdata); }
    static int onNameReply(sd_bus_message* reply, void* userdata, sd_bus_error* error);
    static int onSeek(sd_bus_message* call, void* userdata, sd_bus_error* error);
    static int onSetPosition(sd_bus_message* call, void* userdata, sd_bus_error* error);
    static int onOpenUri(sd_bus_message* call, void* userdata, sd_bus_error* error);
    // Getters append exactly the type their table entry declares and return the result of the
    // append; a negative value makes sd-bus answer with an error. They run for a client's read and
    // also while announceChanges emits its signal.
    static int getText(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
                       sd_bus_error*);
    static int getNoNames(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*);
    static int getPlaybackStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                                 sd_bus_error*);
    static int getMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                           sd_bus_error*);
    static int getVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                         sd_bus_error*);
    static int setVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                         sd_bus_error*);
    static int getPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                           sd_bus_error*);

    // Properties that never change.
    static int getTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "b", 1);
    }
    static int getFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "b", 0);
    }
    static int getOne(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        // The argument must be a double: the append is variadic and takes the type from the
        // signature, so a plain 1 would be read wrongly.
        return sd_bus_message_append(reply, "d", 1.0);
    }
    // Runs a player operation that answers with nothing.
    template <void (MediaPlayer::*operation)()>
    static int act(sd_bus_message* call, void* userdata, sd_bus_error*) {
        (self(userdata).player.*operation)();
        // The answer is made after the operation has returned. The empty signature matches the
        // empty result declared in the tables.
        return sd_bus_reply_method_return(call, "");
    }
    // Seeks to `positionUs` when it lies within the track, announces the jump, and answers.
    int seekAndReply(sd_bus_message* call, std::int64_t positionUs);
    std::string trackId(int trackNumber) const;
    void announceChanges();
    // Drops the connection for good with one line on standard error. Never from inside a
    // callback of sd_bus_process: those leave `failure` for poll to act on.
    void fail(const std::string& what, int error);

    // Owned. Null once fail has run, which is what poll and the destructor test before touching
    // the connection.
    sd_bus* bus;
    // The last element of the well-known name, and the name asked for last.
    std::string baseName;
    std::string busName;
    std::string identity;
    std::string desktopEntry;
    // file:// address of the installed icon; empty when there is none.
    std::string artUrl;
    MediaPlayer& player;
    // What the last PropertiesChanged carried.
    MediaStatus announced;
    // Registrations, released before the connection.
    std::vector<sd_bus_slot*> slots;
    // Set by a callback that found the media controls cannot go on; what and the negative errno.
    std::string failure;
    int failureError = 0;
};

// Identity and DesktopEntry share getText, which tells them apart by name. CONST promises clients
// that they may cache a value for the life of the connection, so a property that starts to change
// needs another flag.
const sd_bus_vtable BusMediaControls::rootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", act<&MediaPlayer::raise>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", act<&MediaPlayer::quit>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", getFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", getText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", getText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", getNoNames, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", getNoNames, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// The names that announceChanges puts in its signal must stand here with EMITS_CHANGE, or sd-bus
// refuses to emit them. UNPRIVILEGED lets ordinary clients call the methods and set Volume;
// without it sd-bus demands extra privileges of the caller.
const sd_bus_vtable BusMediaControls::playerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", act<&MediaPlayer::next>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", act<&MediaPlayer::previous>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", act<&MediaPlayer::pause>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", act<&MediaPlayer::playPause>, SD_BUS_VTABLE_UNPRIVILEGED),
    // The player has no stopped state to offer: Stop pauses where the track stands.
    SD_BUS_METHOD("Stop", "", "", act<&MediaPlayer::pause>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", act<&MediaPlayer::play>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", onSeek, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", onSetPosition, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", onOpenUri, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", getPlaybackStatus, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Rate", "d", getOne, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumRate", "d", getOne, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", getOne, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Metadata", "a{sv}", getMetadata, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", getVolume, setVolume, 0,
                             SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
    // The position moves on by itself; clients read it when they need it, and Seeked tells of jumps.
    SD_BUS_PROPERTY("Position", "x", getPosition, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoPrevious", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPlay", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPause", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanSeek", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanControl", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// The largest installed hicolor icon beside the executable's prefix (bin/../share/icons).
std::string installedIconUrl(const std::string& iconName) {
    // The overloads taking an error code report trouble here instead of throwing, so a missing
    // /proc or an unreadable directory costs the picture and not the media controls.
    std::error_code failed;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return {};
    // The first parent_path drops the file name and the second its directory: /opt/demo/bin/demo
    // gives /opt/demo/share/icons/hicolor.
    const std::filesystem::path icons = executable.parent_path().parent_path() / "share" / "icons" / "hicolor";
    // Largest first, and the first file that exists wins: with only the 128x128 and 64x64 icons
    // installed, the 128x128 one is returned.
    for (const char* size : {"256x256", "128x128", "64x64"}) {
        const std::filesystem::path icon = icons / size / "apps" / (iconName + ".png");
        if (std::filesystem::is_regular_file(icon, failed)) return "file://" + icon.string();
    }
    // Empty makes getMetadata leave out mpris:artUrl.
    return {};
}

// Takes over the connection, which the destructor or fail closes. `announced` starts as the
// player's present status, so the first poll reports only what has changed since construction and
// not the whole starting state.
BusMediaControls::BusMediaControls(sd_bus* connection, const MediaIdentity& names, MediaPlayer& mediaPlayer)
    : bus(connection),
      baseName(names.busName),
      busName(std::string(namePrefix) + names.busName),
      identity(names.identity),
      desktopEntry(names.desktopEntry),
      artUrl(installedIconUrl(names.desktopEntry)),
      player(mediaPlayer),
      announced(mediaPlayer.status()) {}

// After fail the slots are gone and `bus` is null, so nothing is released twice.
BusMediaControls::~BusMediaControls() {
    for (sd_bus_slot* slot : slots) sd_bus_slot_unref(slot);
    // Whatever is still queued is dropped: quitting never waits on the bus.
    if (bus) sd_bus_close_unref(bus);
}

// The objects are registered before the name is requested, so a client that sees the name appear
// finds the player behind it. On failure, fail has already released the slots made so far and
// closed the connection; the object may then only be destroyed or polled to no effect.
bool BusMediaControls::start() {
    const struct {
        const char* interface;
        const sd_bus_vtable* table;
    } objects[] = {{rootInterface, rootTable}, {playerInterface, playerTable}};
    for (const auto& object : objects) {
        sd_bus_slot* slot = nullptr;
        const int r = sd_bus_add_object_vtable(bus, &slot, objectPath, object.interface, object.table, this);
        if (r < 0) {
            fail("cannot publish the player", r);
            return false;
        }
        slots.push_back(slot);
    }
    // The answer comes in through poll; nothing waits for it.
    sd_bus_slot* slot = nullptr;
    // Flags 0 neither wait in the queue for a taken name nor push out its owner. The refusal
    // arrives in onNameReply, which tries the instance name.
    const int r = sd_bus_request_name_async(bus, &slot, busName.c_str(), 0, onNameReply, this);
    if (r < 0) {
        fail("cannot ask for a bus name", r);
        return false;
    }
    slots.push_back(slot);
    return true;
}

// Requests are handled before changes are announced, so what a request alters, a volume for
// instance, goes out at the end of the same poll. Messages left over when the budget runs out wait
// for the next call.
void BusMediaControls::poll() {
    if (!bus) return;
    const auto deadline = std::chrono::steady_clock::now() + pollBudget;
    // `first` lets one pass through whatever the clock says. The deadline is tested between
    // passes, so a single slow request can still overrun it.
    for (bool first = true; first || std::chrono::steady_clock::now() < deadline; first = false) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0) {
            fail("lost the session bus", r);
            return;
        }
        // A callback runs inside sd_bus_process and must not close the connection under it; it
        // leaves its reason in `failure`, and the connection is dropped here, once sd_bus_process
        // has returned.
        if (!failure.empty()) {
            fail(failure, failureError);
            return;
        }
        // Zero means that there was nothing left to do; a positive result means progress was made
        // and more may be waiting.
        if (r == 0) break;
    }
    announceChanges();
}

// Sends one PropertiesChanged for everything that differs from `announced`. The signal needs only
// the names: sd-bus fetches the values by calling the getters, which ask the player again.
// Position is left out, since it moves during play and would cause a signal on nearly each frame.
void BusMediaControls::announceChanges() {
    const MediaStatus now = player.status();
    std::vector<const char*> changed;
    if (now.playing != announced.playing) changed.push_back("PlaybackStatus");
    // Metadata is one property holding title, number and length, so a change in one of them sends
    // the whole dictionary. A length going from 0 to 180000000 once a module is loaded is enough.
    if (now.trackNumber != announced.trackNumber || now.title != announced.title || now.lengthUs != announced.lengthUs)
        changed.push_back("Metadata");
    if (now.volume != announced.volume) changed.push_back("Volume");
    announced = now;
    if (changed.empty()) return;
    // sd-bus takes the names as a null-terminated array of strings; without this entry it would
    // read past the end.
    changed.push_back(nullptr);
    // The cast only fits the C signature, which lacks const; the names are string literals and
    // must not be written to.
    const int r = sd_bus_emit_properties_changed_strv(bus, objectPath, playerInterface, const_cast<char**>(changed.data()));
    if (r < 0) fail("cannot announce a change", r);
}

// `error` is a negative errno, negated for strerror. `what` may refer to the member `failure`, as
// it does when poll passes it, so that string must not be cleared before the line is printed.
void BusMediaControls::fail(const std::string& what, int error) {
    std::fprintf(stderr, "Media controls off: %s (%s)\n", what.c_str(), std::strerror(-error));
    // Slots refer to the connection, so they are released first. Clearing the vector keeps the
    // destructor from releasing them again.
    for (sd_bus_slot* slot : slots) sd_bus_slot_unref(slot);
    slots.clear();
    sd_bus_close_unref(bus);
    bus = nullptr;
}

// Handles the reply to the first name and, if that one is taken, to the instance name as well.
// With pid 4321 the second request is for "org.mpris.MediaPlayer2.<baseName>.instance4321". When
// that is refused too, busName already equals it, the retry is skipped and the failure is left for
// poll, so there are two attempts at most.
int BusMediaControls::onNameReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    BusMediaControls& controls = self(userdata);
    std::uint32_t answer = 0;
    const sd_bus_error* refused = sd_bus_message_get_error(reply);
    // An error reply becomes a negative errno and leaves `answer` at 0. A negative `r` also skips
    // the retry below: another name is tried only when the bus answered properly but did not grant
    // this one.
    int r = refused ? -sd_bus_error_get_errno(refused) : sd_bus_message_read(reply, "u", &answer);
    if (r >= 0 && (answer == primaryOwner || answer == alreadyOwner)) return 0;

    // Another player holds the name: one name of our own per process, as MPRIS has it.
    const std::string instance = std::string(namePrefix) + controls.baseName + ".instance" + std::to_string(getpid());
    if (r >= 0 && controls.busName != instance) {
        controls.busName = instance;
        sd_bus_slot* slot = nullptr;
        r = sd_bus_request_name_async(controls.bus, &slot, instance.c_str(), 0, onNameReply, userdata);
        if (r >= 0) {
            // The new slot must be kept, since releasing it would cancel the pending request and
            // its callback.
            controls.slots.push_back(slot);
            return 0;
        }
    }
    controls.failure = "no bus name of our own, " + controls.busName;
    // A name that is simply taken is a valid reply with no errno of its own, so EEXIST stands in
    // to give the message a reason.
    controls.failureError = r < 0 ? r : -EEXIST;
    return 0;
}

// Shared end of Seek and SetPosition. Callers must have ruled out lengthUs <= 0, because with a
// length of 0 a position of 0 would already count as past the end and skip the track. For a track
// of 180000000: 42000000 seeks, 180000000 goes to the next track, and -1 changes nothing but is
// still answered.
int BusMediaControls::seekAndReply(sd_bus_message* call, std::int64_t positionUs) {
    // Outside the track the request is ignored, as MPRIS asks; past its end is the next track.
    const MediaStatus now = player.status();
    if (positionUs >= now.lengthUs) {
        player.next();
    } else if (positionUs >= 0) {
        player.seek(positionUs);
        // The status is read again after the seek, so clients hear where the player really landed
        // and not what was asked for.
        sd_bus_emit_signal(bus, objectPath, playerInterface, "Seeked", "x", player.status().positionUs);
    }
    return sd_bus_reply_method_return(call, "");
}

// Turns an offset into an absolute position. In a track of 180 s at 170 s, +20 s gives 190 s and
// so the next track; at 10 s, -15 s gives -5 s and so the start.
int BusMediaControls::onSeek(sd_bus_message* call, void* userdata, sd_bus_error*) {
    std::int64_t offsetUs = 0;
    const int r = sd_bus_message_read(call, "x", &offsetUs);
    // A negative return from a method callback makes sd-bus send the caller an error, so there is
    // no reply to build here.
    if (r < 0) return r;
    BusMediaControls& controls = self(userdata);
    const MediaStatus now = controls.player.status();
    // With no known length there is nothing to seek in; the caller still gets its empty answer.
    if (now.lengthUs <= 0) return sd_bus_reply_method_return(call, "");
    // A step back past the start lands on the start, one past the end is the next track; the
    // sum saturates, so that no offset wraps around to the other side.
    std::int64_t target = 0;
    // A sum overflows only when both terms have the same sign, so the sign of the offset tells the
    // direction. At 10000000 an offset of the largest 64-bit value becomes that largest value,
    // which leads to the next track.
    if (__builtin_add_overflow(now.positionUs, offsetUs, &target))
        target = offsetUs < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    // Negative targets become 0 here because seekAndReply would otherwise ignore them.
    return controls.seekAndReply(call, target < 0 ? 0 : target);
}

// `track` points into the message and is valid only as long as `call` is. Its text is compared
// with the id that getMetadata publishes, so both must come from trackId.
int BusMediaControls::onSetPosition(sd_bus_message* call, void* userdata, sd_bus_error*) {
    const char* track = nullptr;
    std::int64_t positionUs = 0;
    const int r = sd_bus_message_read(call, "ox", &track, &positionUs);
    if (r < 0) return r;
    BusMediaControls& controls = self(userdata);
    const MediaStatus now = controls.player.status();
    // A request meant for a track that is no longer current is stale and ignored.
    if (controls.trackId(now.trackNumber) != track || now.lengthUs <= 0 || positionUs > now.lengthUs)
        return sd_bus_reply_method_return(call, "");
    // Two edge cases are left to seekAndReply: a negative position is ignored there, and one
    // exactly equal to the length, which passes the test above, moves on to the next track.
    return controls.seekAndReply(call, positionUs);
}

int BusMediaControls::onOpenUri(sd_bus_message*, void*, sd_bus_error* error) {
    // Setting the error also returns a negative errno, which makes sd-bus send this error as the
    // reply.
    return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "This player plays its own tracks only.");
}

// One getter for two properties: whatever is not Identity gets the desktop entry, so a further
// text property in the table needs its own case here.
int BusMediaControls::getText(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                              void* userdata, sd_bus_error*) {
    const BusMediaControls& controls = self(userdata);
    const std::string& text = std::strcmp(property, "Identity") == 0 ? controls.identity : controls.desktopEntry;
    return sd_bus_message_append(reply, "s", text.c_str());
}

int BusMediaControls::getNoNames(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                 sd_bus_error*) {
    // The 0 is the number of array elements that follow, giving an empty list.
    return sd_bus_message_append(reply, "as", 0);
}

int BusMediaControls::getPlaybackStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                                        void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", self(userdata).player.status().playing ? "Playing" : "Paused");
}

// An object path allows only letters, digits and underscores between its slashes, so baseName must
// keep to them; a hyphen, though legal in a bus name, would make the append in getMetadata fail.
std::string BusMediaControls::trackId(int trackNumber) const {
    // Outside /org/mpris, which MPRIS keeps for itself.
    return "/" + baseName + "/track/" + std::to_string(trackNumber);
}

// Builds the dictionary entry by entry. Once a step fails, the `r >= 0` tests skip the rest and
// the first error is returned, so sd-bus answers with an error instead of a half-filled map.
int BusMediaControls::getMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                                  void* userdata, sd_bus_error*) {
    const BusMediaControls& controls = self(userdata);
    const MediaStatus now = controls.player.status();
    const std::string id = controls.trackId(now.trackNumber);
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", id.c_str());
    if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "xesam:title", "s", now.title.c_str());
    if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "xesam:album", "s", controls.identity.c_str());
    if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "xesam:trackNumber", "i", static_cast<std::int32_t>(now.trackNumber));
    // An unknown length is left out, since a 0 would tell clients that the track is empty.
    if (r >= 0 && now.lengthUs > 0) r = sd_bus_message_append(reply, "{sv}", "mpris:length", "x", now.lengthUs);
    if (r >= 0 && !controls.artUrl.empty()) r = sd_bus_message_append(reply, "{sv}", "mpris:artUrl", "s", controls.artUrl.c_str());
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

int BusMediaControls::getVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                                sd_bus_error*) {
    return sd_bus_message_append(reply, "d", self(userdata).player.status().volume);
}

// Sends no change signal itself: announceChanges compares the volume at the end of the same poll,
// so clients are told the value the player settled on after clamping. For a property sd-bus writes
// the reply to the caller, so returning 0 is enough.
int BusMediaControls::setVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                                sd_bus_error*) {
    double volume = 0.0;
    const int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    self(userdata).player.setVolume(volume);
    return 0;
}

int BusMediaControls::getPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                                  void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "x", self(userdata).player.status().positionUs);
}

}  // namespace

// The steps that can fail return nullptr after their line on standard error, printed here or by
// start through fail; the switched-off bus is the silent case.
std::unique_ptr<MediaControls> connectMediaControls(const MediaIdentity& identity, MediaPlayer& player) {
    // A bus switched off for being silent (platform/bus_probe.h) has had its line already.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An unset variable is no reason to stop: sd-bus then looks for the user's bus at its default
    // place.
    if (address && std::strcmp(address, "disabled:") == 0) return nullptr;
    sd_bus* bus = nullptr;
    const int r = sd_bus_open_user(&bus);
    if (r < 0) {
        std::fprintf(stderr, "Media controls off: no session bus (%s)\n", std::strerror(-r));
        return nullptr;
    }
    // From here the connection belongs to `controls`. If start fails, fail has closed it and the
    // destructor finds a null `bus`, so nothing needs closing here.
    auto controls = std::make_unique<BusMediaControls>(bus, identity, player);
    if (!controls->start()) return nullptr;
    return controls;
}

}  // namespace platform
