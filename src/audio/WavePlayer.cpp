/*
 * Loads wave files into mixer buffers and plays each through a ring of voices, so that a sound can
 * overlap itself. Loading parses the file, decodes it when it is not plain PCM, and creates one
 * mixer buffer that the other voices duplicate where possible. The player owns the output, the
 * music buffer and the sound buffers, and its 50 ms timer moves their fades on. The buffers lock
 * their player's single mutex, which has to be recursive because locked methods call one another.
 */
#include "audio/WavePlayer.h"

#include <algorithm>
#include <cstring>

#include "platform/Files.h"
#include "platform/Platform.h"

using platform::Services;
using TGuard = std::lock_guard<std::recursive_mutex>;

namespace {

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    // Little-endian, read byte by byte so that the address needs no alignment.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool PlausibleId(const uint8_t* bytes, size_t size, size_t at)
{
    // NextChunk may ask about an offset past the end, so at is compared first; otherwise size - at
    // would wrap.
    if (at > size || size - at < 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (bytes[at + i] < 0x20 || bytes[at + i] > 0x7E)
            return false;
    return true;
}

// The chunk after the one at `at`: right after its bytes, or, for an odd length, after the
// pad byte when that is where a chunk id stands.
size_t NextChunk(const uint8_t* bytes, size_t size, size_t at, uint32_t length)
{
    // Summed in 64 bits, because a length near 4 GB would wrap a 32-bit size. Running past the end
    // returns size, which makes FindChunk raise.
    const uint64_t next = uint64_t(at) + 8 + length;
    if (next > size)
        return size;
    // For a chunk at 12 with length 5 the next offset is 25. If no id stands there but one does at
    // 26, byte 25 was padding; if neither holds an id, 25 is kept.
    if ((length & 1) && !PlausibleId(bytes, size, next) && PlausibleId(bytes, size, next + 1))
        return next + 1;
    return static_cast<size_t>(next);
}

// The chunk called id at or after `at`; raises when the file ends first.
size_t FindChunk(const uint8_t* bytes, size_t size, size_t at, const char* id, uint32_t& length)
{
    // Each pass moves on by at least the 8 header bytes or to the end, so the search finishes. The
    // returned offset is that of the chunk's header, not of its contents.
    for (;;) {
        if (at > size || size - at < 8)
            throw EInvalidWaveFile();
        length = U32(bytes + at + 4);
        if (std::memcmp(bytes + at, id, 4) == 0) {
            if (length > size - at - 8)
                throw EInvalidWaveFile();
            return at;
        }
        at = NextChunk(bytes, size, at, length);
    }
}

}  // namespace

// The image only points into bytes, which must outlive it.
void ParseWaveFile(const uint8_t* bytes, size_t size, TWaveImage& image)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        throw EInvalidWaveFile();
    uint32_t length = 0;
    const size_t fmt = FindChunk(bytes, size, 12, "fmt ", length);
    // The fields read from the format, here and by the loader, lie within these 16 bytes.
    if (length < 16)
        throw EInvalidWaveFile();
    image.Fmt = bytes + fmt + 8;
    image.FmtSize = length;
    image.FormatTag = U16(image.Fmt);
    // 1 is PCM and 2 is Microsoft ADPCM, which LoadFromFile decodes.
    if (image.FormatTag != 1 && image.FormatTag != 2)
        throw EInvalidWaveFile();
    // No channels, no block alignment or no bytes per second would divide by zero later.
    if (U16(image.Fmt + 2) == 0 || U32(image.Fmt + 4) == 0 || U32(image.Fmt + 8) == 0 || U16(image.Fmt + 12) == 0)
        throw EInvalidWaveFile();
    // The search starts after the format chunk, so a data chunk placed before it is not found.
    const size_t data = FindChunk(bytes, size, NextChunk(bytes, size, fmt, length), "data", length);
    image.Data = bytes + data + 8;
    image.DataSize = length;
}

// Maps the combined percentage to an attenuation where 0 is full volume: 100 and 100 give 0, 50
// and 100 give -1750. A product of 0 is silence, while a tiny one such as 1 * 50 rounds down to 0
// percent and gives -3500.
int32_t WaveAttenuation(int32_t volume, int32_t fadeLevel)
{
    if (volume * fadeLevel == 0)
        return platform::kSilentVolume;
    return (volume * fadeLevel / 100) * 35 - 3500;
}

TWaveBuffer::TWaveBuffer(TWavePlayer& owner) : Owner(owner) {}

TWaveBuffer::~TWaveBuffer()
{
    // Uses the owner's mutex and mixer, so a buffer has to go before its player does.
    TGuard guard(Owner.Mutex());
    ReleaseLocked();
}

// A negative voice means all of them; a number outside the range applies to none.
void TWaveBuffer::ForVoices(int voice, auto&& apply)
{
    for (int v = 0; v < kVoices; ++v)
        if (voice < 0 || voice == v)
            apply(static_cast<size_t>(v));
}

void TWaveBuffer::Release()
{
    TGuard guard(Owner.Mutex());
    ReleaseLocked();
}

void TWaveBuffer::ReleaseLocked()
{
    auto& mixer = Owner.Mixer();
    for (int& v : Voices) {
        if (v >= 0) {
            mixer.Stop(v);
            mixer.Release(v);
        }
        // -1 marks a voice without a mixer buffer, so this can run again, or on a half-finished
        // load, without releasing anything twice.
        v = -1;
    }
    Name.clear();
}

void TWaveBuffer::LoadFromFile(const std::string& fullPath)
{
    TGuard guard(Owner.Mutex());
    // The old sound goes first, so a failed load leaves the buffer empty rather than holding the
    // previous file.
    ReleaseLocked();
    const std::vector<uint8_t> file = platform::ReadWholeFile(fullPath, platform::filecap::Wave);
    TWaveImage image;
    ParseWaveFile(file.data(), file.size(), image);
    std::vector<uint8_t> decoded;
    // Points into file or decoded, both of which live until the voices have been created.
    const uint8_t* sound = image.Data;
    size_t soundSize = image.DataSize;
    if (image.FormatTag == 1) {
        Format = {U16(image.Fmt + 2), U32(image.Fmt + 4), U16(image.Fmt + 14)};
        BytesPerSec = static_cast<int32_t>(std::min<uint32_t>(U32(image.Fmt + 8), INT32_MAX));
    } else {
        const auto& codec = *Services().Adpcm;
        if (!codec.SuggestPcm(image.Fmt, image.FmtSize, Format))
            throw EAcmError("ACMERR_NOTPOSSIBLE");
        if (!codec.Decode(image.Fmt, image.FmtSize, image.Data, image.DataSize, decoded))
            throw EAcmError("MMSYSERR_INVALPARAM");
        sound = decoded.data();
        soundSize = decoded.size();
        BytesPerSec = static_cast<int32_t>(Format.BytesPerSec());
    }
    // Checked after both branches, so the format chosen by the codec is held to the same limits as
    // one read from the file.
    if ((Format.Channels != 1 && Format.Channels != 2) || (Format.BitsPerSample != 8 && Format.BitsPerSample != 16))
        throw EDirectSoundError("DSERR_BADFORMAT");
    if (soundSize < Format.BlockAlign())
        throw EDirectSoundError("DSERR_INVALIDPARAM");
    BaseRate = static_cast<int32_t>(std::min<uint32_t>(Format.SamplesPerSec, INT32_MAX));

    auto& mixer = Owner.Mixer();
    auto create = [&](size_t v) {
        Voices[v] = mixer.CreateBuffer(Format, sound, soundSize);
        if (Voices[v] < 0)
            throw EDirectSoundError("DSERR_OUTOFMEMORY");
        Pan[v] = 50;
        mixer.SetPan(Voices[v], 0);
        Volume[v] = 100;
        Fades[v] = TFade{false, false, 0, 100, 0};
        mixer.SetVolume(Voices[v], 0);
        // Mirrors the volume just given to the mixer; UpdateLocked compares against it and sends
        // only changes.
        Applied[v] = 0;
        Frequency[v] = 100;
        mixer.SetFrequency(Voices[v], static_cast<uint32_t>(std::clamp(BaseRate, 100, 100000)));
    };
    try {
        create(0);
        size_t original = 0;
        for (size_t v = 1; v < kVoices; ++v) {
            // Tries to duplicate the current original first. If that fails, the voice gets a full
            // buffer of its own and becomes the original for those after it.
            Voices[v] = mixer.Duplicate(Voices[original]);
            if (Voices[v] >= 0) {
                Pan[v] = Pan[original];
                Volume[v] = Volume[original];
                Fades[v] = Fades[original];
                Applied[v] = Applied[original];
                Frequency[v] = Frequency[original];
            } else {
                create(v);
                original = v;
            }
        }
    } catch (...) {
        // Gives back the voices made before the failure; those still at -1 are skipped.
        ReleaseLocked();
        throw;
    }
    Next = 0;
    Name = fullPath;
}

// Takes the voices in turn, so a new sound cuts off the one started longest ago once the ring is
// full. With nothing loaded it does nothing.
void TWaveBuffer::Play(int32_t volume, int32_t frequency, int32_t pan, bool loop)
{
    TGuard guard(Owner.Mutex());
    if (Voices[0] < 0)
        return;
    const size_t v = static_cast<size_t>(Next);
    // The fade is reset before SetVolume, which works out the attenuation from the fade level as
    // well.
    Fades[v] = TFade{false, false, 0, 100, 0};
    SetVolume(static_cast<int>(v), volume);
    SetFrequency(static_cast<int>(v), frequency);
    SetPan(static_cast<int>(v), pan);
    auto& mixer = Owner.Mixer();
    mixer.Stop(Voices[v]);
    mixer.SetPosition(Voices[v], 0);
    mixer.Play(Voices[v], loop);
    Next = (Next + 1) % kVoices;
}

void TWaveBuffer::Stop()
{
    TGuard guard(Owner.Mutex());
    for (int v : Voices)
        if (v >= 0)
            Owner.Mixer().Stop(v);
}

bool TWaveBuffer::IsPlaying() const
{
    TGuard guard(Owner.Mutex());
    for (int v : Voices)
        if (v >= 0 && Owner.Mixer().IsPlaying(v))
            return true;
    return false;
}

// Reports the first playing voice in index order, which need not be the one started last. A cursor
// of 44100 at 176400 bytes a second is 0.25 seconds.
double TWaveBuffer::PositionSeconds() const
{
    TGuard guard(Owner.Mutex());
    for (int v : Voices)
        if (v >= 0 && Owner.Mixer().IsPlaying(v))
            return BytesPerSec > 0 ? double(Owner.Mixer().PlayCursor(v)) / BytesPerSec : 0.0;
    return 0.0;
}

void TWaveBuffer::SetPan(int voice, int32_t pan)
{
    TGuard guard(Owner.Mutex());
    ForVoices(voice, [&](size_t v) {
        Pan[v] = std::clamp(pan, 0, 100);
        // 50 is the centre: 75 gives 1500, and the ends give -3000 and 3000.
        if (Voices[v] >= 0)
            Owner.Mixer().SetPan(Voices[v], (Pan[v] - 50) * 60);
    });
}

void TWaveBuffer::SetVolume(int voice, int32_t volume)
{
    TGuard guard(Owner.Mutex());
    ForVoices(voice, [&](size_t v) { Volume[v] = std::clamp(volume, 0, 100); });
    // Only the percentage is stored above; the mixer gets it here, combined with the fade level.
    UpdateLocked();
}

void TWaveBuffer::SetFrequency(int voice, int32_t percent)
{
    TGuard guard(Owner.Mutex());
    ForVoices(voice, [&](size_t v) {
        Frequency[v] = std::clamp(percent, 1, 10000);
        // Relative to the file's own rate: 150 percent of 22050 is 33075. The product is taken in
        // 64 bits before the limits apply.
        const int64_t hz = std::clamp<int64_t>(int64_t(Frequency[v]) * BaseRate / 100, 100, 100000);
        if (Voices[v] >= 0)
            Owner.Mixer().SetFrequency(Voices[v], static_cast<uint32_t>(hz));
    });
}

void TWaveBuffer::FadeIn(int32_t ms)
{
    TGuard guard(Owner.Mutex());
    // Voice 0 stands for the whole buffer: while it is fading in, another call does not restart
    // the fade.
    if (Fades[0].In)
        return;
    const uint32_t now = Services().Clock->TimeMs();
    for (TFade& fade : Fades)
        fade.BeginIn(ms, now);
    UpdateLocked();
}

void TWaveBuffer::FadeOut(int32_t ms)
{
    TGuard guard(Owner.Mutex());
    if (Fades[0].Out)
        return;
    // One time for all the voices keeps their fades in step.
    const uint32_t now = Services().Clock->TimeMs();
    for (TFade& fade : Fades)
        fade.BeginOut(ms, now);
    UpdateLocked();
}

void TWaveBuffer::Update()
{
    TGuard guard(Owner.Mutex());
    UpdateLocked();
}

// Moves each loaded voice's fade on to the present and calls the mixer only when the resulting
// attenuation differs from the last one sent.
void TWaveBuffer::UpdateLocked()
{
    const uint32_t now = Services().Clock->TimeMs();
    for (size_t v = 0; v < kVoices; ++v) {
        if (Voices[v] < 0)
            continue;
        Fades[v].Step(now);
        const int32_t attenuation = WaveAttenuation(Volume[v], Fades[v].Level);
        if (attenuation != Applied[v]) {
            Applied[v] = attenuation;
            Owner.Mixer().SetVolume(Voices[v], attenuation);
        }
    }
}

std::string TWaveBuffer::FileName() const
{
    TGuard guard(Owner.Mutex());
    return Name;
}

int TWaveBuffer::NextVoice() const
{
    TGuard guard(Owner.Mutex());
    return Next;
}

TWavePlayer::TWavePlayer()
{
    Output = Services().Audio->Open();
    if (!Output)
        throw EDirectSoundError();
    // A silent looping buffer for the player's whole life, as the sound device expects.
    const std::vector<uint8_t> silence(22050, 0x80);
    // 0x80 is the midpoint of unsigned 8-bit samples. At two channels the 22050 bytes last half a
    // second before they loop.
    Silent = Output->CreateBuffer({2, 22050, 8}, silence.data(), silence.size());
    if (Silent < 0)
        throw EDirectSoundError("DSERR_OUTOFMEMORY");
    Output->SetVolume(Silent, platform::kSilentVolume);
    Output->Play(Silent, true);
    MusicBuffer = std::make_unique<TWaveBuffer>(*this);
    // Started last, since TimerTick uses MusicBuffer without checking it.
    Timer = Services().Timers->Start(50, [this] { TimerTick(); });
}

TWavePlayer::~TWavePlayer()
{
    // Ended before the lock is taken, because a TimerTick under way needs that lock to finish. The
    // buffers follow while Output is still there to release their voices.
    Timer.reset();
    TGuard guard(Lock);
    MusicBuffer.reset();
    SoundBuffers.clear();
    Output->Stop(Silent);
    Output->Release(Silent);
}

// Changes the list only at its end, so the remaining buffers keep their sounds. A negative count
// empties it.
void TWavePlayer::SetBufferCount(int count)
{
    TGuard guard(Lock);
    const size_t n = static_cast<size_t>(std::max(count, 0));
    while (SoundBuffers.size() > n)
        SoundBuffers.pop_back();
    while (SoundBuffers.size() < n)
        SoundBuffers.push_back(std::make_unique<TWaveBuffer>(*this));
}

int TWavePlayer::BufferCount() const
{
    return static_cast<int>(SoundBuffers.size());
}

// The player keeps ownership; the pointer goes stale when SetBufferCount removes that buffer. An
// index out of range gives null.
TWaveBuffer* TWavePlayer::Buffers(int index)
{
    TGuard guard(Lock);
    if (index < 0 || static_cast<size_t>(index) >= SoundBuffers.size())
        return nullptr;
    return SoundBuffers[static_cast<size_t>(index)].get();
}

void TWavePlayer::TimerTick()
{
    // Held for the whole walk, so the list cannot change under it; each Update then locks the same
    // mutex again.
    TGuard guard(Lock);
    MusicBuffer->Update();
    for (auto& buffer : SoundBuffers)
        buffer->Update();
}
