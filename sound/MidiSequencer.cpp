/*
 * Plays a Standard MIDI File held in memory. load checks the header, finds the track chunks and
 * sets each track's read position; release frees them. start resets channels, clock and fade. Each
 * tick call advances the clock by m_tickPeriod ms, converts time to MIDI ticks by tempo and
 * division, and plays every event due on every track through playTrack and playEvent. Short
 * messages go through sendShort, which records channel state so resendChannels can replay it after
 * a loop; long ones go to MidiOutput. Channel, clock and track positions are saved at loopStartMs
 * and restored when a looping song ends. playToEnd uses ticksUntilDue and skipTicks to jump over
 * idle periods.
 */
#include "sound/MidiSequencer.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "foundation/Diagnostic.h"

namespace {

constexpr int32_t kDefaultTempo = 120;
constexpr uint32_t kStatusNoteOff = 0x80;
constexpr uint32_t kStatusNoteOn = 0x90;
constexpr uint32_t kStatusController = 0xB0;
constexpr uint32_t kStatusProgram = 0xC0;
constexpr uint32_t kStatusPressure = 0xD0;
constexpr uint32_t kStatusPitchBend = 0xE0;
constexpr uint32_t kControllerVolume = 7;

// MIDI files store their numbers big-endian.
uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t bigEndian16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

// Clamps to the int32 range, so clock and tick sums stop at the limits instead of wrapping.
int32_t saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Packs a short message word with status in the low byte, then data1, then data2;
// shortMessage(0xB2, 7, 100) gives 0x006407B2.
uint32_t shortMessage(uint32_t status, uint32_t data1, uint32_t data2)
{
    return status | data1 << 8 | data2 << 16;
}

// A variable-length number: 7 bits a byte, most significant first, the high
// bit saying that more follow. Standard MIDI Files use at most four bytes;
// a longer one, or one cut by the end of the track, is no number.
bool readNumber(const uint8_t* data, uint32_t end, uint32_t& position, uint32_t& value)
{
    // For example, bytes 0x81 0x00 read as 128, and position ends past both bytes.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (position >= end)
            return false;
        uint8_t byte = data[position++];
        value = value << 7 | (byte & 0x7Fu);
        if (!(byte & 0x80))
            return true;
    }
    // The fourth byte still had its high bit set.
    return false;
}

// Gives the label that logMeta prints for a meta event type; any unlisted type gets the default
// label.
const char* metaName(uint8_t type)
{
    switch (type) {
    case 0x01:
        return "\x94\x43\x88\xD3\x83\x65\x83\x4C\x83\x58\x83\x67\x3A\x20"; // 任意テキスト:
    case 0x02:
        return "\x92\x98\x8D\xEC\x8C\xA0\x95\x5C\x8E\xA6\x83\x65\x83\x4C\x83\x58\x83\x67\x3A\x20"; // 著作権表示テキスト:
    case 0x03:
        return "\x83\x67\x83\x89\x83\x62\x83\x4E\x96\xBC\x83\x65\x83\x4C\x83\x58\x83\x67\x3A\x20"; // トラック名テキスト:
    case 0x04:
        return "\x8A\x79\x8A\xED\x96\xBC\x83\x65\x83\x4C\x83\x58\x83\x67\x3A\x20"; // 楽器名テキスト:
    case 0x05:
        return "\x89\xCC\x8E\x8C\x83\x65\x83\x4C\x83\x58\x83\x67\x3A\x20"; // 歌詞テキスト:
    case 0x06:
        return "\x83\x7D\x81\x5B\x83\x4A\x81\x5B\x83\x65\x83\x4C\x83\x58\x83\x67\x3A\x20"; // マーカーテキスト:
    case 0x07:
        return "\x83\x4C\x83\x85\x81\x5B\x83\x7C\x83\x43\x83\x93\x83\x67\x3A\x20"; // キューポイント:
    case 0x20:
        return "\x83\x60\x83\x83\x83\x93\x83\x6C\x83\x8B\x83\x76\x83\x8A\x83\x74\x83\x42\x83\x4E\x83\x58\x3A"
               "\x20"; // チャンネルプリフィクス:
    case 0x2F:
        return "\x83\x67\x83\x89\x83\x62\x83\x4E\x8F\x49\x92\x5B"; // トラック終端
    case 0x51:
        return "\x83\x65\x83\x93\x83\x7C\x90\xDD\x92\xE8\x3A\x20"; // テンポ設定:
    case 0x54:
        return "SMTPE offset: ";
    case 0x58:
        return "\x94\x8F\x8E\x71\x83\x43\x83\x78\x83\x93\x83\x67\x3A\x20"; // 拍子イベント:
    case 0x59:
        return "\x92\xB2\x83\x43\x83\x78\x83\x93\x83\x67\x3A\x20"; // 調イベント:
    case 0x7F:
        return "\x83\x56\x81\x5B\x83\x50\x83\x93\x83\x54\x8C\xC5\x97\x4C\x83\x43\x83\x78\x83\x93\x83\x67\x3A"
               "\x20"; // シーケンサ固有イベント:
    default:
        return "\x93\xE4\x3A\x20"; // 謎:
    }
}

// The state word is shared with the command thread.
void setBits(uint32_t& state, uint32_t bits)
{
    // Atomic OR and AND keep bits set by the other thread at the same moment.
    __atomic_fetch_or(&state, bits, __ATOMIC_SEQ_CST);
}

void clearBits(uint32_t& state, uint32_t bits)
{
    __atomic_fetch_and(&state, ~bits, __ATOMIC_SEQ_CST);
}

// Eight uppercase hex digits, for the debug log.
std::string hex8(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

} // namespace

void FCMidiChannel::reset(int index)
{
    notes.clear();
    channel = static_cast<uint8_t>(index);
    volume = 100;
    // The pitch bend starts at its centre: data bytes 0x00 and 0x40 form the 14-bit value 0x2000.
    pitchBend = static_cast<int32_t>(shortMessage(kStatusPitchBend + index, 0x00, 0x40));
    // The program field holds the last program-change or channel-pressure message (see sendShort).
    // It starts as a zero-pressure message on this channel.
    program = static_cast<int32_t>(shortMessage(kStatusPressure + index, 0, 0));
    // kMidiNoMessage marks fields that resendChannels skips.
    unused = kMidiNoMessage;
    sustain = kMidiNoMessage;
    modulation = kMidiNoMessage;
    pan = kMidiNoMessage;
    expression = kMidiNoMessage;
}

MidiSequencer::MidiSequencer(FCMidiSong& song, FCMidiPosition& position, uint32_t tickPeriod, MidiOutput& output)
    : m_song(song)
    , m_position(position)
    , m_tickPeriod(tickPeriod)
    , m_output(output)
{
}

bool MidiSequencer::load(FCMidiSong& song, uint8_t* data, size_t size, FCMidi* owner)
{
    // The song owns data from here on, even when loading fails, so each failing path calls
    // release, which deletes it.
    release(song);
    song.data = data;
    // Offsets are 32-bit; the header needs 14 bytes.
    if (!data || size < 14 || size > UINT32_MAX || std::memcmp(data, "MThd", 4) != 0) {
        release(song);
        return false;
    }
    // The header length is read from the file rather than assumed, so the first chunk starts at 8
    // + headerLength; chunk type names are not checked. Offset 10 holds the track count and offset
    // 12 the division.
    uint64_t headerLength = bigEndian32(data + 4);
    uint32_t claimed = bigEndian16(data + 10);
    song.division = static_cast<int32_t>(bigEndian16(data + 12));

    // Only chunks the file holds become tracks: a header claiming more
    // tracks than that gets the ones there are.
    uint64_t first = 8 + headerLength;
    uint32_t count = 0;
    // The walk stops at the claimed count or when a chunk's 8-byte header would pass the file. For
    // example, with size 100, headerLength 6 and chunks of length 40 and 60, chunks start at 14
    // and 62; the third would start at 130, so count is 2.
    for (uint64_t chunk = first; count < claimed && chunk + 8 <= size; ++count)
        chunk += 8 + uint64_t(bigEndian32(data + chunk + 4));

    if (count > 0) {
        // The allocation returns null instead of throwing, so the song can be released before the
        // library's own exception is thrown.
        song.tracks = new (std::nothrow) FCMidiTrack[count];
        if (!song.tracks) {
            release(song);
            throw NotEnoughMemoryException("FCMidi - loadMidi", kNotEnoughMemoryText);
        }
    }
    song.trackCount = static_cast<int32_t>(count);
    uint64_t chunk = first;
    for (uint32_t i = 0; i < count; ++i) {
        FCMidiTrack& track = song.tracks[i];
        std::memset(&track, 0, sizeof track);
        uint64_t next = chunk + 8 + uint64_t(bigEndian32(data + chunk + 4));
        track.chunk = static_cast<uint32_t>(chunk);
        track.owner = owner;
        // A chunk longer than the file is cut to the file: the copy of its
        // length in the song's data says where the track's data ends.
        if (next > size) {
            // In the example, the chunk at 62 gets length 100 - 62 - 8 = 30, written back
            // big-endian so that trackEnd stops at the file's end.
            uint32_t length = static_cast<uint32_t>(size - chunk - 8);
            uint8_t* field = data + chunk + 4;
            field[0] = static_cast<uint8_t>(length >> 24);
            field[1] = static_cast<uint8_t>(length >> 16);
            field[2] = static_cast<uint8_t>(length >> 8);
            field[3] = static_cast<uint8_t>(length);
            next = size;
        }
        // Reading starts after the 8-byte chunk header; saved is the position a loop returns to
        // until tick saves a later one.
        track.current.position = track.current.start = track.chunk + 8;
        track.saved = track.current;
        chunk = next;
    }
    return true;
}

void MidiSequencer::release(FCMidiSong& song)
{
    // Each track's header buffer is freed before the track array.
    for (int32_t i = 0; i < song.trackCount; ++i)
        delete[] song.tracks[i].header.data;
    delete[] song.tracks;
    song.tracks = nullptr;
    song.trackCount = 0;
    delete[] song.data;
    song.data = nullptr;
}

void MidiSequencer::resetChannels()
{
    // All 16 channels are reset in both the live set and the saved set.
    for (int i = 0; i < 16; ++i) {
        m_position.channels[i].reset(i);
        m_position.savedChannels[i].reset(i);
    }
}

void MidiSequencer::start(int32_t mode, int32_t fadeMs)
{
    resetChannels();
    // The tempo starts at 120 beats per minute, and every clock and tick count starts at zero.
    m_position.clock = FCMidiClock { kDefaultTempo, 0, 0, 0, 0, 0 };
    m_song.loopSaved = 0;
    // A fade-in applies only in mode 4 with a nonzero fadeMs. tick adds fadeStep every fifth tick.
    // With a 10 ms period and 1000 ms fade, the step is 5, so volume goes from 0 to 100 in 20
    // steps of 50 ms.
    if (mode == 4 && fadeMs != 0) {
        m_song.fadeVolume = 0;
        m_song.fadeCounter = 0;
        m_song.fadeStep = std::max<int32_t>(1, static_cast<int32_t>(m_tickPeriod * 500) / fadeMs);
    } else {
        m_song.fadeVolume = 100;
    }
    // Until tick saves the loop point, a loop returns to this start state.
    std::copy(std::begin(m_position.channels), std::end(m_position.channels), m_position.savedChannels);
    m_position.savedClock = m_position.clock;
}

int32_t MidiSequencer::currentTick()
{
    FCMidiClock& clock = m_position.clock;
    // Ticks are ms since the last tempo change × beats per minute × division / 60000. At tempo 120
    // and division 480, 500 ms gives 480 ticks, one quarter note.
    int64_t ms = int64_t(clock.clockMs) - clock.lastTempoMs;
    int64_t product = 0;
    // A product past 64 bits lies far beyond any tick a track can reach.
    if (__builtin_mul_overflow(ms, int64_t(clock.tempo), &product)
        || __builtin_mul_overflow(product, int64_t(m_song.division), &product))
        clock.ticksSinceTempo = product < 0 ? INT32_MIN : INT32_MAX;
    else
        clock.ticksSinceTempo = saturate(product / 60000);
    // The total is the ticks counted before the last tempo change plus those since.
    return saturate(int64_t(clock.accumulatedTicks) + clock.ticksSinceTempo);
}

int32_t MidiSequencer::timerTick() const
{
    // A zero period gives 0 instead of dividing by zero.
    return m_tickPeriod ? m_position.clock.elapsedMs / static_cast<int32_t>(m_tickPeriod) : 0;
}

void MidiSequencer::setTempo(uint32_t microsecondsPerQuarter)
{
    // A tempo of no time per beat would divide by zero; it is ignored.
    if (microsecondsPerQuarter == 0)
        return;
    FCMidiClock& clock = m_position.clock;
    // 500000 µs per quarter gives 120. Folding the ticks so far into accumulatedTicks and
    // restarting the ms base keeps earlier ticks at the old tempo.
    clock.tempo = static_cast<int32_t>(60000000u / microsecondsPerQuarter);
    clock.accumulatedTicks = saturate(int64_t(clock.accumulatedTicks) + clock.ticksSinceTempo);
    clock.ticksSinceTempo = 0;
    clock.lastTempoMs = clock.clockMs;
}

MidiSequencer::TickResult MidiSequencer::tick()
{
    // While a loop restart is pending, time does not advance; resendChannels clears the bit.
    if (m_song.state & kMidiLoopRestart)
        return TickResult::Running;
    FCMidiClock& clock = m_position.clock;
    // elapsedMs feeds timerTick and the loop-start check, and clockMs is what currentTick converts
    // to ticks.
    clock.elapsedMs = saturate(int64_t(clock.elapsedMs) + m_tickPeriod);
    clock.clockMs = saturate(int64_t(clock.clockMs) + m_tickPeriod);
    int32_t now = currentTick();

    if (m_song.fadeStep != 0) {
        bool fadedOut = false;
        // The fade moves only every fifth tick, and each move resends all channel volumes with the
        // new scaling.
        if (++m_song.fadeCounter % 5 == 0) {
            m_song.fadeVolume += m_song.fadeStep;
            if (m_song.fadeVolume <= 0) {
                m_song.fadeVolume = 0;
                m_song.fadeStep = 0;
                fadedOut = true;
            } else if (m_song.fadeVolume >= 100) {
                m_song.fadeVolume = 100;
                m_song.fadeStep = 0;
            }
            resendVolumes();
        }
        // Only a fade-out ends the song: a fade-in starts from silence.
        if (fadedOut) {
            setBits(m_song.state, kMidiStopping);
            return TickResult::Stop;
        }
    }

    // The snapshot is taken once, on the first tick whose elapsedMs reaches loopStartMs, before
    // any track plays that tick. Each track's position is saved just before the track plays.
    bool saveLoop = !m_song.loopSaved && clock.elapsedMs >= m_song.loopStartMs;
    if (saveLoop) {
        std::copy(std::begin(m_position.channels), std::end(m_position.channels), m_position.savedChannels);
        m_position.savedClock = clock;
        m_song.loopSaved = 1;
    }
    bool running = false;
    for (int32_t i = 0; i < m_song.trackCount; ++i) {
        FCMidiTrack& track = m_song.tracks[i];
        if (saveLoop)
            track.saved = track.current;
        // The |= always calls playTrack, so each track plays even after another reported running.
        running |= playTrack(track, now);
    }
    if (running)
        return TickResult::Running;

    // Every track has ended. A looping song restores the saved state and sets kMidiLoopRestart,
    // which holds tick until resendChannels restores the device.
    if (m_song.state & kMidiLoop) {
        std::copy(std::begin(m_position.savedChannels), std::end(m_position.savedChannels), m_position.channels);
        m_position.clock = m_position.savedClock;
        m_song.fadeVolume = 100;
        for (int32_t i = 0; i < m_song.trackCount; ++i)
            m_song.tracks[i].current = m_song.tracks[i].saved;
        setBits(m_song.state, kMidiLoopRestart);
        return TickResult::Loop;
    }
    setBits(m_song.state, kMidiStopping);
    return TickResult::Stop;
}

uint32_t MidiSequencer::trackEnd(const FCMidiTrack& track) const
{
    // The end comes from the chunk's length field, which load may have rewritten to fit the file.
    return track.chunk + 8 + bigEndian32(m_song.data + track.chunk + 4);
}

bool MidiSequencer::playTrack(FCMidiTrack& track, int32_t now)
{
    FCMidiTrackCondition& at = track.current;
    while (!at.ended) {
        // The mark lets an event that is not yet due, or not accepted, be read again whole on a
        // later tick, delta included.
        uint32_t mark = at.position;
        uint32_t delta = 0;
        // A track that runs out of data without its end event ends there.
        if (!readNumber(m_song.data, trackEnd(track), at.position, delta)) {
            at.ended = 1;
            break;
        }
        // An event is due once track time plus its delta reaches now; at.time advances only after
        // the event plays.
        if (int64_t(at.time) + delta > now) {
            at.position = mark;
            return true;
        }
        // Retry means the output took no long message yet; the track stays running and retries
        // next tick.
        if (playEvent(track) == EventResult::Retry) {
            at.position = mark;
            return true;
        }
        at.time = saturate(int64_t(at.time) + delta);
    }
    return false;
}

MidiSequencer::EventResult MidiSequencer::playEvent(FCMidiTrack& track)
{
    FCMidiTrackCondition& at = track.current;
    const uint8_t* data = m_song.data;
    uint32_t end = trackEnd(track);
    // Every event either completes within the track or ends it.
    auto cut = [&at]() {
        at.ended = 1;
        return EventResult::Done;
    };
    // A truncated event ends the track instead of reading past its chunk.
    if (at.position >= end)
        return cut();

    uint32_t status = data[at.position];
    if (status < 0x80) {
        // Running status: the byte is the first data byte.
        status = at.runningStatus;
        if (status < 0x80) {
            // No status to run on: the byte goes out as it is, and sendShort
            // reports it.
            sendShort(data[at.position++]);
            return EventResult::Done;
        }
    } else {
        ++at.position;
    }

    if (status < 0xF0) {
        uint32_t high = status & 0xF0;
        // Program change and channel pressure carry one data byte; the other channel messages
        // carry two.
        uint32_t count = (high == kStatusProgram || high == kStatusPressure) ? 1 : 2;
        if (end - at.position < count)
            return cut();
        uint32_t data1 = data[at.position];
        uint32_t data2 = count == 2 ? data[at.position + 1] : 0;
        at.position += count;
        // Only channel messages set the running status.
        at.runningStatus = static_cast<uint8_t>(status);
        sendShort(shortMessage(status, data1, data2));
        return EventResult::Done;
    }

    switch (status) {
    case 0xF0:
    case 0xF7: {
        uint32_t length = 0;
        uint32_t position = at.position;
        // A local position is used so a Retry leaves at.position on the event and it is read
        // again.
        if (!readNumber(data, end, position, length) || end - position < length)
            return cut();
        // A 0xF0 event passes 0xF0 as its lead byte, and a 0xF7 event passes -1.
        uint32_t result = m_output.sendLongMessage(track, status == 0xF0 ? 0xF0 : -1, data + position, length);
        if (result == kMidiNotReady)
            return EventResult::Retry;
        at.position = position + length;
        return EventResult::Done;
    }
    case 0xF1:
    case 0xF3:
    case 0xF2: {
        // 0xF2 carries two data bytes; 0xF1 and 0xF3 carry one.
        uint32_t count = status == 0xF2 ? 2 : 1;
        if (end - at.position < count)
            return cut();
        uint32_t data1 = data[at.position];
        uint32_t data2 = count == 2 ? data[at.position + 1] : 0;
        at.position += count;
        sendShort(shortMessage(status, data1, data2));
        return EventResult::Done;
    }
    case 0xF6:
        sendShort(status);
        return EventResult::Done;
    case 0xFF: {
        uint32_t length = 0;
        if (end - at.position < 1)
            return cut();
        uint8_t type = data[at.position++];
        if (!readNumber(data, end, at.position, length) || end - at.position < length)
            return cut();
        const uint8_t* bytes = data + at.position;
        at.position += length;
        // A tempo event carries microseconds per quarter in three big-endian bytes; shorter ones
        // only get logged.
        if (type == 0x51 && length >= 3)
            setTempo(uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2]);
        if (m_output.wantsDebugOutput())
            logMeta(type, bytes, length);
        if (type == 0x2F)
            at.ended = 1;
        return EventResult::Done;
    }
    default:
        // 0xF4, 0xF5, 0xF8 to 0xFE carry nothing and are ignored.
        return EventResult::Done;
    }
}

void MidiSequencer::logMeta(uint8_t type, const uint8_t* bytes, uint32_t length)
{
    char head[64];
    std::snprintf(head, sizeof head, "meta event: code = 0x%02X: ", type);
    std::string line = head;
    line += metaName(type);
    char number[16];
    // The length is printed at least two characters wide.
    std::snprintf(number, sizeof number, "%2" PRIu32, length);
    line += number;
    // Text types 1 to 7 are appended as raw bytes, and a tempo event shows the tempo just set. An
    // end event adds nothing more, and every other type lists its bytes in hex.
    if (type >= 0x01 && type <= 0x07) {
        line += ": ";
        line.append(reinterpret_cast<const char*>(bytes), length);
    } else if (type == 0x51) {
        std::snprintf(number, sizeof number, ": %" PRId32, m_position.clock.tempo);
        line += number;
    } else if (type != 0x2F) {
        line += ": ";
        for (uint32_t i = 0; i < length; ++i) {
            std::snprintf(number, sizeof number, "0x%02X ", bytes[i]);
            line += number;
        }
    }
    line += "\n";
    m_output.debugOutput(line.c_str());
}

void MidiSequencer::sendShort(uint32_t message)
{
    // Every path after a successful enterSend calls leaveSend once.
    if (!m_output.enterSend())
        return;
    uint32_t status = message & 0xFF;
    // A status byte below 0x80 is logged and not sent.
    if (status < 0x80) {
        if (m_output.wantsDebugOutput())
            m_output.debugOutput(("scan error!: code = 0x" + hex8(message) + "\n").c_str());
        m_output.leaveSend();
        return;
    }
    uint32_t data1 = message >> 8 & 0xFF;
    uint32_t data2 = message >> 16 & 0xFF;
    if (status < 0xF0) {
        // Channel state is recorded before sending so resendChannels can replay it.
        FCMidiChannel& channel = m_position.channels[status & 0x0F];
        int32_t whole = static_cast<int32_t>(message);
        switch (status & 0xF0) {
        case kStatusNoteOn:
            // A note-on with velocity 0 counts as a note-off.
            if (data2 > 0) {
                channel.notes.set(static_cast<int>(data1 & 0x7F));
                break;
            }
            [[fallthrough]];
        case kStatusNoteOff:
            channel.notes.reset(static_cast<int>(data1 & 0x7F));
            break;
        case kStatusController:
            switch (data1) {
            case 1:
                channel.modulation = whole;
                break;
            case 10:
                channel.pan = whole;
                break;
            case 11:
                channel.expression = whole;
                break;
            case 64:
                channel.sustain = whole;
                break;
            case kControllerVolume: {
                channel.volume = static_cast<uint8_t>(data2);
                // The stored volume stays unscaled, but the one sent is fade × master × volume /
                // 10000, clamped to 127. With fade 50, master 80 and volume 100, 40 is sent.
                int64_t scaled = int64_t(m_song.fadeVolume) * m_song.masterVolume * channel.volume / 10000;
                uint32_t sent = static_cast<uint32_t>(std::clamp<int64_t>(scaled, 0, 127));
                message = (message & 0xFFFF) | sent << 16;
                break;
            }
            case 120:
                channel.notes.clear();
                break;
            default:
                break;
            }
            break;
        case kStatusProgram:
        case kStatusPressure:
            channel.program = whole;
            break;
        case kStatusPitchBend:
            channel.pitchBend = whole;
            break;
        default:
            break;
        }
    }
    // The message is stamped with the timer tick count.
    uint32_t error = m_output.sendShortMessage(message, timerTick());
    if (error != 0 && m_output.wantsDebugOutput())
        m_output.debugOutput(
            ("short message error: error = 0x" + hex8(error) + "code: 0x" + hex8(message) + "\n").c_str());
    m_output.leaveSend();
}

void MidiSequencer::silenceNotes()
{
    for (int c = 0; c < 16; ++c) {
        FCMidiChannel& channel = m_position.channels[c];
        for (int note = 0; note < 128; ++note)
            if (channel.notes.test(note))
                sendShort(shortMessage(kStatusNoteOn + c, static_cast<uint32_t>(note), 0));
    }
}

bool MidiSequencer::beginFadeOut(int32_t mode, int32_t fadeMs)
{
    // A fade-out needs mode 5, a nonzero fadeMs and a fade volume above zero. The step is the
    // negative of the fade-in step and at most -1, so 10 ms and 1000 ms give -5.
    if (fadeMs == 0 || m_song.fadeVolume == 0 || mode != 5)
        return false;
    m_song.fadeCounter = 0;
    m_song.fadeStep = std::min<int32_t>(-1, -(static_cast<int32_t>(m_tickPeriod * 500) / fadeMs));
    return true;
}

void MidiSequencer::endFade()
{
    m_song.fadeVolume = 100;
    m_song.fadeStep = 0;
}

void MidiSequencer::resendVolumes()
{
    // Sending through sendShort applies the current fade and master scaling to each stored volume.
    for (uint32_t c = 0; c < 16; ++c)
        sendShort(shortMessage(kStatusController + c, kControllerVolume, m_position.channels[c].volume));
}

void MidiSequencer::resendChannels()
{
    for (uint32_t c = 0; c < 16; ++c) {
        // Copied first: each send stores into the channel again.
        FCMidiChannel channel = m_position.channels[c];
        sendShort(shortMessage(kStatusController + c, kControllerVolume, channel.volume));
        for (int32_t message : { channel.pitchBend, channel.program, channel.sustain, channel.modulation, channel.pan,
                 channel.expression })
            if (message != kMidiNoMessage)
                sendShort(static_cast<uint32_t>(message));
    }
    // Clearing the restart bit lets tick advance again after a loop.
    clearBits(m_song.state, kMidiLoopRestart);
}

void MidiSequencer::setMasterVolume(int32_t volume)
{
    // The volume is clamped to 0 to 100, then applied at once.
    m_song.masterVolume = std::clamp<int32_t>(volume, 0, 100);
    resendVolumes();
}

int64_t MidiSequencer::ticksUntilDue()
{
    // Returns 1 when the very next tick must run: while fading, before the loop point is saved, or
    // while a restart is pending. Returns -1 when the due time cannot be reached in int32 ms.
    if (m_song.fadeStep != 0 || !m_song.loopSaved || (m_song.state & kMidiLoopRestart))
        return 1;
    int64_t next = INT64_MAX;
    for (int32_t i = 0; i < m_song.trackCount; ++i) {
        const FCMidiTrack& track = m_song.tracks[i];
        if (track.current.ended)
            continue;
        uint32_t position = track.current.position;
        uint32_t delta = 0;
        // A track that cannot read on ends at the next tick.
        if (!readNumber(m_song.data, trackEnd(track), position, delta))
            return 1;
        // next becomes the earliest tick at which any track has an event due.
        next = std::min(next, int64_t(track.current.time) + delta);
    }
    // Every track has ended: the next tick ends the song.
    if (next == INT64_MAX)
        return 1;
    const FCMidiClock& clock = m_position.clock;
    int64_t need = next - clock.accumulatedTicks;
    // The event is already due.
    if (need <= int64_t(clock.ticksSinceTempo))
        return 1;
    if (next > INT32_MAX)
        return -1;
    int64_t rate = int64_t(clock.tempo) * m_song.division;
    if (rate <= 0)
        return -1;
    // The first clock ms with (ms - lastTempoMs) * rate >= need * 60000.
    int64_t ms = clock.lastTempoMs + (need * 60000 + rate - 1) / rate;
    if (ms > INT32_MAX)
        return -1;
    int64_t period = m_tickPeriod;
    // The ms are rounded up to whole timer periods, with at least 1.
    return std::max<int64_t>(1, (ms - clock.clockMs + period - 1) / period);
}

void MidiSequencer::skipTicks(int64_t count)
{
    if (count <= 0)
        return;
    FCMidiClock& clock = m_position.clock;
    // Skipped ticks only move the clock and play nothing.
    int64_t ms = count * m_tickPeriod;
    clock.elapsedMs = saturate(clock.elapsedMs + ms);
    clock.clockMs = saturate(clock.clockMs + ms);
}

bool MidiSequencer::playToEnd()
{
    // Each tick plays at least one event or ends a track, so this ends.
    for (;;) {
        int64_t ticks = ticksUntilDue();
        if (ticks < 0) {
            // The due time cannot be reached; sounding notes are turned off and false is returned.
            silenceNotes();
            return false;
        }
        // ticksUntilDue counts through the due tick, so the last of those ticks is left for tick
        // to play.
        skipTicks(ticks - 1);
        // One pass: a looping song ends at its loop.
        if (tick() != TickResult::Running)
            break;
    }
    silenceNotes();
    return true;
}
