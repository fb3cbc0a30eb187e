/*
 * Lets a decoder that only produces whole blocks start playback at any frame. skipFrames decodes
 * and discards whole blocks into m_carry, then keeps the partly used last block there, with
 * m_carryStart marking its first unplayed frame. While shifted, decode builds each output block
 * from the rest of the carry plus the head of the next inner block, and that inner block becomes
 * the new carry. While unshifted, decode passes straight to the inner decoder. open, openEntry and
 * rewind all clear the shift state, so skipFrames is meant to follow them; the destructor deletes
 * the inner decoder.
 */
#include "sound/FrameShiftDecoder.h"

#include <cstring>

FrameShiftDecoder::FrameShiftDecoder(FCWaveDecoder* inner)
    : m_inner(inner)
    , m_carry {}
    , m_carryStart(0)
    , m_carrySilent(true)
    , m_shifted(false)
    , m_ended(false)
{
    if (m_inner) {
        // The wrapper takes the inner decoder's descramble settings so it reports the same values
        // as the decoder it forwards to.
        scrambleSkip = m_inner->scrambleSkip;
        scrambleKey = m_inner->scrambleKey;
        scrambleWords = m_inner->scrambleWords;
    }
}

FrameShiftDecoder::~FrameShiftDecoder()
{
    delete m_inner;
}

bool FrameShiftDecoder::open(const char* name, int32_t argument)
{
    // Rewinding first drops any shift or end state left over from the previous stream before the
    // new one opens.
    rewind();
    return m_inner && m_inner->open(name, argument);
}

bool FrameShiftDecoder::openEntry(const SoundEntry& soundEntry)
{
    rewind();
    return m_inner && m_inner->openEntry(soundEntry);
}

void FrameShiftDecoder::rewind()
{
    if (m_inner)
        m_inner->rewind();
    m_carryStart = 0;
    m_carrySilent = true;
    m_shifted = false;
    m_ended = false;
}

int32_t FrameShiftDecoder::getType()
{
    return m_inner ? m_inner->getType() : kUnknown;
}

void FrameShiftDecoder::startHook()
{
    if (m_inner)
        m_inner->startHook();
}

void FrameShiftDecoder::stopHook()
{
    if (m_inner)
        m_inner->stopHook();
}

void FrameShiftDecoder::descramble(uint32_t* words, uint32_t count)
{
    if (m_inner)
        m_inner->descramble(words, count);
}

bool FrameShiftDecoder::decodeInner(int16_t* samples, uint32_t blockFlags, bool& silent)
{
    if (!m_inner || m_ended)
        return false;
    SoundBlock block {};
    block.data = samples;
    // Only the discard flag is passed on, and the block always spans one full block of kBytes,
    // four bytes per frame of two int16 samples.
    block.flags = blockFlags & SoundBlock::kDiscard;
    block.capacity = SoundBlock::kBytes;
    block.used = SoundBlock::kBytes;
    if (!m_inner->decode(&block)) {
        // After a failed inner decode, later calls return false without touching the inner decoder
        // again.
        m_ended = true;
        return false;
    }
    silent = (block.flags & SoundBlock::kSilent) != 0;
    return true;
}

bool FrameShiftDecoder::skipFrames(int64_t frames)
{
    if (frames <= 0)
        return true;
    // Frames still waiting in the carry are skipped first.
    if (m_shifted) {
        // For example, with m_carryStart 500 in a 2048-frame block, 1548 frames wait; skipping
        // 1000 only moves m_carryStart to 1500.
        int64_t waiting = SoundBlock::kFrames - m_carryStart;
        if (frames < waiting) {
            m_carryStart += int32_t(frames);
            return true;
        }
        frames -= waiting;
        m_shifted = false;
        m_carryStart = 0;
    }
    bool silent = true;
    // Whole blocks are decoded with kDiscard into the carry, which is overwritten each time.
    for (; frames >= SoundBlock::kFrames; frames -= SoundBlock::kFrames) {
        if (!decodeInner(m_carry, SoundBlock::kDiscard, silent))
            return false;
    }
    if (frames == 0)
        return true;
    // The partial block is decoded without discard because its tail is played. For example,
    // skipping 5000 frames discards two 2048-frame blocks, and the remaining 904 frames become
    // m_carryStart.
    if (!decodeInner(m_carry, 0, silent))
        return false;
    m_carrySilent = silent;
    m_carryStart = int32_t(frames);
    m_shifted = true;
    return true;
}

bool FrameShiftDecoder::decode(SoundBlock* block)
{
    if (!m_inner || m_ended || !block)
        return false;
    if (!m_shifted) {
        if (m_inner->decode(block))
            return true;
        m_ended = true;
        return false;
    }
    if (!block->data || block->capacity < SoundBlock::kBytes)
        return false;
    // The rest of the carry, then the head of the next block.
    int32_t head = SoundBlock::kFrames - m_carryStart;
    std::memcpy(block->data, m_carry + 2 * m_carryStart, size_t(head) * 4);
    bool silent = m_carrySilent;
    bool nextSilent = true;
    // The next block overwrites m_carry only after its tail has been copied out, so this order
    // must stay.
    if (decodeInner(m_carry, block->flags, nextSilent)) {
        std::memcpy(block->data + 2 * head, m_carry, size_t(m_carryStart) * 4);
        m_carrySilent = nextSilent;
        silent = silent && nextSilent;
    } else {
        // The stream's last frames, padded with silence.
        std::memset(block->data + 2 * head, 0, size_t(m_carryStart) * 4);
        // Clearing the shift sends the next call to the pass-through path, which returns false
        // because m_ended is now set.
        m_shifted = false;
    }
    block->used = SoundBlock::kBytes;
    // The output counts as silent only when both the carry tail and the new block were silent.
    block->flags = (block->flags & ~uint32_t(SoundBlock::kSilent)) | (silent ? uint32_t(SoundBlock::kSilent) : 0u);
    return true;
}
