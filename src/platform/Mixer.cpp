/*
 * Mixes numbered voices and added sources into interleaved 16-bit stereo. A create call puts a
 * voice in a free slot whose index is its id, and the setters turn volume, pan and rate into
 * fixed-point gains and a step. Render then walks each playing voice by that step, sums everything
 * into the 32-bit Mix and clamps the result. Lock guards voices, sources and log, so Find, Record
 * and MixVoice, which take no lock, must run with it held.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/Audio.h"

namespace platform {

namespace {

// Render cuts longer requests into blocks of this size, so Mix is sized once and never grows on
// the audio thread.
constexpr size_t kBlockFrames = 1024;
constexpr size_t kStreamChunkFrames = 2048;
// One whole frame in the 32.32 fixed point of positions and steps.
constexpr uint64_t kOne = uint64_t(1) << 32;

// Gains are 16.16 fixed point.
int32_t GainQ16(double gain)
{
    return static_cast<int32_t>(std::lround(gain * 65536.0));
}

}  // namespace

// Turns hundredths of a decibel into a linear factor. The divisor is 20 dB per factor of ten,
// times 100: -600 gives 10^-0.3, about 0.501. Values above zero never amplify, and the silent
// limit gives an exact 0.
double AttenuationToGain(int32_t hundredthsDb)
{
    if (hundredthsDb <= kSilentVolume)
        return 0.0;
    if (hundredthsDb >= 0)
        return 1.0;
    return std::pow(10.0, hundredthsDb / 2000.0);
}

// Holds either Samples or Stream, never both; MixVoice chooses its path by Stream. Position is the
// absolute frame in a buffer, but in a stream only the fraction between Current and Next.
struct TMixer::TVoice {
    // A buffer: the sound as 16-bit frames, shared by its duplicates.
    std::shared_ptr<const std::vector<int16_t>> Samples;
    size_t Frames = 0;
    // Bytes per frame of the caller's format, kept because SetPosition and PlayCursor count in
    // those bytes although Samples is always 16-bit.
    uint32_t SourceBlockAlign = 0;
    // A stream: decoded in chunks on the audio thread.
    std::unique_ptr<TSampleStream> Stream;
    std::vector<int16_t> Chunk;
    size_t ChunkFrames = 0;
    size_t ChunkPos = 0;
    // The two frames a stream interpolates between. Both start silent, so a stream ramps up into
    // its first decoded frame.
    int32_t Current[2] = {0, 0};
    int32_t Next[2] = {0, 0};
    // Set by the first pull that finds no data; the second such pull stops the voice.
    bool StreamEnded = false;
    uint32_t Loops = 0;
    // Frames advanced in the current pass, which PlayCursor reports; back to 0 at each rewind.
    uint32_t StreamFrames = 0;

    uint16_t Channels = 1;
    uint64_t Position = 0;  // frames, 32.32
    uint64_t Step = kOne;
    int32_t Volume = 0;
    int32_t Pan = 0;
    uint32_t Hz = TMixer::kOutputRate;
    int32_t GainLeft = 65536;
    int32_t GainRight = 65536;
    bool Playing = false;
    bool Loop = false;

    // Pan only attenuates the far side and never boosts the near one. With Volume 0 and Pan 600
    // the left gain is 32846 (0.501) and the right stays 65536. Must follow every change of Volume
    // or Pan.
    void UpdateGains()
    {
        const double gain = AttenuationToGain(Volume);
        GainLeft = GainQ16(gain * (Pan > 0 ? AttenuationToGain(-Pan) : 1.0));
        GainRight = GainQ16(gain * (Pan < 0 ? AttenuationToGain(Pan) : 1.0));
    }
    // Source frames per output frame: a sound at half the output rate steps by 0.5, or 0x80000000.
    // Hz is widened first because the shift needs 64 bits.
    void UpdateStep() { Step = (uint64_t(Hz) << 32) / TMixer::kOutputRate; }

    // The next frame of the stream into Next; false at its end.
    bool PullFrame()
    {
        if (ChunkPos >= ChunkFrames) {
            ChunkFrames = Stream->Read(Chunk.data(), kStreamChunkFrames);
            ChunkPos = 0;
            // A looping stream rewinds only once a read comes back empty. If the read after the
            // rewind is empty too, the pull fails, so an empty stream cannot loop here forever.
            if (ChunkFrames == 0 && Loop) {
                Stream->Rewind();
                ++Loops;
                StreamFrames = 0;
                ChunkFrames = Stream->Read(Chunk.data(), kStreamChunkFrames);
            }
            if (ChunkFrames == 0)
                return false;
        }
        const int16_t* f = &Chunk[ChunkPos * Channels];
        Next[0] = f[0];
        // Mono goes to both sides, so the mixing code always sees two channels.
        Next[1] = Channels > 1 ? f[1] : f[0];
        ++ChunkPos;
        return true;
    }
};

TMixer::TMixer() : Voices(kMaxVoices), Mix(kBlockFrames * 2) {}
TMixer::~TMixer() = default;

// Null for an id out of range as well as for an empty slot, so callers need a single check. The
// pointer is good only while Lock is held.
TMixer::TVoice* TMixer::Find(int voice) const
{
    if (voice < 0 || voice >= kMaxVoices)
        return nullptr;
    return Voices[static_cast<size_t>(voice)].get();
}

void TMixer::Record(TAudioRequest::TKind kind, int voice, int64_t value)
{
    if (Log)
        Log->push_back({kind, voice, value});
}

// The log is not owned: it must outlive the mixer or be replaced with null first.
void TMixer::SetLog(std::vector<TAudioRequest>* log)
{
    std::lock_guard guard(Lock);
    Log = log;
}

// The lowest empty slot, or -1 when all are taken. Ids of released voices are therefore handed out
// again.
template <typename V>
static int FreeIndex(const V& voices)
{
    for (size_t i = 0; i < voices.size(); ++i)
        if (!voices[i])
            return static_cast<int>(i);
    return -1;
}

// Converts the sound to 16-bit before taking Lock, so a long sound doesn't hold up Render. Gives
// -1 for an unsupported format or when no slot is free.
int TMixer::CreateBuffer(const TPcmFormat& format, const uint8_t* data, size_t size)
{
    if ((format.Channels != 1 && format.Channels != 2) || (format.BitsPerSample != 8 && format.BitsPerSample != 16) ||
        format.SamplesPerSec == 0)
        return -1;
    auto v = std::make_unique<TVoice>();
    v->Channels = format.Channels;
    v->SourceBlockAlign = format.BlockAlign();
    // A trailing partial frame is dropped: 7 bytes at a block align of 4 make 1 frame.
    v->Frames = size / v->SourceBlockAlign;
    auto samples = std::make_shared<std::vector<int16_t>>(v->Frames * v->Channels);
    for (size_t i = 0; i < samples->size(); ++i) {
        // 8-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        if (format.BitsPerSample == 8)
            (*samples)[i] = static_cast<int16_t>((int(data[i]) - 128) << 8);
        else
            (*samples)[i] = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    v->Samples = std::move(samples);
    v->Hz = format.SamplesPerSec;
    v->UpdateStep();
    std::lock_guard guard(Lock);
    const int id = FreeIndex(Voices);
    if (id >= 0) {
        Voices[static_cast<size_t>(id)] = std::move(v);
        Record(TAudioRequest::Create, id, static_cast<int64_t>(size));
    }
    return id;
}

// The copy shares the samples but starts stopped at frame 0, with its own volume, pan and rate
// from then on. Shared ownership keeps it playable after the first voice is released. Streams are
// refused, as their decoding position can't be shared.
int TMixer::Duplicate(int voice)
{
    std::lock_guard guard(Lock);
    const TVoice* from = Find(voice);
    const int id = FreeIndex(Voices);
    if (!from || !from->Samples || id < 0)
        return -1;
    auto v = std::make_unique<TVoice>();
    v->Samples = from->Samples;
    v->Frames = from->Frames;
    v->SourceBlockAlign = from->SourceBlockAlign;
    v->Channels = from->Channels;
    v->Volume = from->Volume;
    v->Pan = from->Pan;
    v->Hz = from->Hz;
    v->UpdateGains();
    v->UpdateStep();
    Voices[static_cast<size_t>(id)] = std::move(v);
    Record(TAudioRequest::Duplicate, id, voice);
    return id;
}

// Takes the stream over even on failure: it is destroyed when -1 is returned.
int TMixer::CreateStream(std::unique_ptr<TSampleStream> stream)
{
    if (!stream || (stream->Channels() != 1 && stream->Channels() != 2) || stream->SamplesPerSec() == 0)
        return -1;
    auto v = std::make_unique<TVoice>();
    v->Channels = stream->Channels();
    v->Hz = stream->SamplesPerSec();
    v->UpdateStep();
    v->Chunk.resize(kStreamChunkFrames * v->Channels);
    v->Stream = std::move(stream);
    std::lock_guard guard(Lock);
    const int id = FreeIndex(Voices);
    if (id >= 0) {
        Voices[static_cast<size_t>(id)] = std::move(v);
        // A stream has no known byte size, so the log gets -1.
        Record(TAudioRequest::Create, id, -1);
    }
    return id;
}

void TMixer::Release(int voice)
{
    // Declared before the guard so that it is destroyed after the unlock; freeing samples or
    // closing a stream then doesn't make the audio thread wait.
    std::unique_ptr<TVoice> gone;
    std::lock_guard guard(Lock);
    if (Find(voice)) {
        gone = std::move(Voices[static_cast<size_t>(voice)]);
        Record(TAudioRequest::Release, voice, 0);
    }
}

void TMixer::SetVolume(int voice, int32_t hundredthsDb)
{
    std::lock_guard guard(Lock);
    if (TVoice* v = Find(voice)) {
        // The clamped value is what gets stored and logged, not the one asked for.
        v->Volume = std::clamp(hundredthsDb, kSilentVolume, 0);
        v->UpdateGains();
        Record(TAudioRequest::Volume, voice, v->Volume);
    }
}

void TMixer::SetPan(int voice, int32_t pan)
{
    std::lock_guard guard(Lock);
    if (TVoice* v = Find(voice)) {
        v->Pan = std::clamp(pan, -10000, 10000);
        v->UpdateGains();
        Record(TAudioRequest::Pan, voice, v->Pan);
    }
}

void TMixer::SetFrequency(int voice, uint32_t hz)
{
    std::lock_guard guard(Lock);
    if (TVoice* v = Find(voice)) {
        // The lower bound keeps Step above zero, which MixBuffer divides by.
        v->Hz = std::clamp<uint32_t>(hz, 100, 200000);
        v->UpdateStep();
        Record(TAudioRequest::Frequency, voice, v->Hz);
    }
}

// Carries on from the current position. A buffer that has played out stays at its end, so without
// SetPosition(0) it stops again at the next render, unless loop is set and it wraps to the start.
void TMixer::Play(int voice, bool loop)
{
    std::lock_guard guard(Lock);
    if (TVoice* v = Find(voice)) {
        v->Loop = loop;
        v->Playing = true;
        // A stream that ran out must be rewound and its chunk emptied, or the next pull would find
        // no data again.
        if (v->Stream && v->StreamEnded) {
            v->StreamEnded = false;
            v->Stream->Rewind();
            v->ChunkFrames = v->ChunkPos = 0;
            v->StreamFrames = 0;
        }
        Record(TAudioRequest::Play, voice, loop);
    }
}

void TMixer::Stop(int voice)
{
    std::lock_guard guard(Lock);
    if (TVoice* v = Find(voice)) {
        v->Playing = false;
        Record(TAudioRequest::Stop, voice, 0);
    }
}

// Rounds down to a whole frame and stops at the end: byte 10 at a block align of 4 is frame 2.
// Streams ignore it.
void TMixer::SetPosition(int voice, uint32_t byte)
{
    std::lock_guard guard(Lock);
    if (TVoice* v = Find(voice); v && v->Samples) {
        const size_t frame = std::min<size_t>(byte / v->SourceBlockAlign, v->Frames);
        v->Position = uint64_t(frame) << 32;
        Record(TAudioRequest::Position, voice, byte);
    }
}

bool TMixer::IsPlaying(int voice) const
{
    std::lock_guard guard(Lock);
    const TVoice* v = Find(voice);
    return v && v->Playing;
}

// Bytes of the source format for a buffer, but frames of the current pass for a stream.
uint32_t TMixer::PlayCursor(int voice) const
{
    std::lock_guard guard(Lock);
    const TVoice* v = Find(voice);
    if (!v)
        return 0;
    if (v->Stream)
        return v->StreamFrames;
    return static_cast<uint32_t>((v->Position >> 32) * v->SourceBlockAlign);
}

// Counts the rewinds of a looping stream; a buffer voice stays at 0.
uint32_t TMixer::Loops(int voice) const
{
    std::lock_guard guard(Lock);
    const TVoice* v = Find(voice);
    return v ? v->Loops : 0;
}

// Adding a source twice has no effect, so it is never mixed double. The mixer doesn't own it.
void TMixer::AddSource(TMixerSource* source)
{
    std::lock_guard guard(Lock);
    if (std::find(Sources.begin(), Sources.end(), source) == Sources.end())
        Sources.push_back(source);
}

// Waits for a running Render through Lock, so once this returns the source is no longer in use and
// may be destroyed.
void TMixer::RemoveSource(TMixerSource* source)
{
    std::lock_guard guard(Lock);
    Sources.erase(std::remove(Sources.begin(), Sources.end(), source), Sources.end());
}

// One interpolated frame of a buffer voice, added into mix.
template <size_t Ch>
inline void MixFrame(const int16_t* s, size_t index, size_t next, uint64_t position, int64_t gl, int64_t gr, int32_t* mix)
{
    // The top 16 bits of the fraction weigh the two frames. Halfway between 1000 and 2000 gives
    // 1500, and a gain of 32768 then adds 750 to the mix.
    const int64_t frac = static_cast<int64_t>((position & (kOne - 1)) >> 16);
    const int64_t l0 = s[index * Ch], l1 = s[next * Ch];
    // With one channel the offset Ch - 1 is 0 and the right side reads the left sample.
    const int64_t r0 = s[index * Ch + Ch - 1], r1 = s[next * Ch + Ch - 1];
    mix[0] += static_cast<int32_t>(((l0 + (((l1 - l0) * frac) >> 16)) * gl) >> 16);
    mix[1] += static_cast<int32_t>(((r0 + (((r1 - r0) * frac) >> 16)) * gr) >> 16);
}

template <size_t Ch, typename V>
void MixBuffer(V& v, int32_t* mix, size_t count)
{
    const int16_t* s = v.Samples->data();
    const size_t frames = v.Frames;
    const int64_t gl = v.GainLeft, gr = v.GainRight;
    const uint64_t step = v.Step;
    size_t i = 0;
    while (i < count) {
        const size_t index = static_cast<size_t>(v.Position >> 32);
        if (index >= frames) {
            // A sound that isn't looped parks exactly at its end. A looped one subtracts its
            // length, which keeps the fraction so the pitch doesn't jump at the seam, and checks
            // again, since one step can span a very short sound more than once.
            if (!v.Loop) {
                v.Playing = false;
                v.Position = uint64_t(frames) << 32;
                return;
            }
            v.Position -= uint64_t(frames) << 32;
            continue;
        }
        if (index + 1 < frames) {
            // A run in which every frame and the one after it lie inside the sound.
            const uint64_t limit = uint64_t(frames - 1) << 32;
            // The steps, rounded up, that start before the last frame, so the inner loop needs no
            // bounds check. With 10 frames, position 0 and step 1.5, the run is 6 (0 to 7.5), and
            // it leaves the position at 9, the last frame.
            const size_t run = static_cast<size_t>(std::min<uint64_t>(count - i, (limit - v.Position + step - 1) / step));
            uint64_t position = v.Position;
            for (size_t k = 0; k < run; ++k, position += step) {
                const size_t at = static_cast<size_t>(position >> 32);
                MixFrame<Ch>(s, at, at + 1, position, gl, gr, mix + 2 * (i + k));
            }
            v.Position = position;
            i += run;
        } else {
            // The last frame leads into the first when looping.
            MixFrame<Ch>(s, index, v.Loop ? 0 : index, v.Position, gl, gr, mix + 2 * i);
            v.Position += step;
            ++i;
        }
    }
}

void TMixer::MixVoice(TVoice& v, size_t count)
{
    int32_t* mix = Mix.data();
    const int64_t gl = v.GainLeft, gr = v.GainRight;
    if (v.Stream) {
        for (size_t i = 0; i < count; ++i) {
            const int64_t frac = static_cast<int64_t>((v.Position & (kOne - 1)) >> 16);
            const int64_t l = v.Current[0] + (((v.Next[0] - v.Current[0]) * frac) >> 16);
            const int64_t r = v.Current[1] + (((v.Next[1] - v.Current[1]) * frac) >> 16);
            mix[2 * i] += static_cast<int32_t>((l * gl) >> 16);
            mix[2 * i + 1] += static_cast<int32_t>((r * gr) >> 16);
            v.Position += v.Step;
            // A step above one frame pulls several frames for one output frame; those between are
            // skipped.
            while (v.Position >= kOne) {
                v.Position -= kOne;
                v.Current[0] = v.Next[0];
                v.Current[1] = v.Next[1];
                ++v.StreamFrames;
                if (!v.PullFrame()) {
                    // At the end the last frame fades into silence over one source frame instead
                    // of cutting off with a click. The next failed pull stops the voice.
                    v.Next[0] = v.Next[1] = 0;
                    if (v.StreamEnded) {
                        v.Playing = false;
                        return;
                    }
                    v.StreamEnded = true;
                }
            }
        }
        return;
    }
    // Needed before MixBuffer: looping over zero frames would subtract nothing and never finish.
    if (v.Frames == 0) {
        v.Playing = false;
        return;
    }
    if (v.Channels == 2)
        MixBuffer<2>(v, mix, count);
    else
        MixBuffer<1>(v, mix, count);
}

void TMixer::Render(int16_t* out, size_t count)
{
    std::lock_guard guard(Lock);
    while (count > 0) {
        const size_t n = std::min(count, kBlockFrames);
        std::fill(Mix.begin(), Mix.begin() + static_cast<ptrdiff_t>(2 * n), 0);
        for (auto& v : Voices)
            if (v && v->Playing)
                MixVoice(*v, n);
        for (TMixerSource* source : Sources)
            source->MixInto(Mix.data(), n);
        // Summed in 32 bits and clamped only here, so 30000 + 10000 gives 32767 instead of
        // wrapping to a negative sample.
        for (size_t i = 0; i < 2 * n; ++i)
            out[i] = static_cast<int16_t>(std::clamp(Mix[i], -32768, 32767));
        out += 2 * n;
        count -= n;
    }
}

// Logs requests from the start, before a caller can reach the mixer.
TNullAudioDevice::TNullAudioDevice()
{
    Output.SetLog(&Requests);
}

// Appends to what was rendered before, two samples per frame; sound advances only when this is
// called.
void TNullAudioDevice::Render(size_t count)
{
    const size_t at = Rendered.size();
    Rendered.resize(at + 2 * count);
    Output.Render(Rendered.data() + at, count);
}

}  // namespace platform
