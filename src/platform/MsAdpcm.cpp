/*
 * Expands MS ADPCM blocks to 16-bit PCM. SuggestPcm and Decode both begin with Parse, so they
 * accept the same formats, and Decode relies on the ranges checked there. Each block carries its
 * own starting state, so nothing passes from one block or call to the next.
 */
#include "platform/MsAdpcm.h"

#include <algorithm>
#include <climits>

namespace platform {

namespace {

// Step factors in 1/256, indexed by the nibble: 230 shrinks the step to about 0.9, 768 triples it.
constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t S16(const uint8_t* p)
{
    return static_cast<int16_t>(U16(p));
}

struct TFormat {
    uint16_t Channels;
    uint32_t Rate;
    uint16_t BlockAlign;
    uint16_t SamplesPerBlock;
    uint16_t CoefCount;
    // Points into the caller's fmt bytes, so it is valid only as long as they are.
    const uint8_t* Coefs;
};

bool Parse(const uint8_t* fmt, size_t size, TFormat& f)
{
    if (size < 22 || U16(fmt) != 2)
        return false;
    f.Channels = U16(fmt + 2);
    f.Rate = U16(fmt + 4) | (uint32_t(U16(fmt + 6)) << 16);
    f.BlockAlign = U16(fmt + 12);
    f.SamplesPerBlock = U16(fmt + 18);
    f.CoefCount = U16(fmt + 20);
    f.Coefs = fmt + 22;
    // Each coefficient pair takes 4 bytes, so 7 pairs need a chunk of at least 50. A block must
    // hold at least its header of 7 bytes per channel.
    if ((f.Channels != 1 && f.Channels != 2) || f.Rate == 0 || U16(fmt + 14) != 4 || f.CoefCount == 0 ||
        size < 22 + 4u * f.CoefCount || f.BlockAlign < 7u * f.Channels)
        return false;
    // The header itself holds two samples per channel and each later byte two nibbles: a mono
    // block of 256 bytes gives at most 249 * 2 + 2 = 500.
    const uint32_t most = (f.BlockAlign - 7u * f.Channels) * 2u / f.Channels + 2u;
    return f.SamplesPerBlock >= 2 && f.SamplesPerBlock <= most;
}

int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

}  // namespace

bool TAdpcmCodec::SuggestPcm(const uint8_t* fmt, size_t fmtSize, TPcmFormat& pcm) const
{
    TFormat f;
    if (!Parse(fmt, fmtSize, f))
        return false;
    pcm = {f.Channels, f.Rate, 16};
    return true;
}

bool TAdpcmCodec::Decode(const uint8_t* fmt, size_t fmtSize, const uint8_t* data, size_t size,
                         std::vector<uint8_t>& pcm) const
{
    TFormat f;
    if (!Parse(fmt, fmtSize, f))
        return false;
    const size_t ch = f.Channels;
    const size_t header = 7 * ch;
    pcm.clear();
    pcm.reserve((size / f.BlockAlign + 1) * f.SamplesPerBlock * ch * 2);
    auto put = [&pcm](int64_t s) {
        pcm.push_back(static_cast<uint8_t>(s & 0xFF));
        pcm.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    };
    // A tail too short for a header is ignored.
    for (size_t at = 0; at + header <= size; at += f.BlockAlign) {
        const uint8_t* b = data + at;
        const size_t bytes = std::min<size_t>(f.BlockAlign, size - at);
        // 64 bits: a hostile block can grow the step past any 32-bit product.
        int64_t c1[2], c2[2], delta[2], s1[2], s2[2];
        for (size_t c = 0; c < ch; ++c) {
            // Checked before the table is read; output of earlier blocks stays in pcm on failure.
            if (b[c] >= f.CoefCount)
                return false;
            c1[c] = S16(f.Coefs + 4 * b[c]);
            c2[c] = S16(f.Coefs + 4 * b[c] + 2);
            delta[c] = S16(b + ch + 2 * c);
            s1[c] = S16(b + 3 * ch + 2 * c);
            s2[c] = S16(b + 5 * ch + 2 * c);
        }
        // A cut-off last block gives only what its bytes hold: 107 mono bytes make at most 202
        // samples.
        const size_t samples = std::min<size_t>(f.SamplesPerBlock, 2 + (bytes - header) * 2 / ch);
        // The header stores the newer sample first, but s2 is the older one and must be output
        // before s1.
        for (size_t c = 0; c < ch; ++c)
            put(s2[c]);
        if (samples < 2)
            continue;
        for (size_t c = 0; c < ch; ++c)
            put(s1[c]);
        // Nibbles, high first, alternate between the channels.
        const size_t nibbles = (samples - 2) * ch;
        for (size_t n = 0; n < nibbles; ++n) {
            const size_t c = n % ch;
            const uint8_t byte = b[header + n / 2];
            const int nibble = n % 2 == 0 ? byte >> 4 : byte & 0x0F;
            // Coefficients are in 1/256 and the nibble is signed. With c1 256, c2 0, s1 1000 and
            // delta 16, nibble 15 counts as -1 and gives 984.
            const int64_t predicted = (s1[c] * c1[c] + s2[c] * c2[c]) >> 8;
            const int32_t sample = Clamp16(predicted + (nibble >= 8 ? nibble - 16 : nibble) * delta[c]);
            // The floor of 16 keeps the step from shrinking to zero, where it would stay. The new
            // step applies from the channel's next nibble.
            delta[c] = std::clamp<int64_t>((kAdaptation[nibble] * delta[c]) >> 8, 16, INT32_MAX);
            s2[c] = s1[c];
            s1[c] = sample;
            put(sample);
        }
    }
    return true;
}

}  // namespace platform
