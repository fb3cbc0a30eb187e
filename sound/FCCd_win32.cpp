#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <map>
#include <new>

#include "sound/FCCd.h"
#include "sound/MciCalls_win32.h"

namespace {

constexpr DWORD kPollMs = 100;

const MciCalls kSystemCalls = { mciSendCommandA };
std::atomic<const MciCalls*> g_calls { &kSystemCalls };

uint32_t sendCommand(int32_t device, UINT command, DWORD_PTR flags, void* parameters)
{
    return g_calls.load()->sendCommand(
        static_cast<MCIDEVICEID>(device), command, flags, reinterpret_cast<DWORD_PTR>(parameters));
}

// What a player thread works on. The thread may outlive its FCCd (a stop
// waits 10 seconds at most), so it keeps its own copy of the track and a
// reference to this record; the FCCd is reached only through `owner`, under
// `lock`, and the FCCd clears `owner` before it goes away. The last of the
// two references frees the record.
struct PlayerState {
    std::atomic<int32_t> references { 2 };
    FCCriticalSection lock;
    FCCd* owner = nullptr;
    std::atomic<int32_t> stop { 0 };
    int32_t device = -1;
    int32_t track = 0;
    bool loop = false;

    void release()
    {
        if (references.fetch_sub(1) == 1)
            delete this;
    }
};

// The record of each FCCd's latest player thread.
FCCriticalSection& playersLock()
{
    static FCCriticalSection lock;
    return lock;
}
std::map<const FCCd*, PlayerState*>& players()
{
    static std::map<const FCCd*, PlayerState*> table;
    return table;
}

// Lets go of the FCCd's player record: a thread that still runs no longer
// reaches the object.
void detachPlayer(const FCCd* cd)
{
    PlayerState* state = nullptr;
    {
        FCLock hold(&playersLock());
        auto found = players().find(cd);
        if (found == players().end())
            return;
        state = found->second;
        players().erase(found);
    }
    {
        FCLock hold(&state->lock);
        state->owner = nullptr;
    }
    state->release();
}

uint32_t status(int32_t device, DWORD item, DWORD track = 0)
{
    MCI_STATUS_PARMS parameters {};
    parameters.dwItem = item;
    parameters.dwTrack = track;
    DWORD_PTR flags = MCI_STATUS_ITEM | MCI_WAIT | (track ? MCI_TRACK : 0);
    if (sendCommand(device, MCI_STATUS, flags, &parameters) != 0)
        return 0;
    return static_cast<uint32_t>(parameters.dwReturn);
}

// A stop asked for by the FCCd's stop, its destruction, or code that set the
// object's stopRequest itself.
bool stopRequested(PlayerState& state)
{
    if (state.stop.load())
        return true;
    FCLock hold(&state.lock);
    return !state.owner || std::atomic_ref<int32_t>(state.owner->stopRequest).load() != 0;
}

// Plays the track (again and again with loop) until it ends or a stop is
// asked for, then closes the device.
unsigned __stdcall playerThread(void* argument)
{
    PlayerState& state = *static_cast<PlayerState*>(argument);
    int32_t device = state.device;
    uint32_t tracks = status(device, MCI_STATUS_NUMBER_OF_TRACKS);
    do {
        MCI_PLAY_PARMS parameters {};
        parameters.dwFrom = MCI_MAKE_TMSF(state.track, 0, 0, 0);
        DWORD_PTR flags = MCI_FROM;
        if (static_cast<uint32_t>(state.track) < tracks) {
            parameters.dwTo = MCI_MAKE_TMSF(state.track + 1, 0, 0, 0);
            flags |= MCI_TO;
        }
        if (sendCommand(device, MCI_PLAY, flags, &parameters) != 0)
            break;
        while (!stopRequested(state) && status(device, MCI_STATUS_MODE) == MCI_MODE_PLAY)
            Sleep(kPollMs);
    } while (state.loop && !stopRequested(state));
    sendCommand(device, MCI_STOP, MCI_WAIT, nullptr);
    sendCommand(device, MCI_CLOSE, MCI_WAIT, nullptr);
    {
        FCLock hold(&state.lock);
        if (FCCd* cd = state.owner) {
            cd->firstDevice = -1;
            std::atomic_ref<int32_t>(cd->playingDevice).store(-1);
            cd->event.set();
        }
    }
    state.release();
    return 0;
}

} // namespace

void setMciCalls(const MciCalls* replacement)
{
    g_calls.store(replacement ? replacement : &kSystemCalls);
}

FCCd::FCCd()
    : firstDevice(-1)
    , playingDevice(-1)
    , track(0)
    , stopRequest(0)
    , loop(0)
{
    event.create(1, 1);
}

FCCd::~FCCd()
{
    stop();
    detachPlayer(this);
}

uint32_t FCCd::play(int32_t number, bool again)
{
    stop();
    if (std::atomic_ref<int32_t>(playingDevice).load() != -1)
        return MCIERR_DEVICE_OPEN;
    MCI_OPEN_PARMSA open {};
    open.lpstrDeviceType = "cdaudio";
    if (uint32_t error = sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, &open))
        return error;
    int32_t device = static_cast<int32_t>(open.wDeviceID);
    MCI_SET_PARMS format {};
    format.dwTimeFormat = MCI_FORMAT_TMSF;
    uint32_t error = sendCommand(device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &format);
    if (!error && (number < 1 || static_cast<uint32_t>(number) > status(device, MCI_STATUS_NUMBER_OF_TRACKS)))
        error = MCIERR_OUTOFRANGE;
    if (!error && status(device, MCI_CDA_STATUS_TYPE_TRACK, static_cast<DWORD>(number)) != MCI_CDA_TRACK_AUDIO)
        error = MCIERR_OUTOFRANGE;
    if (error) {
        sendCommand(device, MCI_CLOSE, MCI_WAIT, nullptr);
        return error;
    }
    name = "cdaudio";
    track = number;
    loop = again ? 1 : 0;
    stopRequest = 0;
    firstDevice = device;
    playingDevice = device;
    event.reset();
    auto* state = new (std::nothrow) PlayerState;
    if (state) {
        state->owner = this;
        state->device = device;
        state->track = number;
        state->loop = again;
        detachPlayer(this);
        FCLock hold(&playersLock());
        players()[this] = state;
    }
    if (!state || !thread.start(playerThread, state)) {
        sendCommand(device, MCI_CLOSE, MCI_WAIT, nullptr);
        if (state) {
            state->release(); // the thread's reference
            detachPlayer(this);
        }
        firstDevice = playingDevice = -1;
        event.set();
        return MCIERR_OUT_OF_MEMORY;
    }
    return 0;
}

void FCCd::stop()
{
    if (std::atomic_ref<int32_t>(playingDevice).load() == -1)
        return;
    std::atomic_ref<int32_t>(stopRequest).store(1);
    {
        FCLock hold(&playersLock());
        auto found = players().find(this);
        if (found != players().end())
            found->second->stop.store(1);
    }
    thread.wait(kStopWaitMs);
}
