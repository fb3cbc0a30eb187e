/*
 * Builds WAVE files in memory, writes each to a temporary file, opens it through
 * `createWaveDecoder`, the concrete decoders or `FrameShiftDecoder`, and compares every decoded
 * block with an expected stream. In the PCM and ADPCM tests that stream is 44.1 kHz stereo: each
 * input frame is repeated 44100/rate times, a mono sample goes to both sides, and the end is
 * zero-padded to whole blocks of 2048 frames. ADPCM expectations come from a reference decoder
 * defined here, not from the decoder under test. Layout assertions fix the member offsets and
 * order of `SoundEntry`, `FCWaveDecoder` and `SoundBlock`, and separate tests cover type detection
 * and descrambling.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/FCPath.h"
#include "sound/FCWaveDecoder.h"
#include "sound/FCWaveDecoder_ADPCM.h"
#include "sound/FCWaveDecoder_PCM.h"
#include "sound/FrameShiftDecoder.h"
#include "support/ContractLayout.h"
#include "tests/sound/SoundTestFiles.h"

using namespace soundtest;

// Scenario modules reach decoders through their channel: the members lie in
// their contract order with their contract widths.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
LUMIVEX_MEMBER_AT(SoundEntry, marker, 0);
LUMIVEX_MEMBER_AT(SoundEntry, fileName, 4);
LUMIVEX_MEMBER_AT(SoundEntry, offset, 16);
LUMIVEX_MEMBER_AT(SoundEntry, size, 24);
LUMIVEX_SIZE_IS(SoundEntry, 32);
LUMIVEX_MEMBER_AT(FCWaveDecoder, scrambleSkip, 4);
LUMIVEX_MEMBER_AT(FCWaveDecoder, scrambleKey, 8);
LUMIVEX_MEMBER_AT(FCWaveDecoder, scrambleWords, 12);
LUMIVEX_MEMBER_AT(FCWaveDecoder, entry, 16);
LUMIVEX_SIZE_IS(FCWaveDecoder, 48);
// The reserved members have no pinned offset, so for them only their place in the order is
// checked.
static_assert(ascending({ offsetof(SoundEntry, marker), offsetof(SoundEntry, fileName), offsetof(SoundEntry, offset),
    offsetof(SoundEntry, reserved1), offsetof(SoundEntry, size), offsetof(SoundEntry, reserved2) }));
static_assert(ascending({ offsetof(FCWaveDecoder, scrambleSkip), offsetof(FCWaveDecoder, scrambleKey),
    offsetof(FCWaveDecoder, scrambleWords), offsetof(FCWaveDecoder, entry) }));
LUMIVEX_MEMBER_AT(SoundBlock, data, 0);
LUMIVEX_MEMBER_AT(SoundBlock, flags, 4);
LUMIVEX_MEMBER_AT(SoundBlock, channel, 8);
LUMIVEX_MEMBER_AT(SoundBlock, capacity, 12);
LUMIVEX_MEMBER_AT(SoundBlock, used, 16);
#pragma GCC diagnostic pop

namespace {

// The decoder is declared after the file, so it is destroyed before `TempFile` deletes the file.
// Decoding runs even when open fails, which lets the refusal tests check that a failed open yields
// zero blocks.
Decoded decodeFile(int32_t type, const Bytes& content, bool* opened = nullptr)
{
    TempFile file(content, "sound.wav");
    EXPECT_TRUE(file.written());
    std::unique_ptr<FCWaveDecoder> decoder(createWaveDecoder(type));
    bool ok = decoder->open(file.path(), -1);
    if (opened)
        *opened = ok;
    return decodeAll(*decoder, 1000);
}

// 2048 output frames a block: the expected frames padded with zeros.
std::vector<int16_t> padToBlocks(std::vector<int16_t> frames)
{
    // One block holds 4096 samples (2048 stereo frames). For example, 5000 samples round up to
    // (5000 + 4095) / 4096 = 2 blocks, that is 8192 samples; an empty vector stays empty.
    frames.resize((frames.size() + 4095) / 4096 * 4096, 0);
    return frames;
}

// --- PCM ---

struct PcmCase {
    uint16_t bits;
    uint16_t channels;
    uint32_t rate;
};

class PcmDecoding : public ::testing::TestWithParam<PcmCase> { };

// Input frames traceable to their index, raised to 44.1 kHz stereo by
// repetition; the last block is zero-padded.
TEST_P(PcmDecoding, EveryFrameRepeatedToStereoAt44100)
{
    PcmCase c = GetParam();
    // Rates must divide 44100: 11025 gives 4, 22050 gives 2 and 44100 gives 1.
    int repeat = int(44100 / c.rate);
    // 4096 / repeat input frames fill exactly two output blocks, and the extra 123 spill into a
    // third, partly padded block. For example, at 11025 Hz that is 1024 + 123 = 1147 frames,
    // giving 4588 output frames.
    int inFrames = 2 * 2048 / repeat + 123;
    Bytes data;
    std::vector<int16_t> expected;
    for (int i = 0; i < inFrames; ++i) {
        int16_t values[2];
        for (int ch = 0; ch < c.channels; ++ch) {
            if (c.bits == 8) {
                // 8-bit samples are unsigned around 128, so the expected 16-bit value is (byte −
                // 128) × 256: byte 0 gives −32768 and byte 255 gives 32512. The ch × 101 term
                // makes the two channels differ.
                uint8_t byte = uint8_t(i * 5 + ch * 101);
                data.push_back(byte);
                values[ch] = int16_t((byte - 128) * 256);
            } else {
                // For large i this product leaves int16 range. The wrapped value is both written
                // and expected, so the comparison still holds.
                int16_t sample = int16_t(i * 37 - 20000 + ch * 7001);
                put16(data, uint16_t(sample));
                values[ch] = sample;
            }
        }
        for (int r = 0; r < repeat; ++r) {
            // `values[c.channels - 1]` is the left sample again for mono, so mono input is
            // expected on both sides.
            expected.push_back(values[0]);
            expected.push_back(values[c.channels - 1]);
        }
    }
    WaveFields fields;
    fields.bits = c.bits;
    fields.channels = c.channels;
    fields.rate = c.rate;
    bool opened = false;
    Decoded out = decodeFile(FCWaveDecoder::kPcm, makeWave(fields, data), &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(out.samples, padToBlocks(expected));
    // Every input is mostly far from zero, so no block may keep the silent flag that `decodeAll`
    // presets.
    for (uint32_t flags : out.flags)
        EXPECT_EQ(flags & SoundBlock::kSilent, 0u);
}

INSTANTIATE_TEST_SUITE_P(DepthsChannelsRates, PcmDecoding,
    ::testing::Values(PcmCase { 8, 1, 11025 }, PcmCase { 8, 1, 22050 }, PcmCase { 8, 1, 44100 },
        PcmCase { 8, 2, 11025 }, PcmCase { 8, 2, 22050 }, PcmCase { 8, 2, 44100 }, PcmCase { 16, 1, 11025 },
        PcmCase { 16, 1, 22050 }, PcmCase { 16, 1, 44100 }, PcmCase { 16, 2, 11025 }, PcmCase { 16, 2, 22050 },
        PcmCase { 16, 2, 44100 }),
    [](const auto& info) {
        return std::to_string(info.param.bits) + "bit" + std::to_string(info.param.channels) + "ch"
            + std::to_string(info.param.rate);
    });

TEST(PcmDecoder, QuietBlocksAreMarkedSilentUpToEight)
{
    // Levels 8 and 9 on either side of zero mark the threshold: a block is silent only while every
    // sample magnitude is at most 8.
    for (int16_t level : { int16_t(8), int16_t(-8), int16_t(9), int16_t(-9) }) {
        Bytes data;
        // 4096 samples are 2048 stereo frames, exactly one block, with the test level at every
        // 100th sample.
        for (int i = 0; i < 2048 * 2; ++i)
            put16(data, uint16_t(i % 100 == 0 ? level : 0));
        Decoded out = decodeFile(FCWaveDecoder::kPcm, makeWave(WaveFields {}, data));
        ASSERT_EQ(out.blocks(), 1u);
        EXPECT_EQ(out.flags[0] & SoundBlock::kSilent, std::abs(level) <= 8 ? 1u : 0u) << level;
    }
}

TEST(PcmDecoder, DataLengthPastTheFileStopsAtItsEnd)
{
    // 12000 bytes are 3000 stereo 16-bit frames. The decoder must stop at the file's end despite
    // the huge declared length, which gives 2048 frames plus 952 padded frames, 2 blocks.
    Bytes data(4 * 3000, 0x11);
    WaveFields fields;
    fields.dataLength = 0x7FFFFFF0;
    Decoded out = decodeFile(FCWaveDecoder::kPcm, makeWave(fields, data));
    ASSERT_EQ(out.blocks(), 2u);
    // Sample 2 × 2999 is the left side of the last real frame, and 2 × 3000 is the first padding
    // sample.
    EXPECT_EQ(out.samples[2 * 2999], 0x1111);
    EXPECT_EQ(out.samples[2 * 3000], 0);
}

TEST(PcmDecoder, RewindStartsAgainAndASmallBlockGetsItsShareOnly)
{
    Bytes data;
    // Left is i and right is −i, so each frame shows its own index.
    for (int i = 0; i < 2048 * 3; ++i)
        put16(data, uint16_t(i)), put16(data, uint16_t(-i));
    TempFile file(makeWave(WaveFields {}, data), "sound.wav");
    FCWaveDecoder_PCM decoder;
    ASSERT_TRUE(decoder.open(file.path(), -1));
    Decoded first = decodeAll(decoder);
    decoder.rewind();
    EXPECT_EQ(decodeAll(decoder).samples, first.samples);
    // A block of 100 bytes takes the first 25 frames of each 2048.
    decoder.rewind();
    // With a capacity of 100 bytes, `decodeAll` keeps 50 samples per block. Index 50 is therefore
    // the first frame of the second block, which is input frame 2048.
    Decoded small = decodeAll(decoder, 1000, 100);
    ASSERT_EQ(small.blocks(), 3u);
    EXPECT_EQ(small.samples[50], 2048);
    EXPECT_EQ(small.samples[51], -2048);
}

// Files the PCM decoder refuses: it stays empty and the sound ends.
TEST(PcmDecoder, RefusedFilesEndTheSound)
{
    Bytes data(4096, 1);
    auto variant = [&](auto change) {
        WaveFields fields;
        change(fields);
        return makeWave(fields, data);
    };
    Bytes good = makeWave(WaveFields {}, data);
    // An 8-byte chunk header plus 5000 bytes of body. Inserted after "WAVE" at offset 12, it moves
    // "fmt " to offset 5020.
    Bytes bigJunk;
    putTag(bigJunk, "junk");
    put32(bigJunk, 5000);
    bigJunk.resize(5008, 0);
    Bytes farFmt = good;
    farFmt.insert(farFmt.begin() + 12, bigJunk.begin(), bigJunk.end());
    // The block alignment field (offset 32: after "RIFF", its length,
    // "WAVE", "fmt ", its length, the tag, channels, rate, bytes a second)
    // really 0: every block of input would be 0 bytes.
    Bytes zeroAlign = good;
    zeroAlign[32] = 0;
    zeroAlign[33] = 0;
    // `WaveFields` treats a zero alignment as "derive it", so the zero-alignment case patches the
    // bytes directly. The zero-channels case sets alignment 2 so that only the channel count is
    // wrong. The 30-byte truncation ends inside the format chunk's body, which runs from offset 20
    // to 36.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        { "truncated header", Bytes(good.begin(), good.begin() + 30) },
        { "no RIFF", Bytes(4096, 'R') },
        { "zero channels", variant([](WaveFields& f) { f.channels = 0, f.blockAlign = 2; }) },
        { "three channels", variant([](WaveFields& f) { f.channels = 3; }) },
        { "24 bits", variant([](WaveFields& f) { f.bits = 24; }) },
        { "48000 Hz", variant([](WaveFields& f) { f.rate = 48000; }) },
        { "8000 Hz", variant([](WaveFields& f) { f.rate = 8000; }) },
        { "block alignment 0xFFFF", variant([](WaveFields& f) { f.blockAlign = 0xFFFF; }) },
        { "block alignment 0", zeroAlign },
        { "absurd block alignment", variant([](WaveFields& f) { f.blockAlign = 4097; }) },
        { "ADPCM tag", variant([](WaveFields& f) { f.tag = 0x11; }) },
        { "format beyond 4096 bytes", farFmt },
        { "empty data", makeWave(WaveFields {}, Bytes {}) },
    };
    for (const auto& [name, content] : cases) {
        // `opened` starts true, so a decoder that never reports success or failure still fails the
        // check.
        bool opened = true;
        Decoded out = decodeFile(FCWaveDecoder::kPcm, content, &opened);
        EXPECT_FALSE(opened) << name;
        EXPECT_EQ(out.blocks(), 0u) << name;
    }
}

// --- IMA ADPCM ---

// A reference written from the format's description, independent of the
// decoder: the standard tables, low nibble first, stereo in groups of four
// bytes per channel.
const int kStep[89] = { 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73,
    80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724,
    796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623,
    27086, 29794, 32767 };
// Indexed by the whole nibble, sign bit included. Magnitudes 0–3 lower the step index by 1, and
// 4–7 raise it by 2, 4, 6 or 8.
const int kIndexChange[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

struct RefChannel {
    // Kept as int so that the sum can exceed int16 before it is clamped.
    int sample;
    int index;
    int16_t next(int nibble)
    {
        int step = kStep[index];
        // Example: index 0 has step 7. Nibble 7 gives 7/8 + 7 + 3 + 1 = 11, and nibble 0 gives 0.
        int diff = step / 8;
        if (nibble & 4)
            diff += step;
        if (nibble & 2)
            diff += step / 2;
        if (nibble & 1)
            diff += step / 4;
        sample += (nibble & 8) ? -diff : diff;
        sample = std::max(-32768, std::min(32767, sample));
        // The index is clamped to the 89 entries of `kStep`.
        index = std::max(0, std::min(88, index + kIndexChange[nibble]));
        return int16_t(sample);
    }
};

// Decodes `bytes` of one block into interleaved samples (all of them).
std::vector<int16_t> referenceBlock(const uint8_t* in, size_t bytes, int channels)
{
    std::vector<std::vector<int16_t>> perChannel(channels);
    RefChannel state[2];
    for (int c = 0; c < channels; ++c) {
        // The header is 4 bytes per channel: the first sample (little-endian, sign-extended by the
        // cast), a step index clamped to 88, and a fourth byte that is not read. The header sample
        // is itself the first output sample.
        state[c].sample = int16_t(in[4 * c] | (in[4 * c + 1] << 8));
        state[c].index = std::min<int>(in[4 * c + 2], 88);
        perChannel[c].push_back(int16_t(state[c].sample));
    }
    size_t at = 4 * channels;
    // Each group holds 4 bytes per channel, giving 8 samples per channel, with channels one after
    // another. For example, a 256-byte mono block has 63 groups after its header: 504 + 1 = 505
    // samples.
    while (at + 4 * channels <= bytes) {
        for (int c = 0; c < channels; ++c) {
            for (int k = 0; k < 4; ++k) {
                uint8_t byte = in[at + 4 * c + k];
                perChannel[c].push_back(state[c].next(byte & 15));
                perChannel[c].push_back(state[c].next(byte >> 4));
            }
        }
        at += 4 * channels;
    }
    // Mono: the bytes after the last whole group of four.
    if (channels == 1)
        for (; at < bytes; ++at) {
            perChannel[0].push_back(state[0].next(in[at] & 15));
            perChannel[0].push_back(state[0].next(in[at] >> 4));
        }
    std::vector<int16_t> out;
    // Interleaving relies on both channels having the same count, which the group loop ensures.
    for (size_t i = 0; i < perChannel[0].size(); ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(perChannel[c][i]);
    return out;
}

// Random ADPCM blocks with valid headers.
Bytes randomAdpcm(std::mt19937& random, size_t blocks, size_t blockAlign, size_t lastBytes, int channels)
{
    Bytes data(blocks * blockAlign + lastBytes);
    for (auto& byte : data)
        byte = uint8_t(random());
    // `b <= blocks` also covers the short last block, whose header is only rewritten if all 4
    // bytes of it exist. Each channel gets a step index in 0..88 and a zero fourth byte.
    for (size_t b = 0; b <= blocks; ++b)
        for (int c = 0; c < channels; ++c) {
            size_t at = b * blockAlign + 4 * c;
            if (at + 4 <= data.size())
                data[at + 2] = uint8_t(random() % 89), data[at + 3] = 0;
        }
    return data;
}

struct AdpcmCase {
    int channels;
    uint32_t rate;
    uint16_t blockAlign;
    size_t lastBytes; // of a short last block (0: none)
};

class AdpcmDecoding : public ::testing::TestWithParam<AdpcmCase> { };

TEST_P(AdpcmDecoding, MatchesTheReferenceDecoder)
{
    AdpcmCase c = GetParam();
    // The seed comes from the case, so each case's random data is reproducible.
    std::mt19937 random(c.blockAlign * 7 + c.channels + c.lastBytes);
    // This is the sample count of a full block in the reference. Mono 256 gives 252 × 2 + 1 = 505,
    // and stereo 512 gives 504 × 2 / 2 + 1 = 505.
    uint16_t samplesPerBlock = uint16_t((c.blockAlign - 4 * c.channels) * 2 / c.channels + 1);
    Bytes data = randomAdpcm(random, 9, c.blockAlign, c.lastBytes, c.channels);
    std::vector<int16_t> samples;
    for (size_t at = 0; at < data.size(); at += c.blockAlign) {
        size_t bytes = std::min<size_t>(c.blockAlign, data.size() - at);
        // A tail shorter than the headers adds no samples. With the cases used here: 5 mono bytes
        // give 3 samples, 8 stereo bytes give 1 frame, 48 stereo bytes give 41 frames, and 100
        // mono bytes give 193 samples.
        if (bytes < size_t(4 * c.channels))
            break;
        std::vector<int16_t> block = referenceBlock(data.data() + at, bytes, c.channels);
        samples.insert(samples.end(), block.begin(), block.end());
    }
    int repeat = int(44100 / c.rate);
    std::vector<int16_t> expected;
    for (size_t i = 0; i < samples.size(); i += c.channels)
        for (int r = 0; r < repeat; ++r) {
            // Index i + channels − 1 repeats the left sample for mono, as in the PCM test.
            expected.push_back(samples[i]);
            expected.push_back(samples[i + c.channels - 1]);
        }
    WaveFields fields;
    fields.tag = 0x11;
    fields.channels = uint16_t(c.channels);
    fields.rate = c.rate;
    fields.bits = 4;
    fields.blockAlign = c.blockAlign;
    fields.samplesPerBlock = samplesPerBlock;
    bool opened = false;
    Decoded out = decodeFile(FCWaveDecoder::kAdpcm, makeWave(fields, data), &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(out.samples, padToBlocks(expected));
}

INSTANTIATE_TEST_SUITE_P(MonoStereoShortLastBlock, AdpcmDecoding,
    ::testing::Values(AdpcmCase { 1, 22050, 256, 0 }, AdpcmCase { 1, 44100, 512, 100 }, AdpcmCase { 1, 11025, 256, 5 },
        AdpcmCase { 2, 44100, 512, 0 }, AdpcmCase { 2, 22050, 1024, 48 }, AdpcmCase { 2, 11025, 256, 8 }),
    [](const auto& info) {
        return std::to_string(info.param.channels) + "ch" + std::to_string(info.param.rate) + "align"
            + std::to_string(info.param.blockAlign) + "last" + std::to_string(info.param.lastBytes);
    });

TEST(AdpcmDecoder, RefusedFilesEndTheSound)
{
    std::mt19937 random(5);
    // Four whole 256-byte mono blocks, matching the 505 samples per block of `good`.
    Bytes data = randomAdpcm(random, 4, 256, 0, 1);
    WaveFields good;
    good.tag = 0x11;
    good.channels = 1;
    good.bits = 4;
    good.blockAlign = 256;
    good.samplesPerBlock = 505;
    auto variant = [&](auto change) {
        WaveFields fields = good;
        change(fields);
        return makeWave(fields, data);
    };
    Bytes noData = makeWave(good, data);
    // With the 20-byte format body, the "fmt " chunk spans offsets 12 to 39, so "data" starts at
    // 40. Renaming it leaves the file with no data chunk.
    std::memcpy(noData.data() + 40, "dat_", 4);
    // A chunk between the format and the data whose length runs off the end.
    Bytes runaway;
    putTag(runaway, "LIST");
    put32(runaway, 0xFFFFFFF0);
    // A zero `samplesPerBlock` in `WaveFields` omits the extra-size field entirely, so that case
    // has a 16-byte format chunk. The truncated header reuses the first 30 bytes of `noData`.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        { "no data chunk", noData },
        { "chunk length past the file", makeWave(good, data, runaway) },
        { "zero channels", variant([](WaveFields& f) { f.channels = 0; }) },
        { "three channels", variant([](WaveFields& f) { f.channels = 3; }) },
        { "samples per block beyond the block", variant([](WaveFields& f) { f.samplesPerBlock = 600; }) },
        { "block alignment 0", variant([](WaveFields& f) {
             // One channel at 4 bits already derives 1 × 4 / 8 = 0 as the alignment.
             // `samplesPerBlock` is 1 so that its field is still written and nonzero.
             f.blockAlign = 0;
             f.samplesPerBlock = 1;
         }) },
        { "zero samples per block", variant([](WaveFields& f) { f.samplesPerBlock = 0; }) },
        { "48000 Hz", variant([](WaveFields& f) { f.rate = 48000; }) },
        { "PCM tag", variant([](WaveFields& f) { f.tag = 1; }) },
        { "truncated header", Bytes(noData.begin(), noData.begin() + 30) },
    };
    for (const auto& [name, content] : cases) {
        bool opened = true;
        Decoded out = decodeFile(FCWaveDecoder::kAdpcm, content, &opened);
        EXPECT_FALSE(opened) << name;
        EXPECT_EQ(out.blocks(), 0u) << name;
    }
}

TEST(AdpcmDecoder, DiscardedAndQuietBlocksAreSilent)
{
    // Header sample 40, index 0, then nibbles 0 (+1 each): loud enough to
    // be heard (above 32).
    Bytes data(256, 0);
    // Every other byte stays 0: the step index is 0 and every nibble is 0.
    data[0] = 40;
    WaveFields fields;
    fields.tag = 0x11;
    fields.channels = 1;
    fields.bits = 4;
    fields.blockAlign = 256;
    fields.samplesPerBlock = 505;
    TempFile file(makeWave(fields, data), "sound.wav");
    FCWaveDecoder_ADPCM decoder;
    ASSERT_TRUE(decoder.open(file.path(), -1));
    // One block comes back with flags 0, which means the preset silent flag was cleared.
    EXPECT_EQ(decodeAll(decoder).flags, std::vector<uint32_t> { 0 });
    decoder.rewind();
    // When the discard flag is preset, the same block is reported silent and keeps its discard
    // flag.
    EXPECT_EQ(decodeAll(decoder, 10, SoundBlock::kBytes, SoundBlock::kDiscard).flags,
        std::vector<uint32_t> { SoundBlock::kSilent | SoundBlock::kDiscard });
}

// --- Type detection ---

TEST(DetectType, ByExtensionThenByFirstBytes)
{
    // Expected results: 0 PCM, 1 ADPCM, 2 MP3, 3 ASF, 4 Ogg, 5 for the "v" extension, −1 for
    // unrecognized content and −2 for an empty or missing file.
    Bytes pcm = makeWave(WaveFields {}, Bytes(64, 0));
    WaveFields adpcmFields;
    adpcmFields.tag = 0x11;
    Bytes adpcm = makeWave(adpcmFields, Bytes(64, 0));
    WaveFields floatFields;
    floatFields.tag = 3;
    Bytes junk;
    putTag(junk, "junk");
    put32(junk, 1100);
    // 8 + 1100 bytes inserted at offset 12 move "fmt " to offset 1120.
    junk.resize(1108, 0);
    Bytes farFmt = pcm;
    farFmt.insert(farFmt.begin() + 12, junk.begin(), junk.end());
    // An ID3v2 header followed by a frame sync is still expected to be unrecognized, because
    // detection reads only the file's opening bytes.
    Bytes id3 = { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x92, 0 };
    const std::vector<std::tuple<const char*, const char*, Bytes, int32_t>> cases = {
        { "PCM", "a.wav", pcm, 0 },
        { "ADPCM", "a.wav", adpcm, 1 },
        { "float WAVE", "a.wav", makeWave(floatFields, Bytes(64, 0)), -1 },
        { "format chunk past 1024 bytes", "a.wav", farFmt, -1 },
        { "MP3 128k 44.1k padded", "a.mp3", Bytes { 0xFF, 0xFB, 0x92, 0x64, 0, 0 }, 2 },
        { "MP3 unpadded", "a.mp3", Bytes { 0xFF, 0xFB, 0x90, 0x64, 0, 0 }, -1 },
        { "MP3 after an ID3v2 tag", "a.mp3", id3, -1 },
        { "ASF", "a.wma", Bytes { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66 }, 3 },
        { "Ogg", "a.oga", Bytes { 'O', 'g', 'g', 'S', 0 }, 4 },
        { "extension v", "a.V", pcm, 5 },
        { "extension ogg", "a.OGG", pcm, 4 },
        { "text", "a.txt", Bytes { 'h', 'e', 'l', 'l', 'o' }, -1 },
        { "one byte", "a.bin", Bytes { 0xFF }, -1 },
        { "empty", "a.wav", Bytes {}, -2 },
    };
    for (const auto& [what, name, content, type] : cases) {
        TempFile file(content, name);
        EXPECT_EQ(detectType(file.path()), type) << what;
    }
    // A missing file counts like an empty one, unless its extension already decides the type.
    EXPECT_EQ(detectType(tempPath("missing.wav").c_str()), -2);
    // The extension decides before the file is looked at.
    EXPECT_EQ(detectType(tempPath("missing.v").c_str()), 5);
}

// --- Descrambling ---

TEST(Descramble, OnlyTheGivenWordsWithAKeyAndNoSkip)
{
    class Probe : public FCWaveDecoder_PCM { };
    // Each run sets the three scramble fields on a fresh decoder and descrambles ten words in
    // place.
    auto run = [](int32_t skip, uint32_t key, uint32_t words) {
        Probe decoder;
        decoder.scrambleSkip = skip;
        decoder.scrambleKey = key;
        decoder.scrambleWords = words;
        std::vector<uint32_t> data = { 0x80000001, 0x12345678, 3, 4, 5, 6, 7, 8, 9, 10 };
        decoder.descramble(data.data(), uint32_t(data.size()));
        return data;
    };
    std::vector<uint32_t> plain = { 0x80000001, 0x12345678, 3, 4, 5, 6, 7, 8, 9, 10 };
    // No key, a nonzero skip, or zero words each leave the data unchanged.
    EXPECT_EQ(run(0, 0, 4), plain);
    EXPECT_EQ(run(1, 0xABCD, 4), plain);
    EXPECT_EQ(run(0, 0xABCD, 0), plain);
    std::vector<uint32_t> four = run(0, 0xABCD, 4);
    // rotate-left by 2, 15, 7, 11, then XOR the key.
    EXPECT_EQ(four[0], ((0x80000001u << 2) | (0x80000001u >> 30)) ^ 0xABCDu);
    EXPECT_EQ(four[1], ((0x12345678u << 15) | (0x12345678u >> 17)) ^ 0xABCDu);
    // Shifting 3 left by 7 loses no bits, so the rotation is a plain shift here.
    EXPECT_EQ(four[2], (3u << 7) ^ 0xABCDu);
    EXPECT_EQ(four[3], (4u << 11) ^ 0xABCDu);
    EXPECT_EQ(
        std::vector<uint32_t>(four.begin() + 4, four.end()), std::vector<uint32_t>(plain.begin() + 4, plain.end()));
    // Word 8 rotates by R[0] again.
    std::vector<uint32_t> all = run(0, 1, 100);
    EXPECT_EQ(all[8], (9u << 2) ^ 1u);
}

} // namespace

// --- Starting a whole-block decoder at any frame ---

// A stereo ramp (frame i = (i + 1, -(i + 1))) of 3.5 blocks, skipped by
// frame counts within, at and across block boundaries: the frames that
// follow are the ramp from that frame on, then the zeros that pad the
// decoder's last block, and a rewind starts unshifted.
TEST(FrameShiftDecoder, StartsAtTheExactFrameThroughEveryLaterBlock)
{
    // 7168 frames, 3.5 blocks, so the decoder's last block is half padding.
    const int32_t total = 2048 * 3 + 1024;
    Bytes data;
    for (int32_t i = 0; i < total; ++i)
        put16(data, uint16_t(i + 1)), put16(data, uint16_t(-(i + 1)));
    TempFile file(makeWave(WaveFields {}, data), "ramp.wav");
    // The skips fall within the first block, on and around a block boundary, near the end, at the
    // end and past the end.
    for (int32_t skip : { 0, 1, 100, 2047, 2048, 2049, 5000, total - 1, total, total + 10 }) {
        FrameShiftDecoder decoder(createWaveDecoder(FCWaveDecoder::kPcm));
        ASSERT_TRUE(decoder.open(file.path(), -1));
        EXPECT_EQ(decoder.getType(), FCWaveDecoder::kPcm);
        decoder.skipFrames(skip);
        Decoded out = decodeAll(decoder, 100);
        // The stream is the ramp zero-padded to 4 whole blocks; what is
        // left of it after the skip comes in blocks, the last one padded.
        int32_t padded = 4 * 2048;
        // Example: a skip of 5000 leaves 8192 − 5000 = 3192 frames, which arrive as 2 blocks (8192
        // samples). A skip of total + 10 leaves 1014 frames, 1 block.
        int32_t remaining = padded > skip ? padded - skip : 0;
        ASSERT_EQ(out.samples.size(), size_t((remaining + 2047) / 2048) * 4096) << skip;
        for (int32_t f = 0; f < int32_t(out.samples.size() / 2); ++f) {
            int16_t expected = skip + f < total ? int16_t(skip + f + 1) : int16_t(0);
            ASSERT_EQ(out.samples[size_t(2 * f)], expected) << skip << " frame " << f;
            ASSERT_EQ(out.samples[size_t(2 * f + 1)], int16_t(-expected)) << skip << " frame " << f;
        }
        // The rewind must clear the skip: all 4 blocks come back, and frame 2048 holds 2049.
        decoder.rewind();
        Decoded again = decodeAll(decoder, 100);
        ASSERT_EQ(again.samples.size(), size_t(4 * 4096));
        EXPECT_EQ(again.samples[0], 1);
        EXPECT_EQ(again.samples[2 * 2048], 2049);
    }
}

// Skips add up: 1000 frames and then 1500 more start at frame 2500.
TEST(FrameShiftDecoder, SkipsAddUp)
{
    Bytes data;
    for (int32_t i = 0; i < 2048 * 3; ++i)
        put16(data, uint16_t(i + 1)), put16(data, uint16_t(-(i + 1)));
    TempFile file(makeWave(WaveFields {}, data), "ramp.wav");
    FrameShiftDecoder decoder(createWaveDecoder(FCWaveDecoder::kPcm));
    ASSERT_TRUE(decoder.open(file.path(), -1));
    decoder.skipFrames(1000);
    decoder.skipFrames(1500);
    Decoded out = decodeAll(decoder, 100);
    ASSERT_FALSE(out.samples.empty());
    // A total skip of 2500 frames makes the first frame's value 2501. Index 4096 is 2048 frames
    // later.
    EXPECT_EQ(out.samples[0], 2501);
    EXPECT_EQ(out.samples[2 * 2048], int16_t(2501 + 2048));
}
