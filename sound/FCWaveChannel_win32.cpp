/*
 * Each channel decodes one sound into fixed-size blocks that the device's mixer adds into its
 * output. Blocks move between two queues: decodeAhead and decode fill blocks from freeBlocks
 * through decodeOne and move them to readyBlocks, and mixBlock takes the front ready block, mixes
 * it and returns it to freeBlocks. load (through play) sets up the decoder, effects and the number
 * of blocks; activate, stop, fade, delayStart and onTimer then drive the flags and the channel's
 * thread timer. The lock member guards the queues, gains, position and decoder against the mixing
 * thread, and history keeps copies of recent blocks that applyEffects feeds to the echo.
 */
#include <windows.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "foundation/Diagnostic.h"
#include "foundation/UxMessageBox.h"
#include "sound/FCWaveChannel.h"
#include "sound/FCWaveDecoder.h"
#include "sound/FCWaveNotify.h"
#include "sound/FrameShiftDecoder.h"
#include "sound/UxFFT.h"
#include "sound/WaveMixer.h"

namespace {

// Style of the box play shows when a sound cannot be loaded.
constexpr unsigned kBoxStyle = UxMessageBox::kOk | UxMessageBox::kTaskModal | UxMessageBox::kSetForeground;
// 指定されたファイル\n
const char kFileText[] = "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83t\x83@\x83\x43\x83\x8B\n";
//  は、\n存在しないか壊れています。無視して処理を継続します。
const char kMissingText[]
    = " \x82\xCD\x81\x41\n\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x82\xA9\x89\xF3\x82\xEA\x82\xC4"
      "\x82\xA2\x82\xDC\x82\xB7\x81\x42\x96\xB3\x8E\x8B\x82\xB5\x82\xC4\x8F\x88\x97\x9D\x82\xF0"
      "\x8Cp\x91\xB1\x82\xB5\x82\xDC\x82\xB7\x81\x42";
//  は、\n再生できないフォーマットです。無視して処理を継続します。
const char kUnknownText[]
    = " \x82\xCD\x81\x41\n\x8D\xC4\x90\xB6\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x83t\x83H\x81[\x83}\x83"
      "\x62\x83g\x82\xC5\x82\xB7\x81\x42\x96\xB3\x8E\x8B\x82\xB5\x82\xC4\x8F\x88\x97\x9D\x82\xF0"
      "\x8Cp\x91\xB1\x82\xB5\x82\xDC\x82\xB7\x81\x42";

// Decoders that write 2048 frames a call whatever the block holds.
bool decodesFixedBlocks(FCWaveDecoder* decoder)
{
    int32_t type = decoder->getType();
    // skipBytes uses this test to choose between shifting frames and discarding whole seconds of
    // output.
    return type == FCWaveDecoder::kPcm || type == FCWaveDecoder::kAdpcm || type == FCWaveDecoder::kV;
}

// Zeroes the whole capacity and marks the block full and silent, so a cleared block mixes as
// silence of full length; used for new blocks and to blank the history on each load.
void clearBlock(SoundBlock* block)
{
    std::memset(block->data, 0, size_t(block->capacity));
    block->used = block->capacity;
    block->flags = SoundBlock::kSilent;
}

// A cleared block of `bytes` bytes; null when memory is short.
SoundBlock* newBlock(int32_t bytes, int32_t channel)
{
    // nothrow allocation makes a shortage come back as null; each caller turns that into
    // NotEnoughMemoryException or gives up quietly.
    SoundBlock* block = new (std::nothrow) SoundBlock {};
    if (!block)
        return nullptr;
    // The byte count is rounded up to whole int16 samples: 4097 bytes gives 2049 samples, so
    // `capacity` bytes always fit in `data`.
    block->data = new (std::nothrow) int16_t[size_t(bytes + 1) / 2];
    if (!block->data) {
        delete block;
        return nullptr;
    }
    block->capacity = bytes;
    block->channel = channel;
    clearBlock(block);
    return block;
}

// Accepts null, so callers pass the result of a failed newBlock straight in.
void deleteBlock(SoundBlock* block)
{
    if (block) {
        delete[] block->data;
        delete block;
    }
}

// Frees every block and leaves the queue empty.
void deleteAll(FCBlockQueue& blocks)
{
    while (!blocks.empty())
        deleteBlock(blocks.pop_front());
}

// Appends a block to a queue, or frees it when the queue cannot grow.
void queueOrDelete(FCBlockQueue& blocks, SoundBlock* block)
{
    // push_back reports false when the queue cannot grow; the block is freed rather than left
    // without an owner.
    if (!blocks.push_back(block))
        deleteBlock(block);
}

// A thread timer's period for a number of seconds, kept within what SetTimer
// takes (a count above 4,294,967 would wrap).
UINT timerMs(uint32_t seconds)
{
    // Seconds at or above the quotient give USER_TIMER_MAXIMUM; below it the product cannot wrap,
    // so 10 seconds gives 10000 ms.
    return seconds >= USER_TIMER_MAXIMUM / 1000 ? USER_TIMER_MAXIMUM : UINT(seconds) * 1000;
}

} // namespace

// A new channel is flagged kLoaded, has no decoder, unity gains and a read-ahead of 20 tenths; the
// history blocks and the analyser are made here and kept until destruction, while the play queues
// are built again by each load.
FCWaveChannel::FCWaveChannel()
    : index(-1)
    , flags(kLoaded)
    , count(0)
    , decoder(nullptr)
    , bufferTenths(20)
    , timerId(0)
    , gainL(wavemixer::kUnity)
    , gainR(wavemixer::kUnity)
    , fadeFromL(0)
    , fadeFromR(0)
    , fadeToL(0)
    , fadeToR(0)
    , fadeSteps(0)
    , fadeStep(0)
    , loopStart(0)
    , userValue(0)
    , echoDelay(0)
    , echoLevel(0)
    , echoRepeats(0)
    , analyser(nullptr)
    , filterValue1(0)
    , filterValue2(0)
    , notifyA(nullptr)
    , notifyAValue(0)
    , notifyB(nullptr)
    , notifyBValue(0)
    , callback(nullptr)
    , position(0)
{
    // fade resets idleEvent for the length of a fade; its last step, load, activate and stop set
    // it again.
    idleEvent.create(1, 1);
    try {
        // Each history slot is a full-size cleared block with channel -1; any failure, here or in
        // the analyser below, frees the slots made so far in the catch and rethrows.
        for (int32_t i = 0; i < kHistoryBlocks; ++i) {
            SoundBlock* block = newBlock(SoundBlock::kBytes, -1);
            if (!block)
                throw NotEnoughMemoryException("FCWaveChannel - FCWaveChannel()", kNotEnoughMemoryText);
            if (!history.push_back(block)) {
                deleteBlock(block);
                throw NotEnoughMemoryException("FCWaveChannel - FCWaveChannel()", kNotEnoughMemoryText);
            }
        }
        analyser = new UxFFT;
        // The FFT is sized to one block's frames, because applyEffects hands it whole blocks.
        analyser->setSize(SoundBlock::kFrames);
    } catch (...) {
        deleteAll(history);
        throw;
    }
}

FCWaveChannel::~FCWaveChannel()
{
    // unload frees the decoder and both play queues under the lock; the analyser and history go
    // after it.
    unload();
    delete analyser;
    deleteAll(history);
}

// The callback runs after the delete, with `decoder` already null, so a handler that calls back
// into the channel finds no decoder.
void FCWaveChannel::releaseDecoder()
{
    if (!decoder)
        return;
    delete decoder;
    decoder = nullptr;
    if (callback)
        callback(index, kDecoderReleased, position, flags);
}

// Decoded blocks that were never mixed go back to the free queue, so they do not play ahead of the
// next sound; a block the free queue cannot take is freed.
void FCWaveChannel::recycleReady()
{
    while (!readyBlocks.empty())
        queueOrDelete(freeBlocks, readyBlocks.pop_front());
}

// Only nulls the pointers and abandons the queues, without freeing them, so a later unload or
// destructor does not delete a decoder, analyser or block that a still-running sound thread may
// use.
void FCWaveChannel::abandon()
{
    decoder = nullptr;
    analyser = nullptr;
    freeBlocks.abandon();
    readyBlocks.abandon();
    history.abandon();
}

// The history is kept; only the decoder and the play queues go.
void FCWaveChannel::unload()
{
    FCLock hold(&lock);
    releaseDecoder();
    deleteAll(freeBlocks);
    deleteAll(readyBlocks);
}

void FCWaveChannel::killTimer()
{
    // A thread timer dies only on the thread that made it; one left behind
    // elsewhere is no longer anyone's id and the sound thread drops it.
    if (timerId)
        KillTimer(nullptr, timerId);
    timerId = 0;
}

void FCWaveChannel::play(int32_t newIndex, const char* source, uint32_t newFlags, uint32_t newCount, int32_t type,
    int32_t tenths, int32_t decoderArgument, const ChannelOptions* options, int32_t scrambleSkip,
    uint32_t scrambleWords, uint32_t scrambleKey, int32_t startOffset, int32_t newLoopStart, int32_t newUserValue)
{
    // The box is shown once the lock is free: the mixer takes this lock.
    std::string problem = load(newIndex, source, newFlags, newCount, type, tenths, decoderArgument, options,
        scrambleSkip, scrambleWords, scrambleKey, startOffset, newLoopStart, newUserValue);
    // An empty result means the sound loaded; otherwise the text names the file and the reason.
    if (!problem.empty())
        UxMessageBox::show(nullptr, problem.c_str(), "FCString class", kBoxStyle);
}

// Resets the per-sound state under the lock, then opens the decoder and builds the queues. An
// unknown or unreadable file comes back as message text and is not thrown, but a shortage of
// blocks throws NotEnoughMemoryException.
std::string FCWaveChannel::load(int32_t newIndex, const char* source, uint32_t newFlags, uint32_t newCount,
    int32_t type, int32_t tenths, int32_t decoderArgument, const ChannelOptions* options, int32_t scrambleSkip,
    uint32_t scrambleWords, uint32_t scrambleKey, int32_t startOffset, int32_t newLoopStart, int32_t newUserValue)
{
    FCLock hold(&lock);
    idleEvent.set();
    count = newCount;
    flags = newFlags | kLoaded;
    index = newIndex;
    // The old id is forgotten, not killed: onTimer no longer matches it, and the sound thread
    // kills a timer no channel takes.
    timerId = 0;
    notifyA = nullptr;
    notifyAValue = 0;
    notifyB = nullptr;
    notifyBValue = 0;
    // The read-ahead is kept to a sane length whatever the caller asks.
    bufferTenths = tenths < 0 ? 0 : tenths > kMaxBufferTenths ? kMaxBufferTenths : tenths;
    userValue = newUserValue;
    gainL = gainR = wavemixer::kUnity;
    // The position starts at the loop start, and this is the value the callback and mixBlock carry
    // on from.
    position = loopStart = newLoopStart;

    // The history is blanked so that the echo of the previous sound does not sound under the new
    // one.
    for (uint32_t i = 0; i < history.size(); ++i)
        clearBlock(history[i]);
    echoDelay = echoLevel = echoRepeats = filterValue1 = filterValue2 = 0;
    if (options) {
        // With options the effect flags are rebuilt from the mask alone; without options the
        // caller's flags stay as given while all effect values are zero.
        flags &= ~uint32_t(kEcho | kFilter1 | kFilter2);
        if (options->mask & ChannelOptions::kEcho) {
            echoDelay = options->values[0];
            echoLevel = options->values[1];
            echoRepeats = options->values[2];
            // Taps past the kept history cannot sound: keep to those that can.
            int32_t within = wavemixer::echoRepeatsWithinHistory(echoDelay);
            if (echoRepeats > within)
                echoRepeats = within;
            // Echo is switched on only with a non-negative delay and repeat count and a positive
            // level.
            if (echoDelay >= 0 && echoRepeats >= 0 && echoLevel > 0)
                flags |= kEcho;
        }
        if (options->mask & ChannelOptions::kFilter1) {
            filterValue1 = options->values[3];
            flags |= kFilter1;
        }
        if (options->mask & ChannelOptions::kFilter2) {
            filterValue2 = options->values[4];
            flags |= kFilter2;
        }
    }

    releaseDecoder();
    // A type of -1 asks for detection from the source; a null source is treated as an empty name
    // here and at open.
    int32_t kind = type == -1 ? detectType(source ? source : "") : type;
    // The decoder was already released, so after this early return the channel has no decoder and
    // activate refuses to start it.
    if (kind == FCWaveDecoder::kUnknown || kind == FCWaveDecoder::kUnreadable) {
        std::string text = kFileText;
        text += source ? source : "";
        text += kind == FCWaveDecoder::kUnreadable ? kMissingText : kUnknownText;
        return text;
    }
    // createWaveDecoder may give null; the queues are still built, but activate will not start a
    // channel without a decoder.
    decoder = createWaveDecoder(kind);
    if (decoder) {
        // The scramble settings are set before open, which reads the source with them.
        decoder->scrambleSkip = scrambleSkip;
        decoder->scrambleWords = scrambleWords;
        decoder->scrambleKey = scrambleKey;
        decoder->open(source ? source : "", decoderArgument);
        if (callback)
            callback(index, kDecoderOpened, position, flags);
    }

    if (flags & kPreload) {
        // The previous sound's blocks must not play ahead of this one.
        recycleReady();
        decode();
    } else {
        recycleReady();
        // One block more than the read-ahead holds in whole blocks, so 0 tenths still gives one
        // block; extra blocks are freed and missing ones made.
        size_t wanted = size_t(bufferTenths) * kTenthBytes / SoundBlock::kBytes + 1;
        while (freeBlocks.size() > wanted)
            deleteBlock(freeBlocks.pop_back());
        while (freeBlocks.size() < wanted) {
            SoundBlock* block = newBlock(SoundBlock::kBytes, index);
            // Either the allocation or the push may fail; deleteBlock takes the null block as
            // well.
            if (!block || !freeBlocks.push_back(block)) {
                deleteBlock(block);
                throw NotEnoughMemoryException("FCWaveChannel - play()", kNotEnoughMemoryText);
            }
        }
    }
    // Either queue may come to hold every block: moving blocks between them
    // while the sound plays never allocates.
    uint32_t blocks = freeBlocks.size() + readyBlocks.size();
    if (!freeBlocks.reserve(blocks) || !readyBlocks.reserve(blocks))
        throw NotEnoughMemoryException("FCWaveChannel - play()", kNotEnoughMemoryText);
    // The skip comes before the first decode ahead, so the first queued block already starts at
    // the offset.
    if (startOffset > 0)
        skipBytes(startOffset);
    // Interval channels decode only when their timer fires, and a preload has already decoded the
    // whole sound.
    if (!(flags & (kInterval | kPreload)))
        decodeAhead(UINT_MAX);
    return {};
}

// Answers 0 when the channel is already active or has no decoder, 1 when it plays at once, and for
// an interval sound -(count % 10 + 1): a count of 23 gives -4, which the device turns into a delay
// start of 4 seconds.
int32_t FCWaveChannel::activate()
{
    FCLock hold(&lock);
    if ((flags & kActive) || !decoder)
        return 0;
    decoder->startHook();
    idleEvent.set();
    // The five high flag bits (0xF8000000) are cleared before kActive is set, and kWaiting among
    // the flags set later for an interval.
    flags = (flags & ~0xF8000000u) | kActive;
    if (!(flags & kInterval))
        return 1;
    flags |= kWaiting;
    return -int32_t(count % 10 + 1);
}

// Only interval channels take a delayed start; a timer already running is replaced, and negative
// seconds become 0.
void FCWaveChannel::delayStart(int32_t seconds)
{
    if (!(flags & kInterval))
        return;
    if (timerId)
        KillTimer(nullptr, timerId);
    timerId = uint32_t(SetTimer(nullptr, 0, timerMs(uint32_t(seconds < 0 ? 0 : seconds)), nullptr));
}

// Clears end of data and decodes again from the start; a preloaded channel keeps no blocks
// afterwards because recycleReady returns them all to the free queue.
void FCWaveChannel::rewind()
{
    FCLock hold(&lock);
    if (!decoder)
        return;
    flags &= ~uint32_t(kEndOfData);
    position = 0;
    decoder->rewind();
    recycleReady();
    if (!(flags & kPreload))
        decodeAhead(UINT_MAX);
}

// byRequest tells notifyA whether a caller stopped the sound or it ran out; both notifications run
// after the lock is released.
void FCWaveChannel::stop(bool byRequest)
{
    {
        FCLock hold(&lock);
        if (!decoder || !(flags & kActive))
            return;
        flags &= ~uint32_t(kActive);
        killTimer();
        idleEvent.set();
        decoder->stopHook();
    }
    if (notifyA)
        notifyA->onStopped(byRequest);
    if (notifyB)
        notifyB->onFinished(notifyBValue);
}

// Answers kMixed after mixing one ready block, kSkipped when nothing was mixed but the channel
// goes on, and kEnded when a non-interval sound has no block ready; the device's fill stops and
// unlists the channel on kEnded.
int32_t FCWaveChannel::mixBlock(int32_t* accumulator)
{
    // Any flags value at or above kSkipMix skips the channel; this first test avoids taking the
    // lock at all.
    if (flags >= kSkipMix)
        return kSkipped;
    FCLock hold(&lock);
    // A play may have loaded another sound since the test above.
    if (flags >= kSkipMix)
        return kSkipped;
    int32_t answer;
    if (!readyBlocks.empty()) {
        SoundBlock* block = readyBlocks.pop_front();
        // addBlock answers false when the block added nothing, which notifyA hears as a silent
        // block.
        bool added = wavemixer::addBlock(accumulator, *block, gainL, gainR);
        if (notifyA) {
            if (added)
                notifyA->onBlockMixed(notifyAValue);
            else
                notifyA->onBlockSilent(notifyAValue);
        }
        // The position runs on past 2^31 (about 13.5 hours) by wrapping.
        position = int32_t(uint32_t(position) + uint32_t(SoundBlock::kFrames));
        // The block goes back marked silent so that a later mix of it, before it is decoded again,
        // adds nothing.
        block->flags |= SoundBlock::kSilent;
        queueOrDelete(freeBlocks, block);
        answer = kMixed;
    } else {
        // kWaiting stops decodeAhead until onTimer or activate clears it.
        flags |= kWaiting;
        // An interval channel re-arms its timer for count seconds and stays listed; onTimer then
        // rewinds it and plays it again.
        if (flags & kInterval) {
            if (timerId)
                KillTimer(nullptr, timerId);
            timerId = uint32_t(SetTimer(nullptr, 0, timerMs(count), nullptr));
            answer = kSkipped;
        } else {
            answer = kEnded;
        }
    }
    if (callback)
        callback(index, kMixAttempt, position, flags);
    return answer;
}

// kEndOfData and kWaiting are tested before the lock is taken; decodeAhead(8) from onTimer and
// UINT_MAX from load, rewind and the idle loop set how many blocks one call may fill.
void FCWaveChannel::decodeAhead(uint32_t maximum)
{
    // A channel waiting for its interval start decodes nothing: its timer
    // rewinds it, and an interval of 0 must not turn into a loop (and its
    // timer into a fade step) before the sound has played once.
    if (flags & (kEndOfData | kWaiting))
        return;
    FCLock hold(&lock);
    for (uint32_t i = 0; i < maximum && !freeBlocks.empty(); ++i) {
        SoundBlock* block = freeBlocks.front();
        // A block is taken off the free queue only after it was filled, so a failing decode leaves
        // it free for the next call.
        if (!decodeOne(block))
            break;
        freeBlocks.pop_front();
        queueOrDelete(readyBlocks, block);
    }
}

// At the end of data an interval with a count of 0 turns into a loop; a loop restarts through
// loopRestart, and any filled block then gets the effects.
bool FCWaveChannel::decodeOne(SoundBlock* block)
{
    if (!decoder || (flags & kEndOfData))
        return false;
    bool filled = decoder->decode(block);
    if (!filled) {
        flags |= kEndOfData;
        if ((flags & kInterval) && count == 0)
            flags = (flags & ~uint32_t(kInterval)) | kLoop;
        if ((flags & kLoop) && loopRestart(block)) {
            flags &= ~uint32_t(kEndOfData);
            filled = true;
        }
    }
    if (filled && (flags & kEffects))
        applyEffects(block);
    return filled;
}

// Rewinds to the start or to loopStart and fills the block again; a count of 0 loops without end,
// and a count of 3 clears kLoop when the third restart brings it to 0.
bool FCWaveChannel::loopRestart(SoundBlock* block)
{
    decoder->rewind();
    position = 0;
    if (loopStart > 0) {
        flags &= ~uint32_t(kEndOfData);
        // skipBytes returns at once while kEndOfData is set, which is why the flag is cleared
        // first.
        skipBytes(loopStart);
        position = loopStart;
    }
    bool filled = decoder->decode(block);
    if (count != 0 && --count == 0)
        flags &= ~uint32_t(kLoop);
    return filled;
}

void FCWaveChannel::skipBytes(int32_t bytes)
{
    // Skips under 17 bytes are ignored, as are skips past the end of the data.
    if ((flags & kEndOfData) || bytes < 17 || !decoder)
        return;
    FCLock hold(&lock);
    if (decodesFixedBlocks(decoder)) {
        // These decoders give 2048 frames a call whatever the block holds:
        // the frames to skip within a block are cut off by a shift of the
        // whole stream, so the sound starts at the exact frame.
        auto* shift = dynamic_cast<FrameShiftDecoder*>(decoder);
        if (!shift) {
            shift = new (std::nothrow) FrameShiftDecoder(decoder);
            if (shift)
                decoder = shift;
        }
        if (shift) {
            // Four bytes a frame: a skip of 10000 bytes cuts 2500 frames off the stream.
            shift->skipFrames(bytes / 4);
            return;
        }
        // Short of memory: whole blocks only, rounded down.
        SoundBlock* block = newBlock(SoundBlock::kBytes, index);
        for (int32_t n = bytes / SoundBlock::kBytes; block && n > 0; --n) {
            block->flags = SoundBlock::kDiscard;
            if (!decoder->decode(block))
                break;
        }
        deleteBlock(block);
        return;
    }
    // A remainder under 4096 bytes is joined to the last whole second, so with kSecondBytes * 3 +
    // 100 bytes two seconds are discarded and then kSecondBytes + 100 bytes; the final read is
    // never that small when a second or more is skipped.
    int32_t seconds = bytes / kSecondBytes;
    int32_t rest = bytes % kSecondBytes;
    if (seconds >= 1 && rest < 4096) {
        --seconds;
        rest += kSecondBytes;
    }
    if (seconds >= 1) {
        SoundBlock* block = newBlock(kSecondBytes, index);
        if (!block)
            return;
        for (; seconds > 0; --seconds) {
            block->flags = SoundBlock::kDiscard;
            if (!decoder->decode(block)) {
                // The data ended inside the skip, so no remainder is read either.
                rest = 0;
                break;
            }
            if (flags & kEffects)
                applyEffects(block);
        }
        deleteBlock(block);
    }
    if (rest > 0) {
        // The remainder is cut to whole four-byte frames; 4101 bytes reads 4100, and a capacity of
        // 0 reads nothing.
        SoundBlock* block = newBlock(rest & ~3, index);
        if (!block)
            return;
        block->flags = SoundBlock::kDiscard;
        if (block->capacity > 0 && decoder->decode(block) && (flags & kEffects))
            applyEffects(block);
        deleteBlock(block);
    }
}

// Either filter sends the block through the analyser's low pass and skips the history and echo.
void FCWaveChannel::applyEffects(SoundBlock* block)
{
    if (flags & (kFilter1 | kFilter2)) {
        if (analyser)
            analyser->lowPass(*block);
        return;
    }
    // The history keeps copies of the last ten queue blocks; a block of
    // another size (a skip) is copied only as far as a queue block holds.
    SoundBlock* oldest = history.pop_back();
    int32_t bytes = block->used < block->capacity ? block->used : block->capacity;
    if (bytes > oldest->capacity)
        bytes = oldest->capacity;
    if (bytes < 0)
        bytes = 0;
    std::memcpy(oldest->data, block->data, size_t(bytes));
    // The part past the copied bytes is zeroed so that a short block leaves no stale samples in
    // the history.
    std::memset(reinterpret_cast<char*>(oldest->data) + bytes, 0, size_t(oldest->capacity - bytes));
    // The copy keeps the block's flags except kDiscard.
    oldest->flags = block->flags & ~uint32_t(SoundBlock::kDiscard);
    oldest->used = bytes;
    history.push_front(oldest); // cannot fail: the slot was just freed
    if (flags & kEcho) {
        // The taps are newest first and include the block just copied.
        const SoundBlock* taps[kHistoryBlocks];
        for (int32_t i = 0; i < kHistoryBlocks; ++i)
            taps[i] = history[uint32_t(i)];
        wavemixer::applyEcho(*block, taps, kHistoryBlocks, echoDelay, echoLevel, echoRepeats);
    }
}

// Interval channels set the volume at once. Otherwise the fade runs in steps of a 100 ms thread
// timer: 1000 ms gives 1000 / 100 + 1 = 11 steps, and a negative time gives one step.
void FCWaveChannel::fade(int32_t left, int32_t right, int32_t milliseconds)
{
    if (flags & kInterval) {
        setVolume(left, right);
        return;
    }
    idleEvent.reset();
    fadeFromL = gainL;
    fadeFromR = gainR;
    fadeToL = wavemixer::volumeCurve(left);
    fadeToR = wavemixer::volumeCurve(right);
    fadeSteps = (milliseconds < 0 ? 0 : milliseconds) / 100 + 1;
    fadeStep = 0;
    if (!timerId)
        timerId = uint32_t(SetTimer(nullptr, 0, 100, nullptr));
}

// Answers false for ids that are not this channel's, so the sound thread can try the next channel.
bool FCWaveChannel::onTimer(uint32_t id)
{
    if (id == 0 || id != timerId)
        return false;
    // An interval timer rewinds the sound and clears kWaiting and kEndOfData, so the sound plays
    // again from the start.
    if ((flags & kInterval) && KillTimer(nullptr, id)) {
        timerId = 0;
        FCLock hold(&lock);
        recycleReady();
        if (decoder)
            decoder->rewind();
        position = 0;
        flags &= ~uint32_t(kWaiting | kEndOfData);
        // Only eight blocks are decoded here; the sound thread's idle loop decodes the rest.
        decodeAhead(8);
        return true;
    }
    ++fadeStep;
    // The gains are computed outside the lock and set under it; the last step kills the timer and
    // sets idleEvent.
    int32_t left = wavemixer::fadeGain(fadeFromL, fadeToL, fadeStep, fadeSteps);
    int32_t right = wavemixer::fadeGain(fadeFromR, fadeToR, fadeStep, fadeSteps);
    {
        FCLock hold(&lock);
        gainL = left;
        gainR = right;
    }
    if (fadeStep >= fadeSteps) {
        KillTimer(nullptr, id);
        timerId = 0;
        idleEvent.set();
    }
    return true;
}

// A negative volume leaves that side's gain unchanged, 0 silences it, and any other value goes
// through the volume curve.
void FCWaveChannel::setVolume(int32_t left, int32_t right)
{
    FCLock hold(&lock);
    if (left >= 0)
        gainL = left > 0 ? wavemixer::volumeCurve(left) : 0;
    if (right >= 0)
        gainR = right > 0 ? wavemixer::volumeCurve(right) : 0;
}

// Decodes the whole sound in one go for a preload, taking free blocks first and making new ones
// when they run out.
void FCWaveChannel::decode()
{
    FCLock hold(&lock);
    // Whole means once: neither a loop nor an endless interval may keep
    // the preload going.
    uint32_t loop = flags & (kLoop | kInterval);
    flags &= ~uint32_t(kLoop | kInterval);
    for (;;) {
        SoundBlock* block = freeBlocks.pop_front();
        if (!block)
            block = newBlock(SoundBlock::kBytes, index);
        // Reserving a slot before the decode lets the push_back below go without a check; on
        // failure the loop flags are restored before the throw.
        if (!block || !readyBlocks.reserve(readyBlocks.size() + 1)) {
            deleteBlock(block);
            flags |= loop;
            throw NotEnoughMemoryException("FCWaveChannel - decode()", kNotEnoughMemoryText);
        }
        // The block that found the end is freed, not returned to the free queue.
        if (!decodeOne(block)) {
            deleteBlock(block);
            break;
        }
        readyBlocks.push_back(block);
    }
    flags |= loop;
    // A looping sound goes on from its loop start once the whole of it has
    // been decoded: the next decode ahead finds the end and loops.
    if (flags & kLoop)
        flags &= ~uint32_t(kEndOfData);
    // The free queue is reserved for every block, so blocks moving back to it after each mix never
    // allocate.
    uint32_t blocks = freeBlocks.size() + readyBlocks.size();
    if (!freeBlocks.reserve(blocks))
        throw NotEnoughMemoryException("FCWaveChannel - decode()", kNotEnoughMemoryText);
}
