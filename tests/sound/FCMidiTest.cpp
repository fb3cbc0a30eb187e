/*
 * Tests the MIDI sequencer FCMidi and the CD player FCCd, after fixing at compile time the sizes
 * and member offsets that scenario modules use. A fake output device, installed through
 * setMidiOutCalls, answers the sequencer's calls. It logs each message under a lock, since the
 * sequencer's threads write to the log while the test reads it. The tests check what is sent and
 * in which order, and that stopping or destroying never hangs. The CD tests use no drive, a stuck
 * thread, or fake MCI calls whose play blocks until an event is set.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "scenario/FCScenario.h"
#include "sound/FCCd.h"
#include "sound/FCMidi.h"
#include "sound/MciCalls_win32.h"
#include "sound/MidiOutCalls_win32.h"
#include "sound/MidiTestFiles.h"
#include "support/ContractLayout.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles_win32.h"

// Scenario modules reach the sequencer's and the CD player's members.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
LUMIVEX_SIZE_IS(FCMidiChannel, 48);
// Each member is pinned to a byte offset, so moving or resizing a member breaks these checks at
// compile time.
LUMIVEX_MEMBER_AT(FCMidiChannel, channel, 16);
LUMIVEX_MEMBER_AT(FCMidiChannel, volume, 17);
LUMIVEX_MEMBER_AT(FCMidiChannel, pitchBend, 20);
LUMIVEX_MEMBER_AT(FCMidiChannel, expression, 44);
LUMIVEX_SIZE_IS(FCMidiTrackCondition, 20);
LUMIVEX_MEMBER_AT(FCMidiTrackCondition, position, 8);
LUMIVEX_MEMBER_AT(FCMidiTrackCondition, runningStatus, 12);
static_assert(sizeof(FCMidiTrackCondition::runningStatus) == 1, "the running status is a byte");
LUMIVEX_MEMBER_AT(FCMidiTrackCondition, start, 16);
LUMIVEX_SIZE_IS(FCMidiTrack, 112);
LUMIVEX_MEMBER_AT(FCMidiTrack, saved, 20);
LUMIVEX_MEMBER_AT(FCMidiTrack, chunk, 40);
LUMIVEX_MEMBER_AT(FCMidiTrack, owner, 44);
LUMIVEX_MEMBER_AT(FCMidiTrack, header, 48);
LUMIVEX_MEMBER_AT(FCMidi, tickPeriod, 4);
LUMIVEX_MEMBER_AT(FCMidi, timeCaps, 8);
LUMIVEX_MEMBER_AT(FCMidi, timerId, 16);
LUMIVEX_MEMBER_AT(FCMidi, tickEvent, 20);
LUMIVEX_MEMBER_AT(FCMidi, available, 28);
LUMIVEX_MEMBER_AT(FCMidi, caps, 32);
LUMIVEX_MEMBER_AT(FCMidi, deviceEvent, 84);
LUMIVEX_MEMBER_AT(FCMidi, handle, 92);
LUMIVEX_MEMBER_AT(FCMidi, tickLock, 96);
LUMIVEX_MEMBER_AT(FCMidi, thread, 128);
// Members inside the nested song and position parts are pinned as well, not only the parts
// themselves.
LUMIVEX_MEMBER_AT(FCMidi, song.state, 148);
LUMIVEX_MEMBER_AT(FCMidi, song.tracks, 152);
LUMIVEX_MEMBER_AT(FCMidi, song.trackCount, 156);
LUMIVEX_MEMBER_AT(FCMidi, song.data, 160);
LUMIVEX_MEMBER_AT(FCMidi, song.division, 164);
LUMIVEX_MEMBER_AT(FCMidi, song.masterVolume, 168);
LUMIVEX_MEMBER_AT(FCMidi, song.fadeVolume, 172);
LUMIVEX_MEMBER_AT(FCMidi, song.fadeStep, 176);
LUMIVEX_MEMBER_AT(FCMidi, song.fadeCounter, 180);
LUMIVEX_MEMBER_AT(FCMidi, song.loopStartMs, 184);
LUMIVEX_MEMBER_AT(FCMidi, song.loopSaved, 188);
LUMIVEX_MEMBER_AT(FCMidi, threadDoneEvent, 192);
LUMIVEX_MEMBER_AT(FCMidi, position.channels, 200);
LUMIVEX_MEMBER_AT(FCMidi, position.clock, 968);
LUMIVEX_MEMBER_AT(FCMidi, position.savedChannels, 992);
LUMIVEX_MEMBER_AT(FCMidi, position.savedClock, 1760);
LUMIVEX_MEMBER_AT(FCMidi, sendLock, 1784);
LUMIVEX_MEMBER_AT(FCMidi, fileName, 1816);
LUMIVEX_MEMBER_AT(FCMidi, commandEvent, 1828);
LUMIVEX_SIZE_IS(FCMidi, 1836);
static_assert(ascending({ offsetof(FCMidi, tickPeriod), offsetof(FCMidi, timeCaps), offsetof(FCMidi, timerId),
    offsetof(FCMidi, tickEvent), offsetof(FCMidi, available), offsetof(FCMidi, caps), offsetof(FCMidi, deviceEvent),
    offsetof(FCMidi, handle), offsetof(FCMidi, tickLock), offsetof(FCMidi, thread), offsetof(FCMidi, song),
    offsetof(FCMidi, threadDoneEvent), offsetof(FCMidi, position), offsetof(FCMidi, sendLock),
    offsetof(FCMidi, fileName), offsetof(FCMidi, commandEvent) }));
LUMIVEX_MEMBER_AT(FCCd, firstDevice, 4);
LUMIVEX_MEMBER_AT(FCCd, playingDevice, 8);
LUMIVEX_MEMBER_AT(FCCd, thread, 12);
LUMIVEX_MEMBER_AT(FCCd, event, 32);
LUMIVEX_MEMBER_AT(FCCd, stopRequest, 44);
LUMIVEX_MEMBER_AT(FCCd, name, 52);
LUMIVEX_SIZE_IS(FCCd, 64);
#pragma GCC diagnostic pop

using namespace midi_test;

namespace {

// A MIDI device of the test's own (this machine may have none): it answers
// like the system's and keeps what it was sent.
struct FakeDevice {
    // The table given here receives the sequencer's MIDI output calls; remove passes a null table.
    static void install() { setMidiOutCalls(&kCalls); }
    static void remove() { setMidiOutCalls(nullptr); }
    // Returns a copy taken under the lock, so a test can scan it while the sequencer's threads
    // keep adding entries.
    static std::vector<std::string> log()
    {
        EnterCriticalSection(&lock());
        std::vector<std::string> copy = entries();
        LeaveCriticalSection(&lock());
        return copy;
    }
    static void clear()
    {
        EnterCriticalSection(&lock());
        entries().clear();
        LeaveCriticalSection(&lock());
    }

private:
    static CRITICAL_SECTION& lock()
    {
        // Made on the first call; a function-local static is initialised once even when threads
        // race to it.
        static CRITICAL_SECTION section = [] {
            CRITICAL_SECTION s;
            InitializeCriticalSection(&s);
            return s;
        }();
        return section;
    }
    static std::vector<std::string>& entries()
    {
        static std::vector<std::string> list;
        return list;
    }
    static void add(const std::string& entry)
    {
        EnterCriticalSection(&lock());
        entries().push_back(entry);
        LeaveCriticalSection(&lock());
    }
    static MMRESULT WINAPI getDevCaps(UINT_PTR, LPMIDIOUTCAPSA caps, UINT)
    {
        lstrcpyA(caps->szPname, "test device");
        return MMSYSERR_NOERROR;
    }
    // Hands out a made-up handle and calls the sequencer's callback with MOM_OPEN before
    // returning, as a driver does. The callback and instance are kept for close.
    static MMRESULT WINAPI open(LPHMIDIOUT device, UINT, DWORD_PTR callback, DWORD_PTR instance, DWORD)
    {
        *device = reinterpret_cast<HMIDIOUT>(0x1234);
        s_callback = callback;
        s_instance = instance;
        add("open");
        reinterpret_cast<LPDRVCALLBACK>(callback)(reinterpret_cast<HDRVR>(*device), MOM_OPEN, instance, 0, 0);
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI close(HMIDIOUT device)
    {
        add("close");
        reinterpret_cast<LPDRVCALLBACK>(s_callback)(reinterpret_cast<HDRVR>(device), MOM_CLOSE, s_instance, 0, 0);
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI shortMsg(HMIDIOUT, DWORD message)
    {
        char text[16];
        // Logged as eight hex digits with the status in the low byte: note-on 0x90, key 60 (0x3C),
        // velocity 100 (0x64) logs as 00643C90.
        wsprintfA(text, "%08X", message);
        add(text);
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI longMsg(HMIDIOUT, LPMIDIHDR header, UINT)
    {
        add("long " + std::to_string(header->dwBufferLength));
        // Marks the buffer done at once, so nothing waits for the device to finish with it.
        header->dwFlags |= MHDR_DONE;
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI prepare(HMIDIOUT, LPMIDIHDR header, UINT)
    {
        header->dwFlags |= MHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI unprepare(HMIDIOUT, LPMIDIHDR header, UINT)
    {
        header->dwFlags &= ~MHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI reset(HMIDIOUT)
    {
        add("reset");
        return MMSYSERR_NOERROR;
    }

    static inline DWORD_PTR s_callback = 0;
    static inline DWORD_PTR s_instance = 0;
    // The initialiser follows the member order of MidiOutCalls.
    static constexpr MidiOutCalls kCalls = { getDevCaps, open, close, shortMsg, longMsg, prepare, unprepare, reset };
};

class FakeDeviceScope {
public:
    FakeDeviceScope()
    {
        // Clearing first keeps the entries of an earlier test out of this one's log.
        FakeDevice::clear();
        FakeDevice::install();
    }
    // The destructor removes the table, so the fake lasts only as long as the scope.
    ~FakeDeviceScope() { FakeDevice::remove(); }
};

// A song file in the temporary folder.
std::string writeSong(const char* name, const Bytes& bytes)
{
    std::string path = scratchFile("midi", name);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

// Two notes that sound for about 20 seconds, and a program change.
Bytes longSong()
{
    Track track;
    // Program 5 on channel 0, then notes 60 on channel 0 and 64 on channel 3 (0x93). Only note 60
    // gets a note-off, 96 * 40 ticks later, so both are held when a test stops early.
    track.event(0, { 0xC0, 5 }).event(0, { 0x90, 60, 100 }).event(0, { 0x93, 64, 100 }).event(96 * 40, { 0x80, 60, 0 });
    return file(0, 96, { track.end() });
}

bool contains(const std::vector<std::string>& log, const std::string& entry)
{
    for (const std::string& e : log)
        if (e == entry)
            return true;
    return false;
}

size_t indexOf(const std::vector<std::string>& log, const std::string& entry)
{
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == entry)
            return i;
    // Returns the log size when the entry is missing, so comparing against the size tells whether
    // it is present.
    return log.size();
}

template <typename Work> DWORD WINAPI runWork(void* work)
{
    (*static_cast<Work*>(work))();
    return 0;
}

// Runs work on a thread of its own; false when it has not ended in time
// (the thread is left behind).
template <typename Work> bool endsWithin(DWORD ms, Work work)
{
    // The work is copied to the heap for the thread. On a timeout the copy and the handle are
    // kept, since the running thread still uses the copy.
    Work* copy = new Work(work);
    HANDLE thread = CreateThread(nullptr, 0, runWork<Work>, copy, 0, nullptr);
    bool ended = WaitForSingleObject(thread, ms) == WAIT_OBJECT_0;
    if (ended) {
        CloseHandle(thread);
        delete copy;
    }
    return ended;
}

unsigned LUMIVEX_STDCALL waitForEvent(void* event)
{
    WaitForSingleObject(event, INFINITE);
    return 0;
}

} // namespace

TEST(FCMidi, WithoutADeviceNothingPlaysNothingIsShownAndTheGameGoesOn)
{
    // This machine's Wine has no MIDI output: either the default device does
    // not answer (no command thread at all) or it cannot be opened.
    MessageBoxRecorder boxes;
    std::string path = writeSong("quiet.mid", longSong());
    // Runs on a thread with a time limit, so a hang in play or stop fails the test instead of
    // blocking it.
    ASSERT_TRUE(endsWithin(10000, [&] {
        FCMidi midi;
        std::printf("default MIDI output: %s\n", midi.available ? "answers" : "none");
        midi.play(path.c_str());
        // With no device, play starts no timer and opens no handle.
        EXPECT_EQ(midi.timerId, 0u);
        EXPECT_EQ(midi.handle, nullptr);
        midi.setVolume(50);
        midi.stop(5, 1000);
        midi.stop(0, 0);
    }));
    EXPECT_TRUE(boxes.requests().empty());
    DeleteFileA(path.c_str());
}

TEST(FCMidi, PlaysThroughTheDeviceAndSilencesHeldNotesWhenStopped)
{
    FakeDeviceScope device;
    std::string path = writeSong("held.mid", longSong());
    {
        FCMidi midi;
        // The fake's getDevCaps succeeds, so the sequencer sees a device.
        ASSERT_EQ(midi.available, 1);
        midi.play(path.c_str());
        EXPECT_NE(midi.timerId, 0u);
        // The first events are due at the first tick.
        for (int i = 0; i < 200 && !contains(FakeDevice::log(), "00644093"); ++i)
            Sleep(10);
        midi.setVolume(50);
        midi.stop(0, 0);
        EXPECT_EQ(midi.timerId, 0u);
        EXPECT_EQ(midi.handle, nullptr);
    }
    std::vector<std::string> log = FakeDevice::log();
    // The program change and both note-ons are all due at tick 0, and they come straight after
    // open in file order.
    std::vector<std::string> expected = { "open", "000005C0", "00643C90", "00644093" };
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4), expected);
    // Master volume 50: channel volumes 100 are sent as 50.
    EXPECT_TRUE(contains(log, "003207B0"));
    // The held notes go off before the device is reset and closed.
    size_t reset = indexOf(log, "reset");
    ASSERT_LT(reset, log.size());
    // Each held note goes off as a note-on with velocity 0: 00003C90 for key 60 on channel 0, and
    // 00004093 for key 64 on channel 3.
    EXPECT_LT(indexOf(log, "00003C90"), reset);
    EXPECT_LT(indexOf(log, "00004093"), reset);
    EXPECT_EQ(log.back(), "close");
    DeleteFileA(path.c_str());
}

TEST(FCMidi, ASongThatEndsStopsItselfThroughTheCommandThread)
{
    FakeDeviceScope device;
    Track track;
    track.event(0, { 0x90, 60, 100 }).end(10);
    std::string path = writeSong("short.mid", file(0, 96, { track }));
    FCMidi midi;
    midi.play(path.c_str());
    // Polls for up to about 3 seconds for the song to end by itself and close the device.
    for (int i = 0; i < 300 && !contains(FakeDevice::log(), "close"); ++i)
        Sleep(10);
    std::vector<std::string> log = FakeDevice::log();
    EXPECT_TRUE(contains(log, "00003C90"));
    EXPECT_EQ(log.back(), "close");
    EXPECT_EQ(midi.timerId, 0u);
    // The stopping flag must be clear again once the self-stop has finished.
    EXPECT_EQ(midi.song.state & kMidiStopping, 0u);
    DeleteFileA(path.c_str());
}

TEST(FCMidi, ClosingTheGameWhileASongPlaysDoesNotDeadlock)
{
    FakeDeviceScope device;
    std::string path = writeSong("closing.mid", longSong());
    // The five rounds delete the scenario 0, 20, 40, 60 and 80 ms into the song, so the teardown
    // meets the timer at different points.
    for (int round = 0; round < 5; ++round) {
        FakeDevice::clear();
        FCScenario* scenario = new FCScenario(nullptr);
        scenario->midi.play(path.c_str());
        scenario->midi.setLoop(true);
        Sleep(20 * round);
        // Destroying the scenario state stops the song and ends the command
        // thread while the timer runs.
        ASSERT_TRUE(endsWithin(10000, [&] { delete scenario; })) << round;
        EXPECT_EQ(FakeDevice::log().back(), "close");
    }
    DeleteFileA(path.c_str());
}

TEST(FCCd, WithoutADriveNothingPlaysAndStopReturnsAtOnce)
{
    FCCd cd;
    // play returns non-zero on failure and leaves playingDevice at -1.
    EXPECT_NE(cd.play(1), 0u);
    EXPECT_EQ(cd.playingDevice, -1);
    DWORD start = GetTickCount();
    cd.stop();
    EXPECT_LT(GetTickCount() - start, 1000u);
}

TEST(FCCd, StopWaitsForAStuckPlayerAtMostTenSeconds)
{
    FCCd* cd = new FCCd;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A player thread that ignores the stop request.
    cd->playingDevice = 1;
    // The thread only waits on release, so it never sees stopRequest, and stop has to give up on
    // its own.
    cd->thread.start(waitForEvent, release);
    DWORD start = GetTickCount();
    cd->stop();
    DWORD waited = GetTickCount() - start;
    // The window from 9900 to 12000 ms allows for GetTickCount's coarse steps and for scheduling
    // delay around the 10-second limit.
    EXPECT_GE(waited, 9900u);
    EXPECT_LT(waited, 12000u);
    EXPECT_EQ(cd->stopRequest, 1);
    // Releasing and joining the thread before delete keeps it from outliving the object, and
    // playingDevice -1 then shows nothing playing to the destructor.
    SetEvent(release);
    cd->thread.wait();
    cd->playingDevice = -1;
    delete cd;
    CloseHandle(release);
}

namespace {

// A drive with an audio CD of three tracks whose play hangs until released.
HANDLE g_cdRelease = nullptr;

MCIERROR WINAPI hangingDrive(MCIDEVICEID, UINT command, DWORD_PTR, DWORD_PTR parameters)
{
    switch (command) {
    case MCI_OPEN:
        // Reports device 7 as opened. Status then answers three tracks, each audio, in play mode,
        // so play(2) names an existing audio track.
        reinterpret_cast<MCI_OPEN_PARMSA*>(parameters)->wDeviceID = 7;
        return 0;
    case MCI_STATUS: {
        auto* status = reinterpret_cast<MCI_STATUS_PARMS*>(parameters);
        if (status->dwItem == MCI_STATUS_NUMBER_OF_TRACKS)
            status->dwReturn = 3;
        else if (status->dwItem == MCI_CDA_STATUS_TYPE_TRACK)
            status->dwReturn = MCI_CDA_TRACK_AUDIO;
        else if (status->dwItem == MCI_STATUS_MODE)
            status->dwReturn = MCI_MODE_PLAY;
        return 0;
    }
    case MCI_PLAY:
        // The player thread blocks here until the test sets g_cdRelease, which outlasts the
        // destructor's wait.
        WaitForSingleObject(g_cdRelease, INFINITE);
        return 0;
    default:
        return 0;
    }
}

} // namespace

// A player thread stuck past the 10 s stop of the destructor goes on after
// the object is gone; when it ends it touches nothing of that memory.
TEST(FCCd, APlayerThreadOutlivingItsObjectLeavesItsMemoryAlone)
{
    MciCalls calls { hangingDrive };
    setMciCalls(&calls);
    g_cdRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Static storage keeps the bytes addressable after the destructor, so the check below can see
    // whether the thread wrote into them.
    alignas(FCCd) static unsigned char storage[sizeof(FCCd)];
    FCCd* cd = new (storage) FCCd;
    ASSERT_EQ(cd->play(2), 0u);
    HANDLE thread = nullptr;
    // A duplicate handle lets the test wait on the thread after the object and its own handle are
    // gone.
    ASSERT_TRUE(
        DuplicateHandle(GetCurrentProcess(), cd->thread.handle, GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0));
    // Runs while the thread is still blocked in MCI_PLAY, so the destructor waits out its limit
    // and returns with the thread alive.
    cd->~FCCd();
    // The 0xA5 pattern fills every byte, so any write by the ending thread would change at least
    // one.
    std::memset(storage, 0xA5, sizeof storage);
    SetEvent(g_cdRelease);
    ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0xA5; }));
    CloseHandle(thread);
    CloseHandle(g_cdRelease);
    setMciCalls(nullptr);
}
