#include "platform/termination.h"

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#ifndef __EMSCRIPTEN__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <new>
#endif

namespace platform {

#ifndef _WIN32

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Shared with the processes forked while a box is up, so that the box's process can name itself
// to the handler and see a request that came before it could.
struct SharedState {
    std::atomic<int> requested{0};
    std::atomic<pid_t> boxProcess{0};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

SharedState* shared = nullptr;
// Copied into a forked child with the rest of memory: true there when the box forked it.
volatile sig_atomic_t boxUp = 0;
pid_t mainProcess = 0;

void onEndingSignal(int) {
    const int saved = errno;
    shared->requested.store(1);
    const pid_t box = shared->boxProcess.load();
    if (box > 0) ::kill(box, SIGTERM);
    errno = saved;
}

// In every child of fork(). A box's process dies with the program and obeys SIGTERM by default;
// one that forks after the request already came ends at once.
void inForkedChild() {
    if (!boxUp) return;
    for (const int signal : endingSignals) ::signal(signal, SIG_DFL);
#ifndef __EMSCRIPTEN__  // a web page forks nothing
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (::getppid() != mainProcess) ::_exit(1);
    shared->boxProcess.store(::getpid());
    if (shared->requested.load()) ::_exit(1);
}

}  // namespace

void catchTerminationSignals() {
    if (shared) return;
    void* page = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Without the shared page the flag still works; only a box would stay up until dismissed.
    static SharedState privateState;
    shared = page == MAP_FAILED ? &privateState : new (page) SharedState;
    mainProcess = ::getpid();
    if (page != MAP_FAILED) ::pthread_atfork(nullptr, nullptr, inForkedChild);

    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : endingSignals) ::sigaction(signal, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    // SDL would leave handlers that are already there alone anyway; this says so outright.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

bool terminationRequested() { return shared && shared->requested.load() != 0; }

void messageBoxOpening() {
    if (shared) shared->boxProcess.store(0);
    boxUp = 1;
}

void messageBoxClosed() {
    boxUp = 0;
    if (shared) shared->boxProcess.store(0);
}

#else

void catchTerminationSignals() {}
bool terminationRequested() { return false; }
void messageBoxOpening() {}
void messageBoxClosed() {}

#endif

}  // namespace platform
