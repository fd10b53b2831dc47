/*
 * Routes the game's music and sound requests to three players, each of which may be absent. A
 * music call is passed to whichever players exist, because the facade does not record which one
 * holds the current piece; only PlayMusic picks one. Sound effects share the wave player's
 * buffers: a full path is looked up among the slots, and failing that a slot is chosen and loaded.
 * Reservations and RoundRobin steer that choice. OpenMidi and OpenWave must come before anything
 * that needs their players, and exceptions become false or 0, except in the slot finders.
 */
#include "audio/AudioMelisma.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "audio/MP3Player.h"
#include "audio/MidiPlay.h"
#include "audio/WavePlayer.h"
#include "platform/Files.h"

// Dots are resolved in the text alone, without touching the disk, so a missing file still gets a
// path. Two spellings such as "a/../b.wav" and "b.wav" end up equal, which the slot search relies
// on.
std::string ExpandFileName(const std::string& fileName)
{
    // Joined to the current folder, an empty name would turn into the folder itself.
    if (fileName.empty())
        return {};
    std::filesystem::path path(platform::NormalizeSeparators(fileName));
    std::error_code error;
    if (path.is_relative())
        path = std::filesystem::current_path(error) / path;
    return path.lexically_normal().string();
}

TAudioMelisma::TAudioMelisma()
{
    // TMP3Player raises when there is no sound output. The pointer then stays null and the facade
    // works on without MP3 music.
    try {
        Mp3Player = std::make_unique<TMP3Player>();
    } catch (...) {
    }
}

// Must be defined where the player classes are complete, since the header only declares them and
// unique_ptr needs the full type to delete.
TAudioMelisma::~TAudioMelisma()
{
    Mp3Player.reset();
    CloseMidi();
    CloseWave();
}

bool TAudioMelisma::OpenMidi()
{
    if (MidiPlayer)
        return true;
    try {
        MidiPlayer = std::make_unique<TMidiPlayer>();
        return true;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::OpenWave()
{
    // An existing player is kept, but its buffer count is set again on every call.
    try {
        if (!WavePlayer)
            WavePlayer = std::make_unique<TWavePlayer>();
        WavePlayer->SetBufferCount(kSlotCount);
        return true;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::CloseMidi()
{
    MidiPlayer.reset();
    return true;
}

bool TAudioMelisma::CloseWave()
{
    WavePlayer.reset();
    // The slots went with the player; reservations of them would only pile up.
    Reservations.fill(false);
    return true;
}

// Sound-effect slots are left alone. An exception from one player skips those after it, here as in
// the fades and setters below.
bool TAudioMelisma::StopMusic()
{
    try {
        if (Mp3Player)
            Mp3Player->Stop();
        if (WavePlayer)
            WavePlayer->Music().Stop();
        if (MidiPlayer)
            MidiPlayer->Stop();
        return true;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::PlayMusic(const std::string& fileName)
{
    try {
        // The old piece stops before the new file is examined, so a refused file leaves silence.
        StopMusic();
        const std::string path = ExpandFileName(fileName);
        std::vector<uint8_t> head;
        // The size check keeps the comparisons below from reading past a file shorter than four
        // bytes.
        if (path.empty() || !platform::ReadFileHead(path, 4, head) || head.size() < 4)
            return false;
        // A match without its player falls through to the later tests instead of failing at once.
        if (std::memcmp(head.data(), "MThd", 4) == 0 && MidiPlayer) {
            MidiPlayer->LoadFromFile(path);
            MidiPlayer->Play();
            return true;
        }
        if (std::memcmp(head.data(), "RIFF", 4) == 0 && WavePlayer) {
            WavePlayer->Music().LoadFromFile(path);
            WavePlayer->Music().Play(100, 100, 50, true);
            return true;
        }
        // MP3 files have no single fixed opening, as they may start with a tag or straight with a
        // frame, so here the extension decides.
        std::string extension = std::filesystem::path(platform::NormalizeSeparators(fileName)).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".mp3" && Mp3Player) {
            Mp3Player->Play(path);
            return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::FadeIn(int32_t ms)
{
    try {
        if (Mp3Player)
            Mp3Player->FadeIn(ms);
        if (WavePlayer)
            WavePlayer->Music().FadeIn(ms);
        if (MidiPlayer)
            MidiPlayer->FadeIn(ms);
        return true;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::FadeOut(int32_t ms)
{
    try {
        if (Mp3Player)
            Mp3Player->FadeOut(ms);
        if (WavePlayer)
            WavePlayer->Music().FadeOut(ms);
        if (MidiPlayer)
            MidiPlayer->FadeOut(ms);
        return true;
    } catch (...) {
        return false;
    }
}

// The MIDI player takes 16-bit values; larger ones are clamped on the way, as its own
// range check would.
static int16_t To16(int32_t value)
{
    // 40000 becomes 32767; a bare cast would turn it into -25536.
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

bool TAudioMelisma::SetVolume(int32_t volume)
{
    try {
        if (Mp3Player)
            Mp3Player->SetVolume(volume);
        if (WavePlayer)
            WavePlayer->Music().SetVolume(-1, volume);
        if (MidiPlayer)
            MidiPlayer->SetVolume(To16(volume));
        return true;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::SetTempo(int32_t tempo)
{
    try {
        if (Mp3Player)
            Mp3Player->SetRate(tempo);
        if (WavePlayer)
            WavePlayer->Music().SetFrequency(-1, tempo);
        if (MidiPlayer)
            MidiPlayer->SetTempo(To16(tempo));
        return true;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::SetBalance(int32_t balance)
{
    try {
        if (Mp3Player)
            Mp3Player->SetBalance(balance);
        if (WavePlayer)
            WavePlayer->Music().SetPan(-1, balance);
        if (MidiPlayer)
            MidiPlayer->SetBalance(To16(balance));
        return true;
    } catch (...) {
        return false;
    }
}

// Asks about music only; a sound effect still playing in a slot does not count.
bool TAudioMelisma::IsPlaying()
{
    try {
        return (Mp3Player && Mp3Player->Playing()) || (WavePlayer && WavePlayer->Music().IsPlaying()) ||
               (MidiPlayer && MidiPlayer->Playing());
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::HasLooped()
{
    try {
        return (Mp3Player && Mp3Player->Looped()) || (MidiPlayer && MidiPlayer->Looped());
    } catch (...) {
        return false;
    }
}

// The unit depends on the player: whole seconds for MP3 and wave (12.9 gives 12), ticks for MIDI.
// If several play, MIDI wins over wave and wave over MP3, as the later assignment replaces the
// earlier.
int32_t TAudioMelisma::MusicPosition()
{
    try {
        int32_t result = 0;
        if (Mp3Player && Mp3Player->Playing())
            result = static_cast<int32_t>(std::trunc(Mp3Player->PositionSeconds()));
        if (WavePlayer && WavePlayer->Music().IsPlaying())
            result = static_cast<int32_t>(std::trunc(WavePlayer->Music().PositionSeconds()));
        if (MidiPlayer && MidiPlayer->Playing())
            result = MidiPlayer->CurrentTick();
        return result;
    } catch (...) {
        return 0;
    }
}

// Expects a path from ExpandFileName. The comparison is exact, including case, and the lowest
// matching slot wins.
int TAudioMelisma::FindSlot(const std::string& fullPath)
{
    if (!WavePlayer)
        return -1;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (TWaveBuffer* buffer = WavePlayer->Buffers(slot); buffer && buffer->FileName() == fullPath)
            return slot;
    return -1;
}

int TAudioMelisma::FindReservedSlot(const std::string& fullPath)
{
    if (!WavePlayer)
        return -1;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (TWaveBuffer* buffer = WavePlayer->Buffers(slot);
            Reservations[static_cast<size_t>(slot)] && buffer && buffer->FileName() == fullPath)
            return slot;
    return -1;
}

// Prefers the lowest slot that is neither reserved nor playing. Gives -1 only when there is no
// wave player.
int TAudioMelisma::FreeSlot()
{
    if (!WavePlayer)
        return -1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        TWaveBuffer* buffer = WavePlayer->Buffers(slot);
        if (buffer && !Reservations[static_cast<size_t>(slot)] && !buffer->IsPlaying()) {
            // Remembered so that a later rotation starts after the slot given last.
            RoundRobin = slot;
            return slot;
        }
    }
    // With no idle slot left, the next one in turn is taken even if reserved or playing: after 3
    // comes 4, after 15 comes 0.
    RoundRobin = (RoundRobin + 1) % kSlotCount;
    return RoundRobin;
}

bool TAudioMelisma::PlaySound(const std::string& fileName, int32_t volume, int32_t tempo, int32_t balance)
{
    try {
        const std::string path = ExpandFileName(fileName);
        // A sound already loaded is played from its own buffer without reading the file again,
        // even if that buffer is still playing.
        int slot = FindSlot(path);
        if (slot < 0) {
            slot = FreeSlot();
            if (slot < 0)
                return false;
            WavePlayer->Buffers(slot)->LoadFromFile(path);
        }
        WavePlayer->Buffers(slot)->Play(volume, tempo, balance, false);
        return true;
    } catch (...) {
        return false;
    }
}

// Loaded files and reservations stay as they are, so the sounds can be played again without
// loading.
bool TAudioMelisma::StopSounds()
{
    try {
        if (WavePlayer)
            for (int slot = 0; slot < kSlotCount; ++slot)
                if (TWaveBuffer* buffer = WavePlayer->Buffers(slot))
                    buffer->Stop();
        return true;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::LoadSound(const std::string& fileName)
{
    try {
        const std::string path = ExpandFileName(fileName);
        // A sound already in a slot keeps that slot, so that loading it again after every
        // reset takes no further slot.
        int slot = path.empty() ? -1 : FindSlot(path);
        if (slot < 0) {
            slot = FreeSlot();
            // No wave player means nothing to load into, and that counts as success here, unlike
            // in PlaySound.
            if (slot < 0)
                return true;
            // FreeSlot may hand out a slot reserved for another sound. Clearing the mark first
            // means a failed load leaves the slot unreserved; it is set again only once the file
            // is in.
            Reservations[static_cast<size_t>(slot)] = false;
            WavePlayer->Buffers(slot)->LoadFromFile(path);
        }
        Reservations[static_cast<size_t>(slot)] = true;
        return true;
    } catch (...) {
        return false;
    }
}

bool TAudioMelisma::UnloadSound(const std::string& fileName)
{
    try {
        // Only the reservation is dropped. The buffer keeps its file, so PlaySound can still find
        // it until the slot is reused. An unknown name also gives true.
        const int slot = FindReservedSlot(ExpandFileName(fileName));
        if (slot >= 0)
            Reservations[static_cast<size_t>(slot)] = false;
        return true;
    } catch (...) {
        return false;
    }
}
