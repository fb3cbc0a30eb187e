#pragma once

#include <cstdint>

#include "foundation/LumivexApi.h"
#include "sound/FCWaveDecoder.h"

// Starts the sound of a decoder that writes whole blocks of 2048 frames (PCM,
// ADPCM, .v) at any frame: it wraps that decoder and hands on its stream
// shifted by the frames skipped within a block, each output block made of
// the rest of the block decoded before and the head of the next. Every slot
// goes to the wrapped decoder; rewind goes back to the unshifted start.
class LUMIVEX_API FrameShiftDecoder final : public FCWaveDecoder {
public:
    // Takes ownership of inner.
    explicit FrameShiftDecoder(FCWaveDecoder* inner);
    ~FrameShiftDecoder() override;

    bool open(const char* name, int32_t argument) override;
    bool openEntry(const SoundEntry& entry) override;
    void rewind() override;
    bool decode(SoundBlock* block) override;
    int32_t getType() override;
    void startHook() override;
    void stopHook() override;
    void descramble(uint32_t* words, uint32_t count) override;

    // Skips `frames` frames of the stream from where it stands (after a
    // rewind or an open: from the start). False when the stream ended first.
    bool skipFrames(int64_t frames);

    FCWaveDecoder* inner() const { return m_inner; }

private:
    bool decodeInner(int16_t* samples, uint32_t blockFlags, bool& silent);

    FCWaveDecoder* m_inner;
    // The block decoded last; its frames from m_carryStart on come next.
    int16_t m_carry[2 * SoundBlock::kFrames];
    int32_t m_carryStart;
    bool m_carrySilent;
    // True while the stream is shifted (m_carryStart frames of each block
    // were skipped).
    bool m_shifted;
    bool m_ended;
};
